/*
 * Gets a file's size by searching its parent directory for its name and reading the information of
 * the entry found; a path that proves not to be a file at any stage ends in the same exception.
 */
#include "System/FileSystem.h"

#include "Lang/Throw.h"
#include "System/DirectoryIterator.h"

#include <memory>

namespace System {

std::uint64_t FileSystem::getFileSize(const Path& path) const
{
    const auto notAFile = [&path]() {
        LANG_THROW("System::FileSystem::getFileSize", Path::Exception("Failed to get size: Not a file", path));
    };
    if (!isFile(path))
        notAFile();
    const auto iterator = std::make_unique<DirectoryIteratorImpl>(path.getFileName().str(), path.getParent());
    // Without an entry the iterator would describe the parent directory.
    if (!iterator->hasEntry())
        notAFile();
    const Platform::FileInformation& info = iterator->getFileInfo();
    if (info.isDirectory())
        notAFile();
    // info refers into the iterator, so the size is copied out before the iterator is destroyed on
    // return.
    return info.fileSize();
}

} // namespace System
