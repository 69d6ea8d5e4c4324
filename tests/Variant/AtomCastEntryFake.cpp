#include "Variant/AtomCastEntry.h"

// These tests run without the conversion matrix: every conversion that would
// reach it yields Empty.
Lang::Atom::Cell Lang::atomCastEntry = [](Lang::Atom&, const Lang::Atom&, const Lang::Atom&) {};
