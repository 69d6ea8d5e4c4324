#pragma once

#include "Lang/Strings.h"
#include "Platform/FileHandle.h"

#include <string>

// A legacy file written anew without ever exposing a half-written one: the
// bytes go to a temporary file beside the target, which replaces the target
// only once all of them are written and on the device. Until then, and
// whenever a step fails, the old file stays as it was. Nothing here throws.
class LegacyFileReplacement {
public:
    // Creates the temporary file in the directory of path (narrow text, "\"
    // or "/" between segments), exclusively, with the mode a new file gets.
    // A path that names no host file, or a directory that refuses the file,
    // leaves the replacement closed.
    explicit LegacyFileReplacement(const char* path);
    ~LegacyFileReplacement(); // removes the temporary file unless committed

    LegacyFileReplacement(const LegacyFileReplacement&) = delete;
    LegacyFileReplacement& operator=(const LegacyFileReplacement&) = delete;

    // Whether the temporary file was created.
    bool isOpen() const { return m_file.isOpen(); }

    // Adds bytes to the file as they are. A failure is kept for commit.
    void write(const Lang::String& bytes);

    // Syncs and closes the temporary file and renames it over the target.
    // False, with the temporary file removed and the target untouched, when
    // the replacement is closed or any step failed.
    bool commit();

private:
    void discard();

    Platform::FileHandle m_file;  // the temporary file while it is written
    std::string m_target;         // host name of the file to replace
    std::string m_temporary;      // host name of the temporary file, "" once gone
    bool m_failed = false;        // a write failed
};
