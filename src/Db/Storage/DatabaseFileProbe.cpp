#include "Db/Storage/DatabaseFileProbe.h"

#include "Db/Storage/DatabaseHeader.h"
#include "Db/Storage/HeaderPage.h"
#include "Rc/Heap.h"
#include "System/Io/BlockFile.h"

#include <exception>

namespace Db {
namespace {

// The open of an existing file for reading that takes no lock, so that a
// run holding the file does not make it look unreadable.
constexpr int openExisting = 3;
constexpr int readAccess = 1;
constexpr int shareRead = 1;

} // namespace

DatabaseFileKind probeDatabaseFile(const Platform::DirectoryHandle& folder, const System::Path& path)
{
    Rc::Pointer<System::Io::BlockFile> file;
    try {
        file = Rc::Heap<System::Io::BlockFile>::create(folder, path, openExisting, readAccess, shareRead);
    } catch (const std::exception&) {
        return DatabaseFileKind::unreadable;
    }
    try {
        HeaderPage header(file);
        header.read();
        return header.load().magic == DatabaseHeader::magicValue ? DatabaseFileKind::mainFile
                                                                 : DatabaseFileKind::noHeader;
    } catch (const std::exception&) {
        return DatabaseFileKind::noHeader; // shorter than a header page
    }
}

} // namespace Db
