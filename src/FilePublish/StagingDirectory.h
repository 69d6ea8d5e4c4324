#pragma once

// The private directory in which a file pair is staged beside the output it
// replaces, and the record of a publish under way. PublishProtocol.h states
// the steps that go through them.
//
// The directory, mode 0700, is named directoryName(user, the output's file
// name) and holds:
//   staging       the mark: markText, the output's file name, "\n"
//   new/          the staged files, under the output pair's file names
//   publish       while a pair goes in place: the record (PublishRecord)
//   old/          while a pair goes in place: second names of the old files
//   aside/        while a pair goes in place on a host that cannot swap two
//                 names: the old files, moved off the output's names, which
//                 keep their second names in old/ until the publish is done
//   staging.part, publish.part
//                 the mark or the record while it is written; it has its
//                 name only once whole and synced
//
// The directory's flock is the output's lock for the running user.

#include "Platform/DirectoryHandle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace FilePublish {

// The start of every private directory's name.
inline constexpr const char* stagingPrefix = ".ivdb-";

inline const std::string markName = "staging";
inline const std::string markPartName = "staging.part";
inline const std::string recordName = "publish";
inline const std::string recordPartName = "publish.part";
inline const std::string newName = "new";
inline const std::string oldName = "old";
inline const std::string asideName = "aside";
inline const std::string markText = "importVelkDb staging\n";

// Larger marks and records are none of the program's.
inline constexpr std::size_t entryLimit = 4096;

// The private directory's name for the output of that host file name,
// staged by the user of that id: stagingPrefix, the id, "-" and the file
// name, so that two outputs never share one and no other user's run
// chooses it. A name that would pass the host's 255 bytes keeps its first
// bytes and ends with "-" and sixteen hexadecimal digits of a hash of the
// whole name; the mark tells two such names apart.
std::string directoryName(unsigned user, const std::string& outputFileName);

// The mark of the output of that file name.
std::string markOf(const std::string& outputFileName);

// The identity of one file: device and inode tell it from every other
// file, its length and the time its bytes were last written from a later
// version written in place (a restore of a backup of the same length).
struct FileIdentity {
    bool present = false;    // false: no file (the name was free)
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    bool timed = false;      // false: a record of an earlier version, without the time
    std::int64_t modifiedSeconds = 0;
    std::uint32_t modifiedNanoseconds = 0;

    static FileIdentity of(const Platform::EntryStatus& status) noexcept;
    // Whether status is this file (a regular file of this identity), or a
    // free name for an identity that is no file.
    bool matches(const Platform::EntryStatus& status) const noexcept;
};

// One file of a publish: its name in "new", "old" and the output's folder
// alike, the staged file that goes in and the file it replaces.
struct RecordedFile {
    std::string name;
    FileIdentity newFile;
    FileIdentity oldFile;
};

// The record of a publish of files, in the order they move:
//   "publish 3\n", then one line per file:
//   role ("companion" or "main"), " new ", the identity, " old ", the
//   identity or "none", "\n"
// in decimal, an identity being device, " ", inode, " ", size, " ", and the
// seconds and nanoseconds of its last write. Names come from the mark, so
// that no name needs quoting. A record "publish 2", whose identities end
// with the size, is read too: an ended run of an earlier version is
// finished as it would have finished it.
std::string recordOf(const std::vector<RecordedFile>& files, const std::string& mainName);

// The files of a record for the pair mainName and companionName (empty:
// none); false when the text is no record of this program for that pair.
bool readRecord(const std::string& text, const std::string& mainName, const std::string& companionName,
                std::vector<RecordedFile>& files);

} // namespace FilePublish
