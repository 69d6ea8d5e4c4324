/*
 * Collects argv into lists of values keyed by option word and checks them against the registered
 * options. Registrations and parsed values sit in two separate maps that share dash-less names as
 * keys, so parse accepts words without a registration and validate looks only at registered ones.
 * Options therefore have to be registered before parse runs, since both its refusals and the usage
 * text come from the registrations.
 */
#include "ImportVelkDb/CommandLineParser.h"

#include "System/HostPath.h"
#include "System/Path.h"

namespace ImportVelkDb {
namespace {

std::string withoutDash(const std::string& name)
{
    return !name.empty() && name.front() == '-' ? name.substr(1) : name;
}

} // namespace

CommandLineParser& CommandLineParser::addOption(const std::string& name, std::int32_t maxCount,
                                                const std::string& placeholder)
{
    auto option = std::make_unique<Option>();
    option->maxCount = maxCount;
    option->placeholder = placeholder;
    m_options[withoutDash(name)] = std::move(option);
    return *this;
}

bool CommandLineParser::parse(std::ostream& stream, int argc, const char* const* argv)
{
    m_programName.clear();
    if (argc > 0)
        m_programName = System::systemPath(argv[0]).getFileName().toString();

    std::string current;
    bool lastWasOption = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // The dash alone decides: "-5" is the option word "5", not a negative value, and a lone
        // "-" selects the empty name.
        if (!argument.empty() && argument.front() == '-') {
            current = argument.substr(1);
            // Creates the entry even if no value follows, which lets validate tell a word without
            // values from one that never appeared.
            m_values[current];
            lastWasOption = true;
        } else {
            m_values[current].push_back(argument);
            lastWasOption = false;
        }
    }

    // With a least count of 1, "-a x -a" is refused here, although validate would count one value
    // and accept it.
    if (lastWasOption) {
        const auto option = m_options.find(current);
        if (option != m_options.end() && option->second->minCount > 0) {
            printUsage(stream);
            return false;
        }
    }
    if (!validate()) {
        printUsage(stream);
        return false;
    }
    return true;
}

std::size_t CommandLineParser::valueCount(const std::string& name) const
{
    const auto found = m_values.find(withoutDash(name));
    return found == m_values.end() ? 0 : found->second.size();
}

std::vector<std::string> CommandLineParser::values(const std::string& name) const
{
    const auto found = m_values.find(withoutDash(name));
    return found == m_values.end() ? std::vector<std::string>() : found->second;
}

void CommandLineParser::printUsage(std::ostream& stream) const
{
    stream << "Usage: " << m_programName << " ";
    // The map gives the options in name order, not in the order of registration.
    for (const auto& [name, option] : m_options) {
        if (option->required != 1)
            continue;
        stream << "-" << name << " ";
        // A least count of -1 with a most of 3 shows <p0> <p1> <p2>; a single block carries no
        // number.
        const std::int32_t blocks = option->minCount == -1 ? option->maxCount : option->minCount;
        for (std::int32_t i = 0; i < blocks; ++i) {
            stream << "<" << option->placeholder;
            if (blocks != 1)
                stream << i;
            stream << "> ";
        }
    }
    stream << "\n";
}

bool CommandLineParser::validate() const
{
    for (const auto& [name, option] : m_options) {
        const auto given = m_values.find(name);
        if (given == m_values.end()) {
            if (option->required == 1)
                return false;
            continue;
        }
        // Signed, because against an unsigned count a least count of -1 would turn into a huge
        // number and refuse every option.
        const auto count = static_cast<std::int64_t>(given->second.size());
        if (count > option->maxCount || count < option->minCount)
            return false;
    }
    return true;
}

CommandLineParser::Option* CommandLineParser::findOption(const std::string& name)
{
    const auto found = m_options.find(withoutDash(name));
    // The map keeps ownership; registering the same name again destroys the Option this points to.
    return found == m_options.end() ? nullptr : found->second.get();
}

} // namespace ImportVelkDb
