#pragma once

#include "FilePublish/StagedOutput.h"
#include "Lang/Strings.h"

namespace ImportVelkDb {

// Tells what the staging did with an ended run's publish of the output
// (shownOutput, as messages name it), as soon as it is done, so that a run
// that fails afterwards cannot hide that the output changed: the Warning
// "An ended run's publish was completed" ("... was undone") with the pair
// the output now holds, and from then on the interrupt line says that pair
// too. Nothing for Recovery::None.
void warnOfRecovery(FilePublish::StagedOutput::Recovery recovery, const Lang::String& shownOutput);

} // namespace ImportVelkDb
