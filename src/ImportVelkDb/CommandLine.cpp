#include "ImportVelkDb/CommandLine.h"

#include "ImportVelkDb/ParseNumber.h"
#include "System/HostPath.h"

#include <array>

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

std::uint32_t low16(std::int64_t value)
{
    return static_cast<std::uint32_t>(value) & 0xFFFF;
}

} // namespace

bool CommandLine::parse(std::ostream& runText, int argc, const char* const* argv)
{
    for (std::int32_t index = VelbOption; index <= SubsysResponseOption; ++index)
        addOption(optionWord(index), index <= DiagOption ? maxPathValues : maxIdentifierValues, idKindName(index));
    if (!CommandLineParser::parse(runText, argc, argv))
        return false;

    m_databasePath = readPath(VelbOption);
    m_outputPath = readPath(DiagOption);
    if (isPathGiven(DiagOption))
        m_outputText = values(optionWord(DiagOption)).front();
    readIdentifiers(LogOption, m_logIds, false);
    readIdentifiers(EventOption, m_eventIds, false);
    readIdentifiers(RequestOption, m_requestIds, false);
    readIdentifiers(ResponseOption, m_responseIds, false);
    readIdentifiers(SubsysRequestOption, m_subsysRequestIds, true);
    readIdentifiers(SubsysResponseOption, m_subsysResponseIds, true);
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
    return given.empty() ? System::Path() : System::systemPath(given.front());
}

void CommandLine::readIdentifiers(std::int32_t index, std::vector<std::uint32_t>& ids, bool pairs)
{
    for (const std::string& value : values(optionWord(index))) {
        if (pairs) {
            const std::size_t slash = value.find('/');
            const std::string first = slash == std::string::npos ? value : value.substr(0, slash);
            const std::string second = slash == std::string::npos ? value : value.substr(slash + 1);
            ids.push_back(low16(parseNumber(first.c_str())) << 16 | low16(parseNumber(second.c_str())));
        } else {
            ids.push_back(static_cast<std::uint32_t>(parseNumber(value.c_str())));
        }
        m_optionsGiven = static_cast<std::uint8_t>(m_optionsGiven | 1u << index);
    }
}

} // namespace ImportVelkDb
