#include "Db/Vm/Code/AttributeId.h"

#include <ostream>

namespace Db::Vm {

const std::string& AttributeId::name() const
{
    // Made on first use and kept until the program ends.
    static const std::string names[5] = {"size", "offset", "count", "index", "invalid"};
    return names[m_value < 4 ? m_value : 4];
}

std::ostream& operator<<(std::ostream& stream, AttributeId id) { return stream << id.name(); }

} // namespace Db::Vm
