#include "ImportVelkDb/OutputFile.h"

#include "Db/Tables/Database.h"
#include "ImportVelkDb/ConsoleText.h"
#include "ImportVelkDb/OutputDatabaseFiles.h"
#include "Lang/Platform/HostFileName.h"
#include "Lang/Platform/Recode.h"
#include "Lang/Platform/Utf8.h"
#include "Lang/Platform/Windows1252.h"

#include <exception>
#include <utility>

namespace ImportVelkDb {
namespace {

// The folder part of a typed name, "/" included; empty when it has none.
template <class Text>
Text folderPartOf(const Text& typed)
{
    const std::size_t slash = typed.rfind('/');
    return slash == Text::npos ? Text() : typed.substr(0, slash + 1);
}

// Typed UTF-8 in the system's narrow text. A text that is no UTF-8 names no
// path either, and is refused before any message names it; until then it
// is named as its path is shown.
Lang::String narrowOf(const std::string& typed, const System::Path& path)
{
    Lang::String narrow;
    try {
        return Lang::Platform::appendRecoded<Lang::Platform::Windows1252, Lang::Platform::Utf8>(
            typed.data(), typed.data() + typed.size(), narrow);
    } catch (const std::exception&) {
        return shownPath(path);
    }
}

} // namespace

OutputFile::OutputFile(const System::Path& path, std::string typed)
    : m_path(path), m_companion(Db::Database::companionPath(path)), m_typed(std::move(typed)),
      m_shown(narrowOf(m_typed, path))
{
    if (!m_companion.str().empty()) {
        const System::Path name = m_companion.getFileName();
        m_typedCompanion = folderPartOf(m_typed) + Lang::Platform::hostFileName(name.str());
        m_shownCompanion = folderPartOf(m_shown) + name.toString();
    }
    m_checks = std::make_shared<FilePublish::OutputChecks>(
        FilePublish::OutputNames{m_path, m_companion, m_typed, m_typedCompanion, m_shown},
        OutputDatabaseFiles::rules());
}

OutputFile::OutputFile(const System::Path& path) : OutputFile(path, consoleText(shownPath(path)))
{
}

} // namespace ImportVelkDb
