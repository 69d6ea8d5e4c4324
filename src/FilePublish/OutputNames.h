#pragma once

#include "System/Path.h"

#include <string>

namespace FilePublish {

// The output pair as the user gave it, by which the checks and the staging
// name it.
struct OutputNames {
    System::Path path;          // the main file; empty when the typed text names none on this host
    System::Path companion;     // its companion; empty when the main file is its own
    std::string typed;          // the output as typed, UTF-8, for the refusals' lines
    std::string typedCompanion; // the typed folder part and the companion's file name; empty: none
    std::string shown;          // the output in the system's narrow text, for the staging's messages
};

} // namespace FilePublish
