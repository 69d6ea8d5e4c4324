#include "ImportVelkDb/CommandLine.h"

#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "System/HostPath.h"

#include <array>
#include <optional>
#include <set>

namespace ImportVelkDb {
namespace {

// The option word and id-kind name of each option index.
struct OptionName {
    const char* word; // the option word
    const char* kind; // the id-kind name, also the placeholder
};

constexpr std::array<OptionName, 9> optionNames{{
    {"-velb", "VelkDb"},
    {"-diag", "DiagDb"},
    {"-log", "LogId"},
    {"-event", "EventId"},
    {"-req", "ReqCmdId"},
    {"-rsp", "RspCmdId"},
    {"-sreq", "SubsysReqCmdId"},
    {"-srsp", "SubsysRspCmdId"},
    {"-nv", "NvItemId"},
}};

constexpr std::int32_t maxPathValues = 1;
constexpr std::int32_t maxIdentifierValues = 512;

bool isNamed(std::int32_t index)
{
    return index >= 0 && index < static_cast<std::int32_t>(optionNames.size());
}

// An identifier as typed: a decimal number without a leading zero, or "0x"
// and hexadecimal digits, at most max. Anything else is refused, not read
// as far as it goes: a typo must not select another item.
std::optional<std::uint32_t> readIdentifier(const std::string& text, std::uint32_t max)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::size_t first = hex ? 2 : 0;
    if (text.size() <= first || (!hex && text.size() > 1 && text[0] == '0'))
        return std::nullopt; // a leading zero would read as octal elsewhere
    const std::uint32_t base = hex ? 16 : 10;
    std::uint64_t value = 0;
    for (std::size_t at = first; at < text.size(); ++at) {
        const char c = text[at];
        std::uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return std::nullopt;
        value = value * base + digit;
        if (value > max)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// A "subsystem/command" pair, 16 bits each; a text without "/" gives both.
std::optional<std::uint32_t> readPair(const std::string& text)
{
    const std::size_t slash = text.find('/');
    const std::optional<std::uint32_t> first = readIdentifier(text.substr(0, slash), 0xFFFF);
    const std::optional<std::uint32_t> second =
        slash == std::string::npos ? first : readIdentifier(text.substr(slash + 1), 0xFFFF);
    if (!first || !second)
        return std::nullopt;
    return *first << 16 | *second;
}

} // namespace

bool CommandLine::parse(std::ostream& runText, int argc, const char* const* argv)
{
    // Every option needs a value: a word left without one is a mistake,
    // not a request for the default.
    for (std::int32_t index = VelbOption; index <= SubsysResponseOption; ++index) {
        addOption(optionWord(index), index <= DiagOption ? maxPathValues : maxIdentifierValues, idKindName(index));
        findOption(optionWord(index))->minCount = 1;
    }
    if (!CommandLineParser::parse(runText, argc, argv))
        return false;
    if (!hasOnlyKnownWords(argc, argv)) {
        printUsage(runText);
        return false;
    }

    const bool read = readIdentifiers(LogOption, m_logIds, false) && readIdentifiers(EventOption, m_eventIds, false) &&
                      readIdentifiers(RequestOption, m_requestIds, false) &&
                      readIdentifiers(ResponseOption, m_responseIds, false) &&
                      readIdentifiers(SubsysRequestOption, m_subsysRequestIds, true) &&
                      readIdentifiers(SubsysResponseOption, m_subsysResponseIds, true);
    if (!read) {
        printUsage(runText);
        return false;
    }
    m_databasePath = readPath(VelbOption);
    m_outputPath = readPath(DiagOption);
    if (isPathGiven(VelbOption))
        m_databaseText = values(optionWord(VelbOption)).front();
    if (isPathGiven(DiagOption))
        m_outputText = values(optionWord(DiagOption)).front();
    return true;
}

bool CommandLine::hasOnlyKnownWords(int argc, const char* const* argv)
{
    std::set<std::string> seen;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.empty() || argument.front() != '-') {
            if (i == 1)
                return false; // a value before any option word
            continue;
        }
        if (!findOption(argument) || !seen.insert(argument).second)
            return false;
    }
    return true;
}

std::string CommandLine::optionWord(std::int32_t index)
{
    return isNamed(index) ? optionNames[static_cast<std::size_t>(index)].word : "invalid";
}

std::string CommandLine::idKindName(std::int32_t index)
{
    return isNamed(index) ? optionNames[static_cast<std::size_t>(index)].kind : "invalid";
}

void CommandLine::printOption(std::int32_t index, std::ostream& stream)
{
    stream << optionWord(index);
}

void CommandLine::printIdKind(std::int32_t index, std::ostream& stream)
{
    stream << idKindName(index);
}

const std::vector<std::uint32_t>& CommandLine::identifiers(std::int32_t index) const
{
    static const std::vector<std::uint32_t> none;
    switch (index) {
    case LogOption:
        return m_logIds;
    case EventOption:
        return m_eventIds;
    case RequestOption:
        return m_requestIds;
    case ResponseOption:
        return m_responseIds;
    case SubsysRequestOption:
        return m_subsysRequestIds;
    case SubsysResponseOption:
        return m_subsysResponseIds;
    default:
        return none;
    }
}

bool CommandLine::isPathGiven(std::int32_t index) const
{
    return (index == VelbOption || index == DiagOption) && valueCount(optionWord(index)) > 0;
}

System::Path CommandLine::readPath(std::int32_t index) const
{
    const std::vector<std::string> given = values(optionWord(index));
    if (given.empty())
        return System::Path();
    try {
        return System::systemPath(given.front());
    } catch (const System::Path::Exception&) {
        // A name the path rules cannot hold: the path check refuses the
        // typed text, naming the character, before the path is used.
        return System::Path();
    } catch (const Lang::Exception& e) {
        // The bytes cannot be shown: the option tells the user which one.
        LANG_THROW("ImportVelkDb::CommandLine::parse",
                   Lang::Exception(std::string(e.what()) + ": the value of " + optionWord(index)));
    }
}

bool CommandLine::readIdentifiers(std::int32_t index, std::vector<std::uint32_t>& ids, bool pairs)
{
    for (const std::string& value : values(optionWord(index))) {
        const std::optional<std::uint32_t> id = pairs ? readPair(value) : readIdentifier(value, 0xFFFFFFFF);
        if (!id)
            return false;
        ids.push_back(*id);
        m_optionsGiven = static_cast<std::uint8_t>(m_optionsGiven | 1u << index);
    }
    return true;
}

} // namespace ImportVelkDb
