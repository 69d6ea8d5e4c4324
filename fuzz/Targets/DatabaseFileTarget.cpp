/*
 * Writes an input out as one or two database files and checks that the engine can open, walk and
 * close them. runDatabaseFile splits the bytes and hands the path to checkDatabaseFile, which
 * other harnesses can call on a file of their own. The scratch directory outlives a single input,
 * so files from the one before must be replaced or removed.
 */
#include "Targets/DatabaseFileTarget.h"

#include "Targets/FuzzInput.h"
#include "Targets/InputFile.h"
#include "Targets/SchemaObjects.h"
#include "Targets/ScratchDirectory.h"

#include "Db/Tables/Database.h"
#include "Lang/Exception.h"
#include "Rc/Heap.h"
#include "System/Path.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace Fuzz {
namespace {

std::uint32_t wordAt(const std::uint8_t* bytes, std::size_t size, std::size_t at)
{
    // The first test keeps the subtraction from wrapping around when at lies past the end.
    if (at > size || size - at < 4)
        return 0;
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

struct Scratch {
    ScratchDirectory files{"ivdb-fuzz-db-"};
    InputFile main{"x.bin"};
    InputFile companion{"x.db"};
};

Scratch& scratch()
{
    static Scratch directory;
    return directory;
}

} // namespace

void checkDatabaseFile(const std::string& path, Agreement agreement, Schema schema)
{
    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096);
    try {
        std::uint32_t disposition = 3, access = 1, share = 1; // open existing, read only, shared reading
        database->open(System::Path(path), disposition, access, share);
        walkDatabase(*database, agreement);
        if (schema == Schema::loaded)
            loadSchemaObjects(*database);
        database->doClose();
    } catch (const Lang::Exception&) {
        // A refused file: closing must still be clean.
        try {
            database->doClose();
        } catch (const Lang::Exception&) {
        }
        throw;
    }
}

void runDatabaseFile(const std::uint8_t* data, std::size_t size, Agreement agreement)
{
    if (size == 0 || size > maxInputSize)
        return;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Scratch& files = scratch();
    std::string path;
    if ((data[0] & 1) != 0) {
        // With 25 bytes and a stored length of 12, bytes 5 to 16 are the main file and 17 to 24
        // the companion. Below 5 bytes both files are empty.
        const std::size_t start = size < 5 ? size : 5;
        const std::size_t mainSize = std::min<std::size_t>(wordAt(data, size, 1), size - start);
        path = files.main.put(files.files, input.substr(start, mainSize));
        files.companion.put(files.files, input.substr(start + mainSize));
    } else {
        // A main file left by an earlier input would otherwise still lie beside the single file.
        files.main.remove(files.files);
        path = files.companion.put(files.files, input.substr(1));
    }
    try {
        checkDatabaseFile(path, agreement);
    } catch (const Lang::Exception&) {
        // A refusal is an ordinary outcome unless the caller vouched for the file by asking for
        // agreement.
        if (agreement == Agreement::required)
            broken("a sound file opens and walks");
    }
}

} // namespace Fuzz
