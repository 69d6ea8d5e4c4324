#pragma once

// The converter's run: read the command line, convert everything or the
// selected items, and tell what was done in a run text that the console
// shows line by line as it is written, in order with whatever the
// conversion writes directly.

#include "ImportVelkDb/CommandLine.h"
#include "ImportVelkDb/IImporter.h"
#include "ImportVelkDb/OutputFile.h"
#include "System/Path.h"
#include "Xtl/BasicOstream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace ImportVelkDb {

// Makes the importer of one run, holding no diagnostic database yet.
using ImporterFactory = std::function<std::unique_ptr<IImporter>()>;

// One run over argc and argv, written into runText. Exactly four arguments
// after the program name, else the usage line and 1. The importer is made
// only once the arguments are accepted. A path option that is absent takes
// its default; a "-velb" of "." (or "./") names the working directory, shown
// and read as an absolute path; an empty "-velb" names none and is refused
// ("No legacy database directory was given"). A "-velb" that the path rules read as
// another name than the host does, or whose "." or ".." lead elsewhere
// (FilePublish::checkTypedText, checkDotSegments), and an output that its
// checks refuse (FilePublish::OutputChecks::check, run once: its name, what
// an ended run of the user left for it, finished or undone and told at once
// by warnOfRecovery, its files and its place), fail the run before
// anything is read or made. With any identifier given, the identifiers of "-log", "-event",
// "-req", "-rsp", "-sreq" and "-srsp" are imported in that order (a run in
// which every identifier is invalid for its kind fails); otherwise
// everything is converted. An importer holding a database is finished, and
// the text ends "Done." (0) or "Failed." (1): failed when an item, the
// conversion or the finishing pass failed. Only a run that ends "Done."
// replaces the output. Any exception once the argument
// count is accepted is reported to standard error, as UTF-8, and ends the
// run "Failed." with 1; a failure of the host's (Lang::ErrnoException,
// Win32::Exception) once the output is known begins 'Failed to write the
// output "<output>": ' unless it names the output, quoted, already.
// While the run works, an interrupt that ends it leaves the line
// '\nInterrupted: the output "<output>" was left as it was.\n' (before the
// output is known, without the quoted name; after a recovery, the pair the
// output now holds instead; InterruptNotice, when installed).
int runImport(CommandLine& options, Xtl::BasicOstream<char>& runText, int argc, const char* const* argv,
              const ImporterFactory& makeImporter);

// Imports the identifiers of one option as items of the entity kind, in
// order, telling each in runText. Requests and responses whose low 8 bits
// are 156 or more, and events whose low 16 bits are no known event, are
// told as invalid and skipped. Appends the item text ("LogId = 0x1A2B") of
// each item imported to imported. Gives 1 when any import failed, else 0.
int importSelectedIds(IImporter& importer, std::int32_t optionIndex, const std::vector<std::uint32_t>& identifiers,
                      std::uint32_t entityKind, const System::Path& legacyDirectory, const OutputFile& outputFile,
                      Xtl::BasicOstream<char>& runText, std::vector<Lang::String>& imported);

// The program: runImport into a run text whose every line goes to console
// as UTF-8 when it is written (ConsoleLineBuffer). Gives runImport's result.
int runProgram(int argc, const char* const* argv, const ImporterFactory& makeImporter, std::ostream& console);

} // namespace ImportVelkDb
