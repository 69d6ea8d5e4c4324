#pragma once

// The thirteen system tables, for the code that reaches all of them.

#include "Db/Tables/CategoryTable.h"
#include "Db/Tables/DescriptionTable.h"
#include "Db/Tables/EnumValueTable.h"
#include "Db/Tables/FieldPrinterTable.h"
#include "Db/Tables/FieldTable.h"
#include "Db/Tables/FormatTable.h"
#include "Db/Tables/FormulaTable.h"
#include "Db/Tables/GlobalTable.h"
#include "Db/Tables/IndexTable.h"
#include "Db/Tables/TableTable.h"
#include "Db/Tables/TypePrinterTable.h"
#include "Db/Tables/TypeTable.h"
#include "Db/Tables/UnitTable.h"
