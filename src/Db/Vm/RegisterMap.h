#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Db::Vm {

// The register a shared read is kept in.
struct RegisterInfo {
    std::int32_t number = 0; // the register
    std::int32_t active = 0; // 1 while an enclosing node has planned the move into it
};

// The compiler's registers, keyed by the printed text of the read each one
// holds. Numbers go from 0 upward in the order texts are first allocated.
class RegisterMap : public std::map<std::string, RegisterInfo> {
public:
    bool contains(const std::string& text) const;

    // Present and active.
    bool isActive(const std::string& text) const;

    // The register of text; a new text gets the next number, active.
    std::int32_t allocate(const std::string& text);

    // The register of text, or -1.
    std::int32_t registerOf(const std::string& text) const;

    void deactivateAll();
    void activateAll();

    // True while every entry has the same flag: since the last
    // deactivateAll or activateAll no text was allocated among inactive
    // ones. allActive() tells which flag it is.
    bool isUniform() const { return m_state != State::mixed; }
    bool allActive() const { return m_state == State::active; }

private:
    enum class State : std::uint8_t { active, inactive, mixed };
    State m_state = State::active; // the flags of the entries, taken together
};

} // namespace Db::Vm
