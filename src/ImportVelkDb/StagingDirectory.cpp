/*
 * Moves an output pair between its folder and a private directory, and clears up what an ended run
 * left there. Publish state is read back from the disk: the record gives the roles that move, and
 * the names in "new", "old" and the folder show how far each move got. recover checks ownership,
 * entry names and the mark before it changes a directory that has entries, then finishes the
 * publish or rolls it back through undo. Cleanup takes "old", the record, "new", the mark and the
 * directory in that order, so an interrupted cleanup still leaves a state recover accepts.
 */
#include "ImportVelkDb/StagingDirectory.h"

#include <cerrno>

namespace ImportVelkDb::Staging {

// A closed handle or a failed status gives Other, not Missing, so callers that act on Missing do
// not take an unreadable entry for an absent one.
Platform::EntryStatus::Kind kindOf(const Platform::DirectoryHandle& directory, const std::string& name) noexcept
{
    Platform::EntryStatus status;
    if (!directory.isOpen() || directory.status(name, status) != 0)
        return Platform::EntryStatus::Other;
    return status.kind;
}

// False for a closed handle too, which lets recover ask about "new" or "old" without first testing
// that they were opened.
bool isRegular(const Platform::DirectoryHandle& directory, const std::string& name) noexcept
{
    return kindOf(directory, name) == Platform::EntryStatus::Regular;
}

namespace {

// Whether the new file name of a recorded publish has the output's name:
// it is staged no more, and the output's file is not the old one, which
// keeps a second name in "old" until the new one replaces it.
bool isPlaced(const Platform::DirectoryHandle& folder, const Platform::DirectoryHandle& staged,
              const Platform::DirectoryHandle& kept, const std::string& name) noexcept
{
    if (isRegular(staged, name) || !isRegular(folder, name))
        return false;
    Platform::EntryStatus target;
    Platform::EntryStatus old;
    // With no kept file to compare with, or when a status fails, the file in folder counts as the
    // new one. Only a file shown to be the same as the kept old one is refused.
    return folder.status(name, target) != 0 || !kept.isOpen() || kept.status(name, old) != 0 ||
           !old.isSameFile(target);
}

// Whether directory holds only regular files of the given names.
bool holdsOnly(const Platform::DirectoryHandle& directory, const std::vector<std::string>& allowed) noexcept
{
    std::vector<std::string> names;
    if (directory.names(names) != 0)
        return false;
    for (const std::string& name : names) {
        bool known = false;
        // An empty companion name stands for an output without companion and must not match an
        // entry.
        for (const std::string& one : allowed)
            known = known || (!one.empty() && name == one);
        if (!known || !isRegular(directory, name))
            return false;
    }
    return true;
}

} // namespace

// Writes roles, not file names: a companion and a main file give "publish\ncompanion\nmain\n". Any
// name other than mainName counts as the companion, and readRecord accepts the main file only as
// the last one.
std::string recordOf(const std::vector<std::string>& files, const std::string& mainName)
{
    std::string text = recordText;
    for (const std::string& file : files)
        text += file == mainName ? recordMain : recordCompanion;
    return text;
}

namespace {

// The files a record names, in the order they move; false when it is none
// of the program's.
bool readRecord(const std::string& text, const std::string& mainName, const std::string& companionName,
                std::vector<std::string>& files)
{
    files.clear();
    // The whole text has to match, so a record cut short while it was written, such as "publish\n"
    // alone, is refused.
    if (text == recordText + recordMain) {
        files = {mainName};
        return true;
    }
    if (!companionName.empty() && text == recordText + recordCompanion + recordMain) {
        files = {companionName, mainName};
        return true;
    }
    return false;
}

} // namespace

// Walks the moves backwards, so the file placed last is taken back first. A failure does not stop
// the walk; flags are cleared only after their rename succeeded, so they still describe the disk
// afterwards.
bool undo(std::vector<Move>& moves, const Platform::DirectoryHandle& folder, const Platform::DirectoryHandle& staged,
          const Platform::DirectoryHandle& kept) noexcept
{
    bool whole = true;
    for (auto move = moves.rbegin(); move != moves.rend(); ++move) {
        if (move->placed) {
            if (folder.rename(move->name, staged, move->name) != 0) {
                whole = false;
                // The new file still has the output's name here, and renaming the old one onto
                // that name would replace it.
                continue;
            }
            move->placed = false;
        }
        // An old file that still has its own name in folder needs no rename; its second name in
        // "old" stays for the caller to remove. recover leaves oldMoved false, so there the
        // Missing test decides.
        if (move->oldKept && (move->oldMoved || kindOf(folder, move->name) == Platform::EntryStatus::Missing)) {
            if (kept.rename(move->name, folder, move->name) != 0) {
                whole = false;
                continue;
            }
            move->oldKept = false;
            move->oldMoved = false;
        }
    }
    return whole;
}

int syncFolder(const Platform::DirectoryHandle& folder) noexcept
{
    // The names moved in stay, and the files they name were synced before
    // the move.
    const int error = folder.sync();
    return error == EACCES || error == EPERM ? 0 : error;
}

bool recover(const Platform::DirectoryHandle& folder, const Platform::DirectoryHandle& own,
             const std::string& directoryName, const std::string& mainName, const std::string& companionName) noexcept
{
    try {
        Platform::EntryStatus self;
        if (own.status(self) != 0 || self.kind != Platform::EntryStatus::Directory || !self.ownedByProcess)
            return false;
        std::vector<std::string> names;
        if (own.names(names) != 0)
            return false;
        // An empty directory is the state after the mark went but the directory itself did not, so
        // there is no mark left to check.
        if (names.empty())
            return folder.removeDirectory(directoryName) == 0;
        for (const std::string& name : names)
            if (name != markName && name != recordName && name != newName && name != oldName)
                return false;
        std::string text;
        // The mark names the main output, so the directory of another output is left alone.
        if (own.readFile(markName, entryLimit, text) != 0 || text != markText + mainName + "\n")
            return false;

        const std::vector<std::string> files{companionName, mainName};
        Platform::DirectoryHandle staged;
        Platform::DirectoryHandle kept;
        // Anything but Missing has to open as a directory and pass holdsOnly. When the entry is
        // missing the handle stays closed, and the tests below then find no files in it.
        if (kindOf(own, newName) != Platform::EntryStatus::Missing &&
            (staged.openInside(own, newName) != 0 || !holdsOnly(staged, files)))
            return false;
        if (kindOf(own, oldName) != Platform::EntryStatus::Missing &&
            (kept.openInside(own, oldName) != 0 || !holdsOnly(kept, files)))
            return false;

        if (kindOf(own, recordName) != Platform::EntryStatus::Missing) {
            std::vector<std::string> moved;
            if (own.readFile(recordName, entryLimit, text) != 0 ||
                !readRecord(text, mainName, companionName, moved))
                return false;
            // Each new file is still staged, or was moved in: the publish
            // is finished. Otherwise the old pair goes back.
            bool whole = true;
            // With the companion already moved in and the main file still staged, both pass and
            // the publish is finished. One new file found in neither place is enough to send the
            // pair back.
            for (const std::string& file : moved)
                whole = whole && (isRegular(staged, file) || isPlaced(folder, staged, kept, file));
            if (whole) {
                for (const std::string& file : moved)
                    if (isRegular(staged, file) && staged.rename(file, folder, file) != 0)
                        return false;
                // The old files are the only way back, so they go only after the new names are
                // synced.
                if (syncFolder(folder) != 0)
                    return false;
                for (const std::string& file : files)
                    if (isRegular(kept, file) && kept.removeFile(file) != 0)
                        return false;
            } else {
                std::vector<Move> moves;
                for (const std::string& file : moved) {
                    Move move{file};
                    move.placed = isPlaced(folder, staged, kept, file);
                    move.oldKept = isRegular(kept, file);
                    moves.push_back(move);
                }
                // The new files go back where undo puts them.
                if (!staged.isOpen() &&
                    (own.makeDirectory(newName, 0700) != 0 || staged.openInside(own, newName) != 0))
                    return false;
                if (!undo(moves, folder, staged, kept) || syncFolder(folder) != 0)
                    return false;
                // An old file that kept its own name has a second one here.
                for (const std::string& file : files) {
                    Platform::EntryStatus old;
                    // The link count keeps an old file whose only name is in "old" from being
                    // deleted.
                    if (isRegular(kept, file) && isRegular(folder, file) && kept.status(file, old) == 0 &&
                        old.links > 1 && kept.removeFile(file) != 0)
                        return false;
                }
            }
            if (kept.isOpen() && own.removeDirectory(oldName) != 0)
                return false;
            // The record outlasts "old" because kept files without a record make recover refuse
            // the directory.
            if (own.removeFile(recordName) != 0)
                return false;
        } else if (kept.isOpen()) {
            // Old files are kept only under a record: these are no run's.
            std::vector<std::string> left;
            if (kept.names(left) != 0 || !left.empty() || own.removeDirectory(oldName) != 0)
                return false;
        }
        // After a finished publish the files were moved out of "new"; after a rollback, or without
        // a record, the staged files are dropped here.
        if (staged.isOpen()) {
            for (const std::string& file : files)
                if (isRegular(staged, file) && staged.removeFile(file) != 0)
                    return false;
            if (own.removeDirectory(newName) != 0)
                return false;
        }
        // The mark goes last of the entries: while anything else is left, the next recover needs
        // it to accept the directory.
        return own.removeFile(markName) == 0 && folder.removeDirectory(directoryName) == 0;
    } catch (...) {
        // An exception leaving a noexcept function would end the process, so it is reported as a
        // failed step.
        return false;
    }
}

} // namespace ImportVelkDb::Staging
