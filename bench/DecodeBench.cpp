// Measures how a monitor decodes the payloads of a converted database: every
// field read through the record view, every value printed, every formula
// evaluated (PayloadDecoder). Two workloads:
// - typical: the payload of log item 0x1A2B, decoded again and again;
// - mix: one payload of every payload type of the database in turn.
// Each payload holds its type's own number of bytes (64 when the data decide
// it) of a fixed random sequence.
//
//   decode_bench <database> [rounds] [--instructions <file>]
//
// prints the nanoseconds of one decode of each workload and, given a file of
// instruction counts (lines "<workload> <instructions per decode>"), those
// counts per decode and per frame graded against the goals; missing counts
// print as n/a. --count decodes rounds of one workload (a round of the mix
// is one payload of every type) and nothing else, for an instruction
// counter to count; --types prints the payload types a round of the mix
// decodes:
//
//   decode_bench <database> --count <workload> <rounds>
//   decode_bench <database> --types

#include "PayloadDecoder.h"

#include "Db/Schema/Type.h"
#include "Db/View/ContextFrame.h"
#include "Diag/Db/Database.h"
#include "Lang/Exception.h"
#include "Rc/Heap.h"
#include "System/HostPath.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t typicalLogItem = 0x1A2B;
constexpr std::uint32_t payloadPattern = 3;

// Goals: instructions per decode of the typical payload and per frame of
// it, and per payload of the mix.
constexpr double typicalGoal = 10000;
constexpr double frameGoal = 1250;
constexpr double mixGoal = 100000;

struct Payload {
    Bench::PayloadType type;
    Bit::Buffer bytes;
};

struct Workloads {
    Rc::Pointer<Diag::Db::Database> database;
    Payload typical;
    std::vector<Payload> mix;
};

Workloads load(const char* file)
{
    Workloads loads;
    loads.database = Rc::Heap<Diag::Db::Database>::create();
    std::uint32_t mode = 3;
    std::uint32_t access = 1;
    std::uint32_t share = 0;
    loads.database->open(System::systemPath(file), mode, access, share);
    const auto payloadOf = [](const Bench::PayloadType& type) {
        return Payload{type, Bench::PayloadDecoder::payload(payloadPattern,
                                                           Bench::PayloadDecoder::payloadBytes(*type.type))};
    };
    const Bench::PayloadType typical = Bench::PayloadDecoder::logItemType(*loads.database, typicalLogItem);
    if (!typical.type)
        throw std::runtime_error("log item 0x1A2B has no payload type");
    loads.typical = payloadOf(typical);
    for (const Bench::PayloadType& type : Bench::PayloadDecoder::payloadTypes(*loads.database))
        loads.mix.push_back(payloadOf(type));
    if (loads.mix.empty())
        throw std::runtime_error("the database has no payload type");
    return loads;
}

// Decodes rounds of the workload; gives the payloads and frames decoded.
struct Run {
    std::uint64_t payloads = 0;
    std::uint64_t frames = 0;
    std::uint64_t digest = 0;
};

Run run(const Workloads& loads, const std::string& workload, std::uint64_t rounds)
{
    Bench::PayloadDecoder decoder(false);
    Run done;
    if (workload == "typical") {
        for (std::uint64_t i = 0; i < rounds; ++i)
            decoder.decode(loads.typical.type.type, loads.typical.bytes);
        done.payloads = rounds;
    } else {
        for (std::uint64_t i = 0; i < rounds; ++i)
            for (const Payload& payload : loads.mix)
                decoder.decode(payload.type.type, payload.bytes);
        done.payloads = rounds * loads.mix.size();
    }
    done.frames = decoder.frames();
    done.digest = decoder.digest();
    return done;
}

std::map<std::string, double> readCounts(const char* file)
{
    std::map<std::string, double> counts;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string workload;
        double count = 0;
        if (fields >> workload >> count)
            counts[workload] = count;
    }
    return counts;
}

std::string number(double value)
{
    if (value < 0)
        return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    // Appended rather than inserted: g++ 12 at -O3 takes an insert here for
    // an overlapping copy.
    const std::string digits = text;
    std::string grouped;
    for (std::size_t at = 0; at < digits.size(); ++at) {
        if (at != 0 && (digits.size() - at) % 3 == 0)
            grouped += ',';
        grouped += digits[at];
    }
    return grouped;
}

int report(const Workloads& loads, std::uint64_t rounds, const char* countsFile)
{
    const std::map<std::string, double> counts = countsFile ? readCounts(countsFile) : std::map<std::string, double>();
    std::printf("payload types: %zu; typical: %s (type %d)\n", loads.mix.size(), loads.typical.type.entity.c_str(),
                loads.typical.type.typeId);
    std::printf("| workload | payloads | frames / payload | ns / payload | payloads / s | instructions / payload | "
                "instructions / frame | goal |\n|---|---|---|---|---|---|---|---|\n");
    bool met = true;
    bool counted = true;
    for (const char* name : {"typical", "mix"}) {
        const std::string workload = name;
        const std::uint64_t decodes = workload == "typical" ? rounds * loads.mix.size() : rounds;
        run(loads, workload, decodes / 10 + 1);
        const auto start = std::chrono::steady_clock::now();
        const Run done = run(loads, workload, decodes);
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        const double perPayload = ns / static_cast<double>(done.payloads);
        const double frames = static_cast<double>(done.frames) / static_cast<double>(done.payloads);
        const auto found = counts.find(workload);
        const double instructions = found != counts.end() ? found->second : -1;
        std::string goal;
        if (instructions < 0) {
            counted = false;
            goal = "n/a";
        } else if (workload == "typical") {
            const bool ok = instructions <= typicalGoal && instructions / frames <= frameGoal;
            met = met && ok;
            goal = std::string(ok ? "met" : "missed") + " (10,000; 1,250 a frame)";
        } else {
            const bool ok = instructions <= mixGoal;
            met = met && ok;
            goal = std::string(ok ? "met" : "missed") + " (100,000)";
        }
        std::printf("| %s | %llu | %.1f | %.0f | %s | %s | %s | %s |\n", workload.c_str(),
                    static_cast<unsigned long long>(done.payloads), frames, perPayload,
                    number(1e9 / perPayload).c_str(), number(instructions).c_str(),
                    number(instructions < 0 ? -1 : instructions / frames).c_str(), goal.c_str());
    }
    if (counted)
        std::printf("goals: %s\n", met ? "all met" : "missed (reported, not failed)");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (argc < 2) {
            std::fprintf(stderr, "usage: decode_bench <database> [rounds] [--instructions <file>]\n"
                                 "       decode_bench <database> --count typical|mix <rounds>\n"
                                 "       decode_bench <database> --types\n");
            return 2;
        }
        const Workloads loads = load(argv[1]);
        if (argc == 3 && std::strcmp(argv[2], "--types") == 0) {
            std::printf("%zu\n", loads.mix.size());
            return 0;
        }
        if (argc == 5 && std::strcmp(argv[2], "--count") == 0) {
            const Run done = run(loads, argv[3], std::strtoull(argv[4], nullptr, 10));
            // The digest keeps the decodes from being left out.
            std::printf("%llu payloads, %llu frames, digest %016llx\n", static_cast<unsigned long long>(done.payloads),
                        static_cast<unsigned long long>(done.frames), static_cast<unsigned long long>(done.digest));
            return 0;
        }
        std::uint64_t rounds = 200;
        const char* countsFile = nullptr;
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--instructions") == 0 && i + 1 < argc)
                countsFile = argv[++i];
            else
                rounds = std::strtoull(argv[i], nullptr, 10);
        }
        return report(loads, rounds == 0 ? 1 : rounds, countsFile);
    } catch (const Lang::Exception& e) {
        std::fprintf(stderr, "decode_bench: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "decode_bench: %s\n", e.what());
    }
    return 1;
}
