#pragma once

// A string stream of each unit type, for tests that run over the three kinds.

#include <string>

#include "Xtl/BasicOstringStream.h"
#include "Xtl/UnitEncoding.h"
#include "Xtl/UnitText.h"

namespace UnitText {

template <class C>
struct UnitStream {
    Xtl::BasicOstringStream<typename Xtl::UnitEncoding<C>::Policy> stream;

    // The text written so far, shown as UnitText::show does.
    std::string text() const { return show(std::basic_string<C>(stream.str().c_str())); }
};

} // namespace UnitText
