#pragma once

#include "Lang/TypeName.h"

#include <string>

namespace System {

template <class Traits>
class BasicPath;

namespace Private {

// Parses the text of a path in place: finds its root and normalises the rest.
// Failures throw BasicPath<Traits>::Exception naming the text as far as it had
// been normalised; the path is then left in an unspecified state, so callers
// parse into a scratch path.
template <class Traits>
class PathStringParser {
public:
    using Path = BasicPath<Traits>;

    PathStringParser() = delete;

    // Sets the path's root kind and length from its text, turning the root's
    // separators into Traits::separator and completing a drive root ("C:")
    // or a share root ("\\srv\share") with a trailing separator. Throws
    // "Malformed Volume" for a drive letter and colon followed by anything but
    // a separator or the end.
    static void findRoot(Path& path);

    // Runs findRoot, then normalises the text after the root: separators
    // become Traits::separator, "." segments go, ".." removes the segment
    // before it (never reaching into the root or past a kept ".."), a
    // trailing separator goes. Throws "... is illegal", "..<anything> is
    // illegal" or Traits::invalidCharsMsg for segments and characters a path
    // may not hold.
    static void processPathString(Path& path);

private:
    // Throws the path exception for text, where the units from keptEnd to
    // resumeAt are stale left-overs of the in-place rewrite.
    [[noreturn]] static void fail(const char* function, const char* message, const std::u16string& text,
                                  std::size_t keptEnd, std::size_t resumeAt);
};

template <class Traits>
std::string typeNameOf(Lang::TypeTag<PathStringParser<Traits>>)
{
    return "class System::Private::PathStringParser<" + Lang::templateArgumentName<Traits>() + ">";
}

} // namespace Private
} // namespace System
