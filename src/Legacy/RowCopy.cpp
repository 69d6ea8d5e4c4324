#include "Legacy/RowCopy.h"

DescriptionRow cloneDescriptionRow(const DescriptionRow& source)
{
    return copyThroughLine(source);
}
