#pragma once

#include "ImportVelkDb/OutputFile.h"
#include "Platform/DirectoryHandle.h"

#include <ostream>
#include <string>

namespace ImportVelkDb {

// Whether output can be the output database file before anything is staged
// or converted; typed is output.typed(), the output as the user gave it,
// and its path the path it is read as. Refused, with one line to errors,
// when:
//   the path rules read typed as another name: checkTypedText's line;
//   typed is empty: "No output database file name was given";
//   typed ends in a separator, in "." or "..", or the path has no file name:
//     "Output database file names a directory: " and typed;
//   a "." or ".." of typed leads elsewhere than the rules take it:
//     checkDotSegments' line;
//   output, or its companion (Db::Database::companionPath), exists and is
//   no regular file, a symbolic link included: checkRegularFile's line, for
//   "Output database file" with typed, or "Output database companion file"
//   with output.typedCompanion();
//   a name of the output is another database's companion
//     (otherPairsCompanion): its line;
//   the companion exists but is not output's own: "Output database
//   companion file ", then "holds a database of its own: " (its first page
//   is a database's header) or "cannot be read: ", the companion and
//   " (the output ", typed, " would replace it)"; or "is present without
//   its database: ", the companion, " (the output ", typed, then " does not
//   exist)", " cannot be read)" or " holds no database)".
// Nothing is written. Returns true when none applies. The output and its
// companion are probed inside their folder, opened with no link followed
// and never waiting on a pipe.
bool checkOutputFile(const OutputFile& output, std::ostream& errors);

// The two halves of checkOutputFile, for a run that clears what an ended
// run left in between: what the name says (the refusals up to the dot
// segments), and what the output's files are (the rest).
// checkOutputFiles looks inside held when given (the folder the staging
// holds), else inside the folder it opens by the output's path.
bool checkOutputName(const OutputFile& output, std::ostream& errors);
bool checkOutputFiles(const OutputFile& output, std::ostream& errors,
                      const Platform::DirectoryHandle* held = nullptr);

} // namespace ImportVelkDb
