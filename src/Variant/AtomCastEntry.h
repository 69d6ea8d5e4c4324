#pragma once

#include "Variant/Atom.h"

namespace Lang {

// The one entry through which every conversion of an atom to another kind is
// dispatched: first is the target template (the target kind with a zero
// payload), second the source. The conversion matrix defines it.
extern Atom::Cell atomCastEntry;

} // namespace Lang
