#pragma once

#include "FilePublish/OutputNames.h"
#include "Platform/DirectoryHandle.h"

#include <ostream>

namespace FilePublish {

// Whether the run may put a new output in place of names' output once it
// is converted, asked before anything is staged or converted, inside
// folder: the output's folder, or a closed handle where opening it failed
// with openError. Refused, with one line to errors, as UTF-8, when:
//   the output's folder does not exist: 'The output "<output>" cannot be
//   created: its folder "<folder>" does not exist' (a name on its way that is
//   no folder: '... is not a folder');
//   the output's folder, or one on its way, cannot be looked into: 'The
//   output "<output>" cannot be written: its folder "<folder>" cannot be
//   looked into: ' and the host's cause;
//   the output's folder cannot be written: 'The output "<output>" cannot be
//   replaced: its folder "<folder>" cannot be written: ' and the host's cause
//   ("cannot be created" for an output that does not exist yet, here and
//   below);
//   the folder is sticky and the output or its companion is another
//   user's: '... cannot be replaced: its folder "<folder>" is sticky and
//   "<entry>" belongs to another user';
//   another run of this program by the same user writes the output:
//   'Another run is writing the output "<output>".';
//   another process holds a lock (flock or record lock) of the output or its
//   companion: 'The output "<output>" is in use: another process holds a
//   lock on "<output or companion>".', as the staging says it.
// The output, its companion and its folder are named as typed. Another
// user's entry at the staging directory's name is refused by the staging,
// which names its owner. Locks are probed inside the folder, following no
// link and never waiting, and let go at once.
bool checkOutputPlace(const OutputNames& names, const Platform::DirectoryHandle& folder, int openError,
                      std::ostream& errors);

} // namespace FilePublish
