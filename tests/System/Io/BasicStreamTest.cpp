/*
 * Runs one sequence of calls against two implementations of the byte stream interface, File and
 * IoHandle, to show that callers can use either. Each entry of the table opens its own type and
 * returns it as a Pointer<Stream>; the test then uses nothing but that interface, and reads the
 * file separately to see what arrived.
 */
#include "System/Io/BasicStream.h"

#include "Rc/Heap.h"
#include "System/Io/File.h"
#include "System/Io/IoHandle.h"

#include "Support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Stream = System::Io::BasicStream<unsigned char>;

// Each implementation opened read-write on a new file, held through the interface.
struct Implementation {
    const char* name;
    std::function<Rc::Pointer<Stream>(const System::Path&)> open;
};

const Implementation implementations[] = {
    {"File",
     [](const System::Path& path) {
         Rc::Pointer<System::Io::File> file = Rc::Heap<System::Io::File>::create();
         file->open(path, System::Io::createNew, System::Io::accessReadWrite, System::Io::shareNone);
         return Rc::Pointer<Stream>(file);
     }},
    {"IoHandle",
     [](const System::Path& path) {
         Rc::Pointer<Win32::IoHandle> handle = Rc::Heap<Win32::IoHandle>::create();
         handle->open(path, System::Io::createNew, System::Io::accessReadWrite, System::Io::shareNone);
         return Rc::Pointer<Stream>(handle);
     }},
};

TEST(BasicStream, BothImplementationsKeepTheStreamContract)
{
    for (const Implementation& implementation : implementations) {
        SCOPED_TRACE(implementation.name);
        // Declared inside the loop because both implementations create the same name "s" as a new
        // file.
        Testing::ScratchDirectory dir;
        Rc::Pointer<Stream> stream = implementation.open(System::Path(dir.file("s")));
        const std::string text = "0123456789";
        EXPECT_EQ(stream->write(reinterpret_cast<const unsigned char*>(text.data()), 10), 10u);
        EXPECT_EQ(stream->seek(0, System::Io::seekEnd), 10);
        EXPECT_EQ(stream->seek(3, System::Io::seekBegin), 3);
        unsigned char buffer[4] = {};
        EXPECT_EQ(stream->read(buffer, 4), 4u);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "3456");
        // The read of four bytes from 3 left the position at 7, so two back is 5.
        EXPECT_EQ(stream->seek(-2, System::Io::seekCurrent), 5);
        stream->flush();
        EXPECT_EQ(dir.read("s"), text);
        stream->close();
        // Closing a second time must do no harm.
        stream->close();
        // The pointer local to the open function gave up its reference on return, so this one is
        // the last and reset() brings the count to 0.
        EXPECT_EQ(stream->refCount(), 1);
        EXPECT_EQ(stream.reset(), 0);
        EXPECT_EQ(dir.read("s"), text);
    }
}

} // namespace
