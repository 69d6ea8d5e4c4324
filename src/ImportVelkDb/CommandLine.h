#pragma once

#include "ImportVelkDb/CommandLineParser.h"
#include "System/Path.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace ImportVelkDb {

// The converter's command line: the legacy directory, the output file and
// the identifiers of the items to import, selected by kind.
class CommandLine : public CommandLineParser {
public:
    // The options by index, the order of registration. The last one is a
    // name only: "-nv" is never registered, so its values are ignored.
    enum OptionIndex : std::int32_t {
        VelbOption = 0,          // "-velb": the legacy directory
        DiagOption = 1,          // "-diag": the output file
        LogOption = 2,           // "-log": log item codes
        EventOption = 3,         // "-event": event ids
        RequestOption = 4,       // "-req": request command codes
        ResponseOption = 5,      // "-rsp": response command codes
        SubsysRequestOption = 6, // "-sreq": subsystem/command pairs
        SubsysResponseOption = 7, // "-srsp": subsystem/command pairs
        NvOption = 8,            // "-nv"
    };

    CommandLine() = default;

    // Registers the options, parses the arguments and reads the values: a
    // path option's one value as a host file name, identifiers as decimal
    // numbers (no leading zero) or "0x" and hexadecimal digits of 32 bits,
    // and "subsystem/command" pairs of 16 bits each as subsystem << 16 |
    // command (a value without "/" gives both halves). Gives false, after
    // writing the usage text to runText, when the parser refuses the
    // arguments, or for an option word that is not registered, one given
    // twice or without a value, a value before the first option word, or an
    // identifier that does not read whole. Throws what reading a path
    // throws, its message ending ": the value of " and the option word.
    bool parse(std::ostream& runText, int argc, const char* const* argv);

    // "-velb" and so on by option index; "invalid" outside 0 to 8.
    static std::string optionWord(std::int32_t index);
    // "VelkDb" and so on by option index; "invalid" outside 0 to 8.
    static std::string idKindName(std::int32_t index);
    static void printOption(std::int32_t index, std::ostream& stream);
    static void printIdKind(std::int32_t index, std::ostream& stream);

    // The legacy directory; empty when "-velb" gave none or a name the path
    // rules cannot hold (checkTypedText refuses its text).
    const System::Path& databasePath() const noexcept { return m_databasePath; }
    void setDatabasePath(const System::Path& path) { m_databasePath = path; }
    // The output file; empty when "-diag" gave none or a name the path rules
    // cannot hold.
    const System::Path& outputPath() const noexcept { return m_outputPath; }
    // The value of "-diag" as it was typed; empty when none was given.
    const std::string& outputText() const noexcept { return m_outputText; }
    // The value of "-velb" as it was typed; empty when none was given.
    const std::string& databaseText() const noexcept { return m_databaseText; }
    // Whether the path option of that index (VelbOption or DiagOption)
    // received a value, whatever path it gave.
    bool isPathGiven(std::int32_t index) const;

    // The identifiers of an option from LogOption to SubsysResponseOption,
    // in command-line order; empty for any other index.
    const std::vector<std::uint32_t>& identifiers(std::int32_t index) const;

    // Bit n set: option n (2 to 7) received at least one value.
    std::uint8_t optionsGiven() const noexcept { return m_optionsGiven; }

private:
    // The value of a path option as a path; empty when it has none.
    System::Path readPath(std::int32_t index) const;
    // Appends every value of an identifier option to ids; false at the
    // first value that does not read whole.
    bool readIdentifiers(std::int32_t index, std::vector<std::uint32_t>& ids, bool pairs);
    // Whether every option word of argv is registered and given once, and
    // argv[1] is an option word.
    bool hasOnlyKnownWords(int argc, const char* const* argv);

    System::Path m_databasePath;                    // "-velb"
    System::Path m_outputPath;                      // "-diag"
    std::string m_databaseText;                     // "-velb" as typed
    std::string m_outputText;                       // "-diag" as typed
    std::vector<std::uint32_t> m_logIds;            // "-log"
    std::vector<std::uint32_t> m_eventIds;          // "-event"
    std::vector<std::uint32_t> m_responseIds;       // "-rsp"
    std::vector<std::uint32_t> m_requestIds;        // "-req"
    std::vector<std::uint32_t> m_subsysResponseIds; // "-srsp"
    std::vector<std::uint32_t> m_subsysRequestIds;  // "-sreq"
    std::uint8_t m_optionsGiven = 0;                // bit n: option n had a value
};

} // namespace ImportVelkDb
