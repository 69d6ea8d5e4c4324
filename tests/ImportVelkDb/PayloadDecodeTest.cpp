// Every payload type of the converted sample read as a monitor reads it
// (bench/PayloadDecoder), over payloads of several byte patterns and
// lengths: every name, offset, length, count, value text and exception the
// record view gives is held to a recorded reference, a digest of each
// case's transcript. IVDB_RECORD_PAYLOAD_REFERENCE=1 writes the reference
// anew from the code as it is; IVDB_PAYLOAD_TRANSCRIPTS=<folder> writes each
// case's transcript there.

#include "ConversionFixture.h"
#include "PayloadDecoder.h"
#include "Support/ScratchDirectory.h"

#include "Db/Schema/Type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Testing::ScratchDirectory;

// One case: a payload type, a byte pattern and a length.
struct Case {
    std::int32_t typeId;
    std::uint32_t pattern;
    std::uint32_t bytes;

    std::string key() const
    {
        return std::to_string(typeId) + " " + std::to_string(pattern) + " " + std::to_string(bytes);
    }
};

// What a case read: "frames values digest".
std::string readOf(const Bench::PayloadDecoder& decoder)
{
    char digest[20];
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(decoder.digest()));
    return std::to_string(decoder.frames()) + " " + std::to_string(decoder.values()) + " " + digest;
}

// Patterns: zeros, ones, the byte's index and two random sequences.
constexpr std::uint32_t patterns[] = {0, 1, 2, 3, 11};

// Lengths around the type's own: none, one byte, half, all, a few more.
std::vector<std::uint32_t> lengthsOf(std::uint32_t own)
{
    std::vector<std::uint32_t> lengths{0, 1, own / 2, own, own + 5};
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    return lengths;
}

std::map<std::string, std::string> readReference(const std::string& file)
{
    std::map<std::string, std::string> reference;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // "typeId pattern bytes: frames values digest"
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos)
            reference[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return reference;
}

TEST(PayloadDecode, EveryPayloadTypeOfTheSampleReadsAsRecorded)
{
    const Testing::SampleCopy sample;
    const ScratchDirectory target;
    const Testing::Conversion conversion = Testing::convert(sample.path(), target.path() / "sample.db");
    ASSERT_EQ(conversion.result, 0);
    const Rc::Pointer<Diag::Db::Database> database = Testing::reopen(target.path() / "sample.db");

    const std::vector<Bench::PayloadType> types = Bench::PayloadDecoder::payloadTypes(*database);
    ASSERT_EQ(types.size(), 13u);
    const bool record = std::getenv("IVDB_RECORD_PAYLOAD_REFERENCE") != nullptr;
    const char* const transcripts = std::getenv("IVDB_PAYLOAD_TRANSCRIPTS");
    const std::map<std::string, std::string> reference = readReference(IVDB_PAYLOAD_REFERENCE);
    if (!record) {
        ASSERT_FALSE(reference.empty()) << IVDB_PAYLOAD_REFERENCE;
    }

    std::ostringstream written;
    written << "# typeId pattern bytes: frames values digest (PayloadDecodeTest)\n";
    std::size_t cases = 0;
    bool shown = false;
    for (const Bench::PayloadType& type : types) {
        SCOPED_TRACE(type.entity);
        for (const std::uint32_t bytes : lengthsOf(Bench::PayloadDecoder::payloadBytes(*type.type))) {
            for (const std::uint32_t pattern : patterns) {
                const Case one{type.typeId, pattern, bytes};
                Bench::PayloadDecoder decoder(true);
                decoder.decode(type.type, Bench::PayloadDecoder::payload(pattern, bytes));
                // Twice over the same record view's type: what the first
                // decode kept changes nothing the second one reads.
                decoder.decode(type.type, Bench::PayloadDecoder::payload(pattern, bytes));
                const std::string read = readOf(decoder);
                written << one.key() << ": " << read << "\n";
                if (transcripts != nullptr)
                    std::ofstream(std::string(transcripts) + "/" + std::to_string(cases) + ".txt")
                        << one.key() << "\n" << decoder.text() << "\n";
                ++cases;
                if (record)
                    continue;
                const auto found = reference.find(one.key());
                if (found == reference.end()) {
                    ADD_FAILURE() << one.key() << " is not in the reference";
                } else if (found->second != read) {
                    ADD_FAILURE() << one.key() << ": read " << read << ", recorded " << found->second;
                    if (!shown)
                        std::printf("%s\n", decoder.text().c_str());
                    shown = true;
                }
            }
        }
    }
    if (record) {
        std::ofstream(IVDB_PAYLOAD_REFERENCE) << written.str();
    } else {
        EXPECT_EQ(reference.size(), cases);
    }
}

// The transcript holds what the record view gives, so that a digest stands
// for it: the typical payload's fields by name, with offsets, lengths,
// counts and values.
TEST(PayloadDecode, TheTranscriptShowsEveryFrameAndValue)
{
    const Testing::SampleCopy sample;
    const ScratchDirectory target;
    ASSERT_EQ(Testing::convert(sample.path(), target.path() / "sample.db").result, 0);
    const Rc::Pointer<Diag::Db::Database> database = Testing::reopen(target.path() / "sample.db");

    const Bench::PayloadType typical = Bench::PayloadDecoder::logItemType(*database, 0x1A2B);
    ASSERT_TRUE(typical.type);
    Bench::PayloadDecoder decoder(true);
    decoder.decode(typical.type, Bench::PayloadDecoder::payload(2, Bench::PayloadDecoder::payloadBytes(*typical.type)));
    // Bytes 0, 1, 2, ...: the flags 0x0203 leave min(flags, 4) links.
    EXPECT_EQ(decoder.text(), "  Radio Signal Report @0 +160 #1\n"
                              "    Signal Strength @0 +16 #1 k2\n"
                              "      = 1\n"
                              "    Radio Flags @16 +16 #1 k6\n"
                              "      = 515\n"
                              "    Link Id @32 +128 #4\n"
                              "      Link Id[0] @32 +32 #1 k7\n"
                              "        = 67438087\n"
                              "      Link Id[1] @64 +32 #1 k7\n"
                              "        = 134810123\n"
                              "      Link Id[2] @96 +32 #1 k7\n"
                              "        = 202182159\n"
                              "      Link Id[3] @128 +32 #1 k7\n"
                              "        = 269554195\n"
                              "      elements: 4");
    EXPECT_EQ(decoder.frames(), 8u);
    EXPECT_EQ(decoder.values(), 6u);
}

} // namespace
