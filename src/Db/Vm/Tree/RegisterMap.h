#pragma once

#include "Db/Vm/Tree/ReadKey.h"

#include <cstdint>
#include <map>

namespace Db::Vm {

// The register a shared read is kept in.
struct RegisterInfo {
    std::int32_t number = 0; // the register
    std::int32_t active = 0; // 1 while an enclosing node has planned the move into it
};

// The compiler's registers, keyed by the read each one holds. Numbers go
// from 0 upward in the order reads are first allocated.
class RegisterMap : public std::map<ReadKey, RegisterInfo> {
public:
    bool contains(const ReadKey& read) const;

    // Present and active.
    bool isActive(const ReadKey& read) const;

    // The register of read; a new read gets the next number, active.
    std::int32_t allocate(const ReadKey& read);

    // The register of read, or -1.
    std::int32_t registerOf(const ReadKey& read) const;

    void deactivateAll();
    void activateAll();

    // True while every entry has the same flag: since the last
    // deactivateAll or activateAll no read was allocated among inactive
    // ones. allActive() tells which flag it is.
    bool isUniform() const { return m_state != State::mixed; }
    bool allActive() const { return m_state == State::active; }

private:
    enum class State : std::uint8_t { active, inactive, mixed };
    State m_state = State::active; // the flags of the entries, taken together
};

} // namespace Db::Vm
