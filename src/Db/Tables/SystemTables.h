#pragma once

// The thirteen system tables, for the code that reaches all of them.

#include "Db/Storage/CategoryTable.h"
#include "Db/Storage/DescriptionTable.h"
#include "Db/Storage/EnumValueTable.h"
#include "Db/Storage/FieldPrinterTable.h"
#include "Db/Storage/FieldTable.h"
#include "Db/Storage/FormatTable.h"
#include "Db/Storage/FormulaTable.h"
#include "Db/Storage/GlobalTable.h"
#include "Db/Storage/IndexTable.h"
#include "Db/Storage/TableTable.h"
#include "Db/Storage/TypePrinterTable.h"
#include "Db/Storage/TypeTable.h"
#include "Db/Storage/UnitTable.h"
