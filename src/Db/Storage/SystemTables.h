#pragma once

// The thirteen system tables, for the code that reaches all of them.

#include "Db/CategoryTable.h"
#include "Db/DescriptionTable.h"
#include "Db/EnumValueTable.h"
#include "Db/FieldPrinterTable.h"
#include "Db/FieldTable.h"
#include "Db/FormatTable.h"
#include "Db/FormulaTable.h"
#include "Db/GlobalTable.h"
#include "Db/IndexTable.h"
#include "Db/TableTable.h"
#include "Db/TypePrinterTable.h"
#include "Db/TypeTable.h"
#include "Db/UnitTable.h"
