#include "Legacy/OtaTypeRow.h"

IdList OtaTypeRow::key() const
{
    IdList key{code};
    key.insert(key.end(), ids.begin(), ids.end());
    return key;
}
