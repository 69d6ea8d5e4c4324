#pragma once

// The private directory of a staged output, as StagedOutput lays it out,
// and the moves of an output pair between it and the output's folder.
//
// The directory holds:
//   staging   the program's mark: markText, the output's file name, "\n"
//   new/      the staged files, under the output's file names
//   publish   while a pair goes in place: recordText, then recordCompanion
//             when the companion moves, then recordMain, in the order they move
//   old/      while a pair goes in place: the old files, under their names

#include "Platform/DirectoryHandle.h"

#include <string>
#include <vector>

namespace ImportVelkDb::Staging {

// The entries of a private directory.
inline const std::string markName = "staging";   // the program's mark: markText and the output's name
inline const std::string recordName = "publish"; // the record of a publish under way
inline const std::string newName = "new";        // the staged files
inline const std::string oldName = "old";        // the old files while the new ones go in place
inline const std::string markText = "importVelkDb staging\n";
inline const std::string recordText = "publish\n";
inline const std::string recordCompanion = "companion\n";
inline const std::string recordMain = "main\n";

// Larger marks and records are none of the program's.
inline constexpr std::size_t entryLimit = 4096;

// One file of the output as publish moves it.
struct Move {
    std::string name;      // its name, in "new", "old" and the output's folder alike
    bool oldKept = false;  // the old file has a name in "old"
    bool oldMoved = false; // the old file no longer has its own name (kept by a move)
    bool placed = false;   // the new file has the output's name
};

Platform::EntryStatus::Kind kindOf(const Platform::DirectoryHandle& directory, const std::string& name) noexcept;
bool isRegular(const Platform::DirectoryHandle& directory, const std::string& name) noexcept;

// The record of a publish of these files, in the order they move.
std::string recordOf(const std::vector<std::string>& files, const std::string& mainName);

// Gives every output file in folder its old file from kept again, or none
// when it had none, and the new files their names in staged. False when a
// step fails; the moves then say what is where.
bool undo(std::vector<Move>& moves, const Platform::DirectoryHandle& folder, const Platform::DirectoryHandle& staged,
          const Platform::DirectoryHandle& kept) noexcept;

// Syncs the output's folder; a sync the host refuses because the folder
// cannot be read gives 0.
int syncFolder(const Platform::DirectoryHandle& folder) noexcept;

// Finishes the publish that the ended run owning the private directory
// own (named directoryName in folder, its lock held) recorded when every
// new file is there, else puts the old pair back; then removes the
// directory. False, with the directory as it was, when it is not the
// process's own or holds what the program did not make.
bool recover(const Platform::DirectoryHandle& folder, const Platform::DirectoryHandle& own,
             const std::string& directoryName, const std::string& mainName,
             const std::string& companionName) noexcept;

} // namespace ImportVelkDb::Staging
