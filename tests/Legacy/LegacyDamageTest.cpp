/*
 * Loads a sample database again and again with one file damaged in each round, and checks the
 * messages the loader leaves behind. Damage makes the bad bytes and names the way it chose; the
 * test writes them among the untouched files, loads the directory into a fresh model and then
 * reads the bad file once more line by line. Both draw from one generator with a fixed seed, so an
 * added or moved draw changes what later rounds test.
 */
#include "Legacy/cDB2TextFile.h"
#include "Legacy/cTempDB.h"

#include "Legacy/LegacyDirectory.h"
#include "Legacy/RecordingLog.h"
#include "Legacy/SampleDatabase.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Testing::LegacyDirectory;
using Testing::LegacyForm;

// Damages the bytes of one file in one of the ways files go bad.
class Damage {
public:
    explicit Damage(std::mt19937& random) : m_random(random) {}

    // The result can equal the input: for 10 bytes the cut keeps 0 to 10 of them, and 10 is the
    // whole file.
    std::string apply(const std::string& bytes, std::string& how)
    {
        switch (below(6)) {
        case 0:
            how = "random bytes";
            return randomBytes(below(3000));
        case 1:
            how = "cut";
            return bytes.substr(0, below(bytes.size() + 1));
        case 2:
            how = "flipped bits";
            return flipped(bytes);
        case 3:
            how = "stray separators";
            return withStrays(bytes);
        case 4:
            how = "UTF-16 with its mark, cut";
            return cutUtf16(bytes, LegacyForm::utf16LittleMarked);
        default:
            how = "UTF-16 without a mark, cut";
            return cutUtf16(bytes, LegacyForm::utf16Little);
        }
    }

private:
    // A bound of 0 gives 0, as a remainder by zero is undefined, and takes no number from the
    // generator.
    std::size_t below(std::size_t bound) { return bound == 0 ? 0 : m_random() % bound; }

    std::string randomBytes(std::size_t size)
    {
        std::string bytes(size, '\0');
        for (char& c : bytes)
            c = static_cast<char>(m_random() & 0xFF);
        return bytes;
    }

    std::string flipped(std::string bytes)
    {
        // In an empty string index 0 is the terminator, which must not be changed.
        if (bytes.empty())
            return bytes;
        // Makes 1 to 24 flips; two on the same bit cancel out.
        for (std::size_t n = 1 + below(24); n > 0; --n)
            bytes[below(bytes.size())] ^= static_cast<char>(1u << below(8));
        return bytes;
    }

    std::string withStrays(std::string bytes)
    {
        static const char strays[] = {'^', '"', ',', '\n', '\r'};
        for (std::size_t n = 1 + below(16); n > 0; --n)
            bytes.insert(below(bytes.size() + 1), 1, strays[below(std::size(strays))]);
        return bytes;
    }

    std::string cutUtf16(const std::string& bytes, LegacyForm form)
    {
        // The cut counts bytes, not units, so it can leave half a unit or half a mark at the end.
        const std::string units = LegacyDirectory::bytesOf(Testing::linesOf(bytes), form);
        return units.substr(0, below(units.size() + 1));
    }

    std::mt19937& m_random; // the one source of every choice
};

TEST(LegacyDamageTest, DamagedFilesLoadWithTheirMessagesAndNeverBreakTheModel)
{
    const auto files = Testing::sampleFiles();
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files)
        names.push_back(name);
    std::mt19937 random(20261216);
    Damage damage(random);
    constexpr int rounds = 240;
    std::size_t reported = 0;
    for (int round = 0; round < rounds; ++round) {
        const std::string& victim = names[random() % names.size()];
        std::string how;
        const std::string damaged = damage.apply(files.at(victim), how);
        LegacyDirectory dir;
        for (const auto& [name, bytes] : files)
            dir.write(name, name == victim ? damaged : bytes);
        SCOPED_TRACE("round " + std::to_string(round) + ": " + victim + ", " + how);

        Testing::RecordingLog log;
        cTempDB db;
        db.m_pLog = &log;
        // Even rounds pass true and odd ones false, so both settings meet damaged files.
        db.load(dir.legacyPath().c_str(), round % 2 == 0);
        reported += log.messages().size();
        for (const auto& [level, text] : log.messages()) {
            EXPECT_TRUE(level == 1 || level == 2) << text;
            EXPECT_EQ(text.rfind("DB [", 0), 0u) << text;
        }

        cDB2TextFile file(dir.legacyFile(victim).c_str());
        Lang::String line;
        while (file.readLine(line))
            EXPECT_EQ(line.find('\n'), Lang::String::npos);
    }
    EXPECT_GT(reported, 0u); // the damage reached the readers
}

} // namespace
