#pragma once

#include "FilePublish/DatabaseFileRules.h"
#include "FilePublish/OutputNames.h"
#include "FilePublish/StagedOutput.h"
#include "Platform/DirectoryHandle.h"

#include <ostream>

namespace FilePublish {

// The checks of what may stand at the output's names, in two halves: what
// the name says, judged before anything is opened, and what the output's
// files are, judged inside the output's folder. OutputChecks runs them in
// a run's order.

// Whether names.typed, the output as the user gave it, can name the output
// database file, names.path being what it is read as. Refused, with one
// line to errors, when:
//   the path rules read typed as another name: checkTypedText's line;
//   typed is empty: "No output database file name was given";
//   typed ends in a separator, in "." or "..", or the path has no file name:
//     "Output database file names a directory: " and typed;
//   a "." or ".." of typed leads elsewhere than the rules take it:
//     checkDotSegments' line.
bool checkOutputName(const OutputNames& names, std::ostream& errors);

// Whether the output's files, looked at inside folder (the output's
// folder, open), may be replaced by a new pair. Refused, with one line to
// errors, when:
//   the output, or its companion, exists and is no regular file, a
//   symbolic link included: checkRegularEntry's line, for "Output database
//   file" with names.typed, or "Output database companion file" with
//   names.typedCompanion;
//   a name of the output is another database's companion
//     (otherPairsCompanion): its line;
//   the companion exists but is not the output's own: "Output database
//   companion file ", then "holds a database of its own: " (rules' probe
//   finds a database) or "cannot be read: ", the companion and " (the
//   output ", typed, " would replace it)"; or "is present without its
//   database: ", the companion, " (the output ", typed, then " does not
//   exist)", " cannot be read)" or " holds no database)".
// Nothing is written. seen gets what the output's names held when first
// looked at. Every file is probed inside folder, with no link followed and
// never waiting on a pipe.
bool checkOutputFiles(const OutputNames& names, const DatabaseFileRules& rules, const Platform::DirectoryHandle& folder,
                      std::ostream& errors, NamesSeen& seen);

} // namespace FilePublish
