/*
 * Turns a directory and a name pattern into one host listing and walks it, passing over "." and
 * "..". The constructor merges both inputs into a single search text, splits that at its last
 * separator and takes the first name; next advances through step, which also marks the cached file
 * information stale. An empty entry name is the shared sign that no entry is current.
 */
#include "System/DirectoryIterator.h"

#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Lang/Platform/HostFileName.h"
#include "Rc/Local.h"
#include "System/FileSystem.h"
#include "System/HostPath.h"
#include "System/Io/IoHandle.h"
#include "Win32/Exception.h"

namespace System {

namespace {

bool isDotName(const std::string& name)
{
    return name == "." || name == "..";
}

} // namespace

DirectoryIteratorImpl::DirectoryIteratorImpl(const Lang::StringUtf16& pattern, const Path& directory)
    : m_path(directory), m_pattern(pattern)
{
    if (m_path.str().empty() && m_pattern.empty())
        return;
    const FileSystem& fileSystem = FileSystem::instance();
    if (fileSystem.isFile(m_path)) {
        // For a file a.txt in directory d and an empty pattern, the pattern becomes a.txt and the
        // directory d. The name has to be read before m_path is replaced by its parent.
        m_pattern = m_path.getFileName().str() + m_pattern;
        m_path = m_path.getParent();
    }
    const Lang::StringUtf16& directoryText = m_path.str();
    if (!directoryText.empty() && !(fileSystem.exists(m_path) && !fileSystem.isFile(m_path)))
        LANG_THROW("System::DirectoryIteratorImpl::DirectoryIteratorImpl",
                   Lang::Exception(m_path.toString() + " is not a directory!"));

    Lang::StringUtf16 search = directoryText;
    if (m_pattern.empty()) {
        // A separator left at the end would put the cut behind it and leave an empty name to
        // search for.
        if (!search.empty() && search.back() == Win32::PathTraits::separator)
            search.pop_back();
    } else {
        if (!search.empty() && search.back() != Win32::PathTraits::separator)
            search += Win32::PathTraits::separator;
        search += m_pattern;
    }
    m_pattern = search;

    // The search text's last segment is the name pattern, the rest its directory.
    std::size_t cut = m_pattern.size();
    while (cut > 0 && !Win32::PathTraits::isSeparator(m_pattern[cut - 1]))
        --cut;
    // Entries are named from the directory that is listed, which is not
    // m_path when the pattern is empty (the parent) or holds a separator.
    m_searchDirectory = Path(m_pattern.substr(0, cut));
    const std::string hostDirectory = System::hostFileName(m_searchDirectory);
    if (m_listing.open(hostDirectory, Lang::Platform::hostText(m_pattern.substr(cut)), m_entryName) != 0)
        m_entryName.clear();
    // Ends even if nothing else follows, because step clears the name when the listing is
    // exhausted.
    while (isDotName(m_entryName))
        step();
}

DirectoryIteratorImpl::~DirectoryIteratorImpl() = default; // the listing closes itself

void DirectoryIteratorImpl::next()
{
    if (!m_listing.isOpen())
        return;
    do
        step();
    while (isDotName(m_entryName));
}

void DirectoryIteratorImpl::step()
{
    if (!m_listing.next(m_entryName))
        m_entryName.clear();
    // Set at the end of the listing too, so information of an earlier entry is not returned for a
    // later one.
    m_infoStale = true;
}

Path DirectoryIteratorImpl::getEntryPath() const
{
    return Path::join(m_searchDirectory, System::systemPath(m_entryName));
}

const Platform::FileInformation& DirectoryIteratorImpl::getFileInfo()
{
    if (!m_infoStale)
        return m_fileInfo;
    Rc::Local<::Win32::IoHandle> handle;
    handle.open(getEntryPath(), Io::openExisting, 0, 0, 0, nullptr, nullptr);
    if (const int error = handle.hostHandle().information(m_fileInfo))
        throw ::Win32::Exception(static_cast<std::uint32_t>(error),
                               LANG_HERE("System::DirectoryIteratorImpl::getFileInfo"));
    // Reached only when the query succeeded; after an exception the next call tries again.
    m_infoStale = false;
    handle.close();
    return m_fileInfo;
}

} // namespace System
