#pragma once

// Walks the entries of a directory whose names match a pattern ('*' any run
// of characters, '?' one character; case-sensitive, as host names are), and
// reads an entry's file information. Created on the heap by its owner and
// deleted through it.

#include "Lang/Strings.h"
#include "Platform/DirectoryListing.h"
#include "Platform/FileInformation.h"
#include "System/Path.h"

#include <string>

namespace System {

class DirectoryIteratorImpl {
public:
    // Starts the search for pattern in directory and moves to its first entry
    // other than "." and "..". A directory that names an existing file is
    // taken apart: the file's name is put before the pattern and its parent
    // becomes the directory (so an empty pattern finds exactly that file); an
    // existing directory with an empty pattern finds its own entry.
    // Both texts empty: no entry. Throws Lang::Exception with the directory's
    // narrow text + " is not a directory!" for a non-empty directory that is
    // not an existing directory. A search that finds nothing has no entry.
    DirectoryIteratorImpl(const Lang::StringUtf16& pattern, const Path& directory);
    ~DirectoryIteratorImpl();

    DirectoryIteratorImpl(const DirectoryIteratorImpl&) = delete;
    DirectoryIteratorImpl& operator=(const DirectoryIteratorImpl&) = delete;

    // Moves to the next entry other than "." and ".."; after the last one
    // there is no entry. Does nothing when there is no search.
    void next();

    // Whether there is a current entry.
    bool hasEntry() const { return !m_entryName.empty(); }

    // The directory listed joined with the current entry's name: the entry's
    // own path (the directory listed when there is no entry).
    Path getEntryPath() const;

    // The current entry's file information, fetched once per entry by opening
    // it for metadata only. Throws as Win32::IoHandle::open when the entry
    // cannot be opened, Win32::Exception when the host cannot tell.
    const Platform::FileInformation& getFileInfo();

private:
    // Takes the next name from the listing; none when the search has ended.
    void step();

    Path m_path;                        // the directory searched
    Lang::StringUtf16 m_pattern;        // the pattern; after construction the whole search text
    Path m_searchDirectory;             // the directory part of the search text, which is listed
    Platform::DirectoryListing m_listing; // the search; closed when none or ended
    std::string m_entryName;            // the current entry's host name; empty when none
    Platform::FileInformation m_fileInfo; // the current entry's information once fetched
    bool m_infoStale = true;            // m_fileInfo must be fetched again
};

} // namespace System
