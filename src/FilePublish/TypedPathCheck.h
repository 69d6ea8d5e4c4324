#pragma once

#include "System/Path.h"

#include <ostream>
#include <string>

namespace FilePublish {

// A path option as its refusals name it.
struct TypedPathRole {
    const char* subject; // "Output database", "Legacy database"
    const char* folder;  // what a "." or ".." must lead to: "folder", "directory"
    bool namesFolder;    // the path names that folder itself, not a file in it
    bool namesMissing;   // a folder not found is told by the first name on the way that is none
};

inline constexpr TypedPathRole outputPathRole{"Output database", "folder", false, true};
inline constexpr TypedPathRole legacyPathRole{"Legacy database", "directory", true, false};

// Whether path, which the path rules read from typed (the option's value,
// UTF-8; the empty path when they cannot read it), is the name the host
// reads in typed. Refused, with one line to errors, when the rules cannot
// read typed (a character they refuse, as ":" or "*", which the line names)
// or read it otherwise: blanks or quotes at either end, a backslash, a drive
// or network root, or any other rewrite than the "." and ".." that
// checkDotSegments judges: role.subject, " path \"", typed, "\" is not
// taken as typed: " and what the program would read, and why this host
// reads otherwise. Nothing is opened.
bool checkTypedText(const System::Path& path, const std::string& typed, const TypedPathRole& role,
                    std::ostream& errors);

// Whether the "." and ".." segments of typed lead where the path rules take
// them, typed having passed checkTypedText. Refused, with one line to
// errors, when the folder they lead to (the one the path names, or the one
// its file lies in) as the host reads typed does not exist: role.subject,
// " ", role.folder, " not found: " and typed (where role.namesMissing,
// 'The output "<typed>" cannot be created: its folder "<folder>" does not
// exist' or '... is not a folder', folder being the first part of typed, up
// to a "/", that is no folder); or is another than the
// path's own (a ".." after a link): role.subject, " path leaves a linked
// folder by \"..\": " and typed. Nothing is opened. True for a typed text
// without such segments.
bool checkDotSegments(const System::Path& path, const std::string& typed, const TypedPathRole& role,
                      std::ostream& errors);

} // namespace FilePublish
