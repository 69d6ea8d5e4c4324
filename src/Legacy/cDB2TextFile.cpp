#include "Legacy/cDB2TextFile.h"

#include "Legacy/LegacyFileOpen.h"
#include "Legacy/LegacyTextDecoding.h"
#include "Platform/FileHandle.h"
#include "System/HostPath.h"
#include "System/Path.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <utility>

namespace {

// The Windows code of a host error number.
std::uint32_t windowsError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return cDB2TextFile::fileNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
        return cDB2TextFile::accessDenied;
    default:
        return cDB2TextFile::readFault;
    }
}

// The host name of a legacy path, or false when it names no host file.
bool hostNameOf(const char* path, std::string& hostName)
{
    try {
        hostName = System::hostFileNameOfText(Lang::String(path));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Reads the whole file into bytes; 0 or a code of cDB2TextFile.
std::uint32_t readWhole(const std::string& hostName, std::string& bytes)
{
    Platform::FileHandle file;
    if (const int error = openLegacyFile(hostName, file))
        return windowsError(error);
    Platform::FileInformation information;
    if (const int error = file.information(information))
        return windowsError(error);
    if (information.fileSize() > cDB2TextFile::maxSize)
        return cDB2TextFile::generalFailure;
    // One byte more than the limit, so that a file grown since is refused too.
    bytes.resize(static_cast<std::size_t>(information.fileSize()) + 1);
    std::size_t transferred = 0;
    if (const int error = file.read(bytes.data(), bytes.size(), transferred))
        return windowsError(error);
    if (transferred > cDB2TextFile::maxSize)
        return cDB2TextFile::generalFailure;
    bytes.resize(transferred);
    if (const int error = file.close())
        return windowsError(error);
    return 0;
}

} // namespace

cDB2TextFile::cDB2TextFile(const char* path)
    : m_position(0), m_error(fileNotFound)
{
    if (path == nullptr || *path == '\0')
        return;
    try {
        m_path = path;
        std::string hostName;
        if (!hostNameOf(path, hostName)) {
            m_error = invalidName;
            return;
        }
        std::string bytes;
        m_error = readWhole(hostName, bytes);
        if (m_error == 0)
            m_text = decodeLegacyText(std::move(bytes));
    } catch (const std::exception&) {
        // Only memory can run out here; the file then stays unread.
        m_text.clear();
        m_error = readFault;
    }
}

bool cDB2TextFile::isOpen() const
{
    return m_error == 0;
}

bool cDB2TextFile::readLine(Lang::String& line)
{
    if (!isOpen() || m_position < 0 || static_cast<std::size_t>(m_position) >= m_text.size())
        return false;
    const auto start = static_cast<std::size_t>(m_position);
    std::size_t end = m_text.find('\n', start);
    if (end == Lang::String::npos)
        end = m_text.size();
    line.assign(m_text, start, end - start);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    m_position = static_cast<std::int32_t>(std::min(end + 1, m_text.size()));
    return true;
}
