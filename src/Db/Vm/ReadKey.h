#pragma once

#include <compare>
#include <string>
#include <utility>

namespace Db::Vm {

// A field or attribute read as the compiler tells reads apart: two reads are
// one when their trees are alike node for node (their shapes, which
// Expression::writeShape writes). Keys are ordered by the printed text first,
// so that registers are numbered and moves run in the order of the texts,
// and by the shape only among reads that print alike.
struct ReadKey {
    ReadKey() = default;
    ReadKey(std::string text, std::string shape) : text(std::move(text)), shape(std::move(shape)) {}

    friend auto operator<=>(const ReadKey&, const ReadKey&) = default;

    std::string text;  // the read as formula text
    std::string shape; // the read's tree, byte for byte
};

} // namespace Db::Vm
