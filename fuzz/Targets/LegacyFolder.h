#pragma once

// A legacy database folder as one input describes it, written into a
// directory of the process's own (ScratchDirectory). The layout:
//
//   byte 0       bit 0: the descriptions are loaded
//   bytes 1-4    little-endian; bit i set: file i of the files the loaders
//                read (loadedFiles) is the bundled sample's, under its own
//                name; the others are missing unless a part gives them
//   the rest     parts, separated by fileSeparator; each part is a header
//                of 4 bytes and the file's own bytes:
//                  byte 0  bits 0-6: which file, modulo loadedFiles; bit 7:
//                          the file begins with the sample's bytes
//                  byte 1  the name's case: its i-th letter is in the other
//                          case when bit (i mod 8) is set
//                  byte 2  r, for byte 3 'R'
//                  byte 3  'R': the bytes are written r + 1 times (cut at
//                          maxRepeated bytes); '=': once, then a line feed
//                          and zero bytes up to the readers' limit; 'L': up
//                          to one byte past it; any other value: once
//                A part shorter than its header gives nothing. A name given
//                twice takes the later part.
//
// So an input can leave out any subset of the files, name each in any case
// (one file under two spellings too) and reach the readers' limit of
// 8 MiB from a few bytes, which a random mutation seldom asks for. A file
// at the limit holds the part's rows and one line of zero bytes, which the
// readers refuse without parsing or quoting it: 8 MiB of rows would cost
// the readers seconds under the sanitizers, and a repeat count never makes
// more than maxRepeated bytes of them, so that every input stays cheap. The
// zero bytes are not written: the file is extended over them.

#include "Targets/ScratchDirectory.h"

#include "Legacy/LegacyFiles.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Fuzz {

// Between the parts of two files.
inline constexpr std::string_view fileSeparator{"\0\xFF\0\xFF", 4};

// The files a load reads; the others are never written.
inline constexpr std::array<LegacyFileIndex, 28> loadedFiles = {
    FieldFile, StructFile, DiagFile, EnumFile, EnumEntryFile, FormatSpecifierFile, FormatSpecifierExFile,
    DiagReqCategoryFile, DiagRspCategoryFile, DiagRequestFile, DiagResponseFile, SubsysReqCategoryFile,
    SubsysRspCategoryFile, SubsysRequestFile, SubsysResponseFile, EventCategoryFile, EventIdFile,
    LogCategoryFile, LogItemFile, MessageCategoryFile, MessageLevelFile, OtaCategoryFile, OtaTypeFile,
    NvCategoryFile, NvItemFile, DescriptionFile, DisplayCategoryFile, DisplayFile,
};

class LegacyFolder {
public:
    // The bytes of the first header: the flags and the sample mask.
    static constexpr std::size_t headerSize = 5;
    // The bytes of a part's header.
    static constexpr std::size_t partHeaderSize = 4;
    // The most bytes a repeat count writes.
    static constexpr std::size_t maxRepeated = 256 * 1024;

    // A new empty directory whose name starts with prefix; the bundled
    // sample's files are read once.
    explicit LegacyFolder(const std::string& prefix);

    LegacyFolder(const LegacyFolder&) = delete;
    LegacyFolder& operator=(const LegacyFolder&) = delete;

    // Makes the directory hold what input describes and nothing else;
    // only the files that differ from the last input's are written. False,
    // with the directory as it was, for an input shorter than headerSize.
    // What the folder keeps between inputs has a fixed size, so that an
    // input allocates no more than it frees (the fuzzer runs an input
    // again, looking for a leak, whenever it does).
    bool put(std::string_view input);

    // A file that a part gave: its name and its size in bytes.
    struct GivenFile {
        std::string name;
        std::size_t size;
    };

    // What the last input said.
    bool withDescriptions() const noexcept { return m_withDescriptions; }
    // The files the parts gave, in the order of the parts, once each.
    std::vector<GivenFile> givenFiles() const;

    // The directory the way the importer names it, with a trailing "\".
    std::string directory() const { return m_files.path().string() + "\\"; }
    const std::filesystem::path& path() const { return m_files.path(); }

    // The sample's bytes of loadedFiles[place].
    const std::string& sample(std::size_t place) const { return m_sample[place]; }

private:
    // A name a file can have: its place in loadedFiles and the spelling
    // flips that give it (only the flips of letters the name has), as
    // place * 256 + flips.
    using NameKey = std::uint16_t;
    static constexpr std::size_t nameKeys = loadedFiles.size() * 256;

    // What the directory holds under one name.
    struct Held {
        bool present = false;
        std::size_t size = 0;      // its size; past its bytes, zero bytes
        std::size_t digest = 0;    // std::hash of its bytes
    };

    static NameKey keyOf(std::size_t place, std::uint8_t flips);
    static std::string nameOf(NameKey key);

    ScratchDirectory m_files;                             // the input's files
    std::array<std::string, loadedFiles.size()> m_sample; // the bundled sample's files
    std::vector<Held> m_held;                             // by NameKey, nameKeys of them
    std::vector<NameKey> m_present;                       // the keys held, at most nameKeys
    std::vector<NameKey> m_given;                         // the keys the last input's parts gave
    bool m_withDescriptions = false;                      // the last input's flag
};

} // namespace Fuzz
