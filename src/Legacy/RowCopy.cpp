#include "Legacy/RowCopy.h"

DescriptionRow cloneDescriptionRow(const DescriptionRow& source)
{
    return copyThroughLine(source);
}

CategoryRow cloneCategoryRow(const CategoryRow& source)
{
    return copyThroughLine(source);
}
