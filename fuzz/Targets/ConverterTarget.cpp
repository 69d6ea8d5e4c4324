/*
 * Turns one input into a run of the converter and checks what the run left on disk. Bit 0 of the
 * first byte picks a full conversion or a single-item run; both go through convert once the legacy
 * folder has been written. The output file is then judged by its presence, its bytes and a
 * database walk. The scratch directories are shared by all runs in the process, so the output
 * folder has to be emptied before a run writes to it.
 */
#include "Targets/ConverterTarget.h"

#include "Targets/DatabaseFileTarget.h"
#include "Targets/FuzzInput.h"
#include "Targets/LegacyFolder.h"
#include "Targets/ScratchDirectory.h"

#include "ImportVelkDb/ImportVelb.h"
#include "Lang/Exception.h"
#include "System/HostPath.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>

namespace Fuzz {
namespace {

// The item kinds of the identifier options: requests, responses, subsystem
// requests and responses, events, log items.
constexpr std::uint32_t itemKinds = 6;

// Swallows what the converter writes to the console while it runs.
class Silence {
public:
    Silence() : m_out(std::cout.rdbuf(&m_null)), m_errors(std::cerr.rdbuf(&m_null)) {}
    ~Silence()
    {
        std::cout.rdbuf(m_out);
        std::cerr.rdbuf(m_errors);
    }
    Silence(const Silence&) = delete;
    Silence& operator=(const Silence&) = delete;

private:
    class Null : public std::streambuf {
    protected:
        // Returning something other than eof tells the stream that the character was taken; eof
        // would set its badbit.
        int_type overflow(int_type c) override { return traits_type::not_eof(c); }
        std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    };
    // Must stay declared before the two pointers: members are initialized in declaration order,
    // and the streams are given this buffer's address while the pointers are set.
    Null m_null;
    std::streambuf* m_out;    // std::cout's own
    std::streambuf* m_errors; // std::cerr's own
};

std::uint32_t wordAt(std::string_view bytes, std::size_t at)
{
    if (at > bytes.size() || bytes.size() - at < 4)
        return 0;
    // Going through uint8_t keeps a byte of 0x80 or more from being sign-extended where char is
    // signed.
    const auto byte = [&](std::size_t i) { return std::uint32_t{static_cast<std::uint8_t>(bytes[at + i])}; };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

// An empty optional for a file that cannot be opened keeps a missing output apart from an empty
// one, which singleItem's comparison depends on.
std::optional<std::string> contentOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ConverterScratch {
    LegacyFolder legacy{"ivdb-fuzz-convert-legacy-"};
    ScratchDirectory output{"ivdb-fuzz-convert-out-"};
    ScratchDirectory old{"ivdb-fuzz-convert-old-"}; // an old output walked after the run replaced it

    static ConverterScratch& shared()
    {
        static ConverterScratch scratch;
        return scratch;
    }

    // The output folder emptied, the staging's leftovers too.
    void clearOutput() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(output.path()))
            std::filesystem::remove_all(entry.path());
    }
};

// Whether the file walks clean with its indexes agreeing with its records.
bool agrees(const std::string& path)
{
    try {
        checkDatabaseFile(path, Agreement::required, Schema::walkedOnly);
        return true;
    } catch (const Lang::Exception&) {
    } catch (const std::logic_error&) { // a broken agreement
    }
    return false;
}

// One run of the converter, finished as the run flow finishes it; whether
// it succeeded. The converter's own exception fails the run, the staged
// file discarded.
template <class Import>
bool convert(Import import)
{
    const Silence silence;
    ImportVelkDb::ImportVelb importer(nullptr);
    try {
        const int result = import(importer);
        // finish is called after a failed import too, with false. The run counts as a success when
        // the import returned 0 and finish returned true; without a diag database the import's
        // result decides alone.
        return importer.hasDiagDatabase() ? importer.finish(result == 0) && result == 0 : result == 0;
    } catch (const Lang::Exception&) {
        // Discarding the staged file can throw as well; that exception is dropped, since the run
        // already counts as failed.
        try {
            if (importer.hasDiagDatabase())
                importer.finish(false);
        } catch (const Lang::Exception&) {
        }
        return false;
    }
}

void fullConversion(ConverterScratch& scratch, const std::string& output)
{
    const System::Path legacy = System::systemPath(scratch.legacy.path().string());
    const bool done = convert([&](ImportVelkDb::ImportVelb& importer) {
        return importer.importAll(legacy, System::systemPath(output));
    });
    const bool made = std::filesystem::exists(output);
    if (!done) {
        if (made)
            broken("a conversion that fails leaves no output");
        return;
    }
    if (!made)
        broken("a conversion that succeeds leaves its output");
    try {
        checkDatabaseFile(output, Agreement::required, Schema::walkedOnly);
    } catch (const Lang::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        broken("a converted output opens and walks");
    }
}

void singleItem(ConverterScratch& scratch, const std::string& output, std::string_view input)
{
    const std::uint32_t kind = static_cast<std::uint8_t>(input[1]) % itemKinds;
    const std::uint32_t identifier = wordAt(input, 2);
    const std::size_t start = std::min<std::size_t>(10, input.size());
    // The caller passes at least 10 bytes, so start is 10. With 50 bytes and a stored length of
    // 20, bytes 10 to 29 are the old output and 30 to 49 the legacy folder; a stored length of 60
    // is cut to 40 and leaves the folder no bytes.
    const std::size_t length = std::min<std::size_t>(wordAt(input, 6), input.size() - start);
    if (!scratch.legacy.put(input.substr(start + length)))
        return;
    std::optional<std::string> old;
    if (length > 0)
        old = std::string(input.substr(start, length));
    if (old)
        scratch.output.put("x.db", *old);

    const System::Path legacy = System::systemPath(scratch.legacy.path().string());
    // The result is not used: whether the run succeeded or failed, what it left must pass the same
    // checks below.
    convert([&](ImportVelkDb::ImportVelb& importer) {
        return importer.importVelbSingleEntity(System::systemPath(output), legacy, kind, identifier);
    });
    // Comparing whole contents covers two good endings at once: the same bytes as before, or no
    // file before and none now.
    const std::optional<std::string> now = contentOf(output);
    if (now == old)
        return;
    if (!now)
        broken("a single-item run leaves the output it had");
    // Only a replaced output asks whether the old one agreed.
    const bool holdAgreement = !old || agrees(scratch.old.put("x.db", *old));
    try {
        // A file made from nothing, or from an old output that agreed, must agree too. Where the
        // old one was already damaged, the new one need only open and walk.
        checkDatabaseFile(output, holdAgreement ? Agreement::required : Agreement::notHeld, Schema::walkedOnly);
    } catch (const Lang::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        broken("a single-item run leaves the old output or one that walks clean");
    }
}

} // namespace

void runConverter(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > maxInputSize)
        return;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    ConverterScratch& scratch = ConverterScratch::shared();
    scratch.clearOutput();
    const std::string output = (scratch.output.path() / "x.db").string();
    if ((data[0] & 1) == 0) {
        if (scratch.legacy.put(input.substr(1)))
            fullConversion(scratch, output);
    } else if (size >= 10) {
        singleItem(scratch, output, input);
    }
}

} // namespace Fuzz
