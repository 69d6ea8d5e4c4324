#pragma once

#include "FilePublish/DatabaseFileRules.h"
#include "FilePublish/OutputNames.h"
#include "FilePublish/StagedOutput.h"
#include "Platform/DirectoryHandle.h"

#include <string>
#include <vector>

namespace FilePublish {

// What else than the output the output's names belong to. Each gives the
// refusal's one line (UTF-8, no line end), or the empty text when none
// applies; the names are shown as typed, the folder part of the output's
// text before each file name.

// A name of the output that is the companion of another database beside
// it (rules tell databases and companions): that database would lose its
// indexes. A name that holds a database of its own is the output's or is
// refused by checkOutputFiles; a companion beside an output that holds a
// database is the output's own.
//   "Output database file is another database's companion: " and the
//   output, " (the companion of ", that database, ")";
//   "Output database companion file is another database's companion: ",
//   the companion, " (the companion of ", that database, "; the output ",
//   the output, " would replace it)".
// The folder (the output's, open) is listed inside itself, following no
// link; one that cannot be listed is taken as it is.
std::string otherPairsCompanion(const OutputNames& names, const DatabaseFileRules& rules,
                                const Platform::DirectoryHandle& folder);

// A run of the running user on another output of the folder whose pair
// shares a name with the output's (staged, the run's own staging), live:
//   "Another run is writing the output \"", that output, "\", which shares
//   \"", the name, "\" with the output \"", the output, "\"."
// or ended in the middle of its publish, which the output's would spoil:
//   "The output \"", the output, "\" shares \"", the name, "\" with the
//   output \"", that output, "\", whose publish a run which ended left
//   unfinished; a run on \"", that output, "\" finishes or undoes it."
// Asked once the run holds its own staging, so that of two runs that
// begin together at least the later one sees the other.
std::string otherRunsPair(const OutputNames& names, const DatabaseFileRules& rules, const StagedOutput& staged);

// A file the run reads as its input.
struct InputFile {
    std::string hostName; // as the reader opens it, links followed
    std::string shown;    // as the refusal names it
};

// An input that is a file the staging holds as the output or its
// companion, told by device and inode, whatever its name:
//   "Output database file is a file of the legacy database: " (or
//   "Output database companion file ..."), the output or the companion,
//   " (the run reads it as ", the input's shown name, ")".
// An input that cannot be opened is passed over; a pipe is not waited on.
std::string outputReadAsInput(const OutputNames& names, const StagedOutput& staged,
                              const std::vector<InputFile>& inputs);

} // namespace FilePublish
