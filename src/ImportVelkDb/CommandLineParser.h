#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ImportVelkDb {

// A command line of option words (arguments beginning with "-"), each
// followed by its values. Options are registered by name, then the arguments
// are parsed once and the values asked for by name. Names are kept without
// their one leading "-" and compared byte by byte; a name given to any member
// may carry that dash.
class CommandLineParser {
public:
    // One registered option.
    struct Option {
        std::int32_t required = 0; // 1: the option must be given
        std::int32_t minCount = 0; // least values when given; -1 shows maxCount blocks in the usage
        std::int32_t maxCount = 0; // most values allowed
        std::string placeholder;   // shown in the usage text as "<placeholder>"
    };

    CommandLineParser() = default;
    CommandLineParser(const CommandLineParser&) = delete;
    CommandLineParser& operator=(const CommandLineParser&) = delete;
    virtual ~CommandLineParser() = default;

    // Registers an option, neither required nor with a least count,
    // replacing an earlier registration of the same name.
    CommandLineParser& addOption(const std::string& name, std::int32_t maxCount, const std::string& placeholder);

    // Reads argv[1] to argv[argc - 1]: an option word starts collecting
    // values under its name (a word given twice collects on), any other
    // argument is a value of the last option word, or of the empty name
    // before the first one. Unregistered names collect values that nothing
    // reads. Gives false, after writing the usage text to stream, when the
    // last argument is a registered option word whose least count is above
    // 0, or when validate fails. argv[0] gives the program's file name; an
    // argc of 0 leaves it empty. Throws what reading argv[0] as a path throws.
    // REQUIRES: argc arguments in argv, none null; called once.
    bool parse(std::ostream& stream, int argc, const char* const* argv);

    // The number of values given for the option; 0 when its word never appeared.
    std::size_t valueCount(const std::string& name) const;
    // The values given for the option in command-line order; empty when its
    // word never appeared.
    std::vector<std::string> values(const std::string& name) const;

    // "Usage: ", the program's file name and " ", then each required option
    // with its placeholder blocks, then a line end.
    void printUsage(std::ostream& stream) const;

    // True when every registered option that appeared has a value count
    // between its least and most, and every required one appeared.
    bool validate() const;

    // The file name of argv[0] as narrow text; empty before parse.
    const std::string& programName() const noexcept { return m_programName; }

protected:
    // The registration of name, or null.
    Option* findOption(const std::string& name);

private:
    std::string m_programName;                              // argv[0]'s last segment
    std::map<std::string, std::unique_ptr<Option>> m_options; // registered options by name
    std::map<std::string, std::vector<std::string>> m_values; // values by option word seen
};

} // namespace ImportVelkDb
