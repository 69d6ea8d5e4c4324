#pragma once

// Table for table comparison of two legacy models.

#include "Legacy/RowEquality.h"
#include "Legacy/cTempDB.h"

namespace Testing {

// Calls visit(name, same) for every table of the model, same telling whether
// a and b hold it row for row and field for field equal.
template <class Visit>
void compareTables(const cTempDB& a, const cTempDB& b, Visit visit, Texts texts = Texts::exact)
{
#define IVDB_COMPARE_TABLE(member) visit(#member, sameRows(a.member, b.member, texts))
    IVDB_COMPARE_TABLE(m_fieldRows);
    IVDB_COMPARE_TABLE(m_structRows);
    IVDB_COMPARE_TABLE(m_diagRows);
    IVDB_COMPARE_TABLE(m_formatSpecifiers);
    IVDB_COMPARE_TABLE(m_extFormatSpecifiers);
    IVDB_COMPARE_TABLE(m_diagRequestCategories);
    IVDB_COMPARE_TABLE(m_diagResponseCategories);
    IVDB_COMPARE_TABLE(m_diagRequests);
    IVDB_COMPARE_TABLE(m_diagResponses);
    IVDB_COMPARE_TABLE(m_subsysRequestCategories);
    IVDB_COMPARE_TABLE(m_subsysResponseCategories);
    IVDB_COMPARE_TABLE(m_subsysRequests);
    IVDB_COMPARE_TABLE(m_subsysResponses);
    IVDB_COMPARE_TABLE(m_eventCategories);
    IVDB_COMPARE_TABLE(m_events);
    IVDB_COMPARE_TABLE(m_logCategories);
    IVDB_COMPARE_TABLE(m_logItems);
    IVDB_COMPARE_TABLE(m_messageCategories);
    IVDB_COMPARE_TABLE(m_messageLevels);
    IVDB_COMPARE_TABLE(m_otaCategories);
    IVDB_COMPARE_TABLE(m_otaTypes);
    IVDB_COMPARE_TABLE(m_nvCategories);
    IVDB_COMPARE_TABLE(m_nvItems);
    IVDB_COMPARE_TABLE(m_displays);
    IVDB_COMPARE_TABLE(m_displayCategories);
    IVDB_COMPARE_TABLE(m_enums);
    IVDB_COMPARE_TABLE(m_enumEntries);
    IVDB_COMPARE_TABLE(m_descriptions);
#undef IVDB_COMPARE_TABLE
}

} // namespace Testing
