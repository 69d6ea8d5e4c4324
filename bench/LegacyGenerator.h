#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

namespace Bench {

// Writes synthetic legacy databases for the conversion benchmark. Scale 1
// is about the size of a large legacy database; every count grows with the
// scale, except the request and response ids, which the file format keeps
// below 256. The content is invented and the same scale always gives the
// same bytes: a fixed seed and the project's own integer generator, no
// library distributions.
class LegacyGenerator {
public:
    // Lines written, by file name.
    using RowCounts = std::map<std::string, std::size_t>;

    LegacyGenerator() = delete;

    // Writes into directory (made when missing; existing files of the same
    // names are replaced) every file the converter's loaders read, for a
    // scale above 0 (fractions give a smaller database). The database holds
    // log items 0x1FFB, 0x1FEA and 0x1FF0 and requests and responses 75,
    // and reads clean: no legacy check refuses a line or a reference. Gives
    // the lines written by file. Throws std::runtime_error when a file
    // cannot be written.
    static RowCounts write(const std::filesystem::path& directory, double scale);

    // The largest scale whose files the legacy reader takes whole: above it
    // Struct.txt holds more than its limit of 8 MiB. scripts/make-legacy
    // states the same bound.
    static constexpr double maxScale = 14;

    // The entities that write gives a payload struct, by file: how many
    // rows of Diag.txt name a struct.
    static constexpr const char* entitiesWithStruct = "Diag.txt with struct";

    // Databases of one shape that a legacy file may hold, grown by size:
    // - categoryChain: size log categories, each the child of the next id,
    //   the last a root, and one log item in the deepest;
    // - wideStruct: one log item whose struct holds size plain fields;
    // - deepNesting: one log item whose struct nests size levels of structs
    //   of one fragment each, the innermost a plain field.
    enum class Shape { categoryChain, wideStruct, deepNesting };
    static constexpr const char* shapeNames[] = {"category chain", "wide struct", "deep nesting"};

    // Writes a database of shape into directory as write does: every file
    // the converter's loaders read (those the shape does not need empty),
    // each below the reader's size limit for a size up to 100,000. Throws
    // std::runtime_error for a size of 0 or a file that cannot be written.
    static RowCounts writeShape(const std::filesystem::path& directory, Shape shape, std::size_t size);
};

} // namespace Bench
