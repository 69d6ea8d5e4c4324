#pragma once

// The values of one enumeration or bitmask, in order.

#include "Db/Schema/EnumValue.h"
#include "Lang/TypeName.h"
#include "Rc/Pointer.h"

#include <vector>

namespace Db {

class EnumValueList {
public:
    using Entries = std::vector<Rc::Pointer<EnumValue>>;

    EnumValueList() = default;
    EnumValueList(const EnumValueList&) = delete;
    EnumValueList& operator=(const EnumValueList&) = delete;

    void append(const Rc::Pointer<EnumValue>& value) { m_list.push_back(value); }

    // The values in order.
    const Entries& entries() const noexcept { return m_list; }

private:
    Entries m_list; // in order of addition or of the stored index
};

LANG_TYPE_NAME(EnumValueList, "class Db::EnumValueList")

} // namespace Db
