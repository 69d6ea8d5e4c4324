#include "FilePublish/OutputChecks.h"

#include "FilePublish/OutputFileCheck.h"
#include "FilePublish/OutputOverlapCheck.h"
#include "FilePublish/OutputPlaceCheck.h"
#include "Lang/Throw.h"
#include "System/HostPath.h"

#include <exception>
#include <sstream>
#include <utility>

namespace FilePublish {

OutputChecks::OutputChecks(OutputNames names, const DatabaseFileRules& rules)
    : m_names(std::move(names)), m_rules(rules), m_folder(std::make_shared<Platform::DirectoryHandle>())
{
}

bool OutputChecks::check(std::ostream& errors, const std::function<void(StagedOutput::Recovery)>& told)
{
    if (!checkOutputName(m_names, errors))
        return false;
    try {
        const System::Path parent = m_names.path.getParent();
        m_openError = m_folder->openForNames(parent.str().empty() ? std::string() : System::hostFileName(parent));
    } catch (const std::exception&) {
        return true; // names nothing on this host: the run's own opens say what is wrong
    }
    // What an ended run left goes first, so that no check refuses the
    // output for what that run left (a companion without its main file).
    if (m_openError == 0) {
        StagedOutput::recoverEndedRun(m_folder, m_names.path, m_names.companion, m_names.shown, told);
        if (!checkOutputFiles(m_names, m_rules, *m_folder, errors, m_seen))
            return false;
    }
    return checkOutputPlace(m_names, *m_folder, m_openError, errors);
}

std::unique_ptr<StagedOutput> OutputChecks::stage(const std::function<void(StagedOutput::Recovery)>& told)
{
    // The names judged again are those the staging found changed, inside
    // the same folder.
    const auto recheck = [&] {
        std::ostringstream why;
        if (checkOutputFiles(m_names, m_rules, *m_folder, why, m_seen))
            return std::string();
        return why.str().substr(0, why.str().find('\n'));
    };
    auto staged = std::make_unique<StagedOutput>(m_folder, m_names.path, m_names.companion, m_names.shown, m_seen,
                                                 recheck);
    if (staged->recovery() != StagedOutput::Recovery::None && told)
        told(staged->recovery());
    // Asked with the staging held: of two runs that begin together, the
    // later one sees the other.
    if (const std::string refusal = otherRunsPair(m_names, m_rules, *staged); !refusal.empty())
        LANG_THROW("FilePublish::OutputChecks::stage", StagingRefused(refusal));
    return staged;
}

} // namespace FilePublish
