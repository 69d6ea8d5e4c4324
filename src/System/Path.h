#pragma once

#include "Lang/Exception.h"
#include "Lang/Strings.h"
#include "Lang/TypeName.h"
#include "System/Private/PathStringParser.h"
#include "System/Win32/PathTraits.h"

#include <cstdint>

namespace System {

// A parsed file-system path: UTF-16 text that was trimmed, unquoted, checked
// and normalised when it was assigned, with the length and kind of its root.
// Every separator in the text is Traits::separator.
template <class Traits>
class BasicPath {
public:
    // A failure to parse a path: the message is the given text, then
    // ": in path string " and the path's narrow text in double quotes.
    class Exception : public Lang::Exception {
    public:
        Exception(const std::string& message, const BasicPath& path,
                  std::string location = Lang::Exception::unknownLocation());
        Exception(const Exception&) = default;
        Exception& operator=(const Exception&) = default;
        ~Exception() override;

        friend std::string typeNameOf(Lang::TypeTag<Exception>)
        {
            return typeNameOf(Lang::TypeTag<BasicPath>{}) + "::Exception";
        }
    };

    enum RootKind : std::int32_t {
        NoRoot = 0,       // relative
        CurrentDrive = 1, // a single leading separator
        Drive = 2,        // letter, colon, separator
        Network = 3,      // two separators, server, separator, share, separator
    };

    // How a segment that begins with dots and is neither "." nor ".." reads.
    enum class DotNames : std::uint8_t {
        Refused, // "..." and "..x" throw, as the system's own paths do
        Plain,   // such a segment is a name, as a host file name holds it
    };

    // The empty path: empty text, no root.
    BasicPath() = default;

    // These start from the empty path and assign the text; they throw what
    // assign throws. Narrow text is Windows-1252 with numeric references.
    // REQUIRES: a zero-terminated text is not null.
    BasicPath(const Lang::StringUtf16& text);
    BasicPath(const char16_t* text);
    BasicPath(const Lang::String& text);

    // As the UTF-16 constructor, segments of dots and more read by dotNames.
    // The paths made from this one (parent, file name, stem, joins with it
    // on the left) read their segments as it does.
    BasicPath(const Lang::StringUtf16& text, DotNames dotNames);

    BasicPath(const BasicPath&) = default;
    BasicPath& operator=(const BasicPath&) = default;

    // Parses text into this path: white space (the Unicode White_Space
    // property) is trimmed, one leading and one trailing quote or apostrophe
    // are dropped, then the root is found and the rest normalised. Throws
    // Exception for a malformed text, std::invalid_argument for an unpaired
    // surrogate; on a throw this path is left unchanged.
    void assign(const Lang::StringUtf16& text);

    // What assign reads as the path, before the root is found and the rest
    // normalised: text trimmed and unquoted as assign does it.
    static Lang::StringUtf16 unquoted(const Lang::StringUtf16& text);

    const Lang::StringUtf16& str() const noexcept { return m_text; }

    // The text as narrow Windows-1252 text with numeric references.
    Lang::String toString() const;

    // Units of str() that form the root; 0 for a relative path.
    std::uint32_t rootLength() const noexcept { return m_rootLength; }
    RootKind rootKind() const noexcept { return static_cast<RootKind>(m_rootKind); }
    DotNames dotNames() const noexcept { return m_dotNames; }

    // The path without its last segment; a root is its own parent, and a
    // single relative segment has the empty path as parent.
    BasicPath getParent() const;

    // The last segment; the empty path for a root.
    BasicPath getFileName() const;

    // The last segment without its extension; the empty path when the
    // segment begins with its only dot or when the last dot lies in a
    // directory name or in the root.
    BasicPath getStem() const;

    // Replaces the extension of the last segment, or adds one ("db" and
    // ".db" alike). An empty path becomes a copy of extension. Throws
    // Lang::Exception "Cannot set extension to rooted path" when extension
    // has a root and this path is not empty.
    void setExtension(const BasicPath& extension);

    // left and right with one separator between them, normalised; the result
    // keeps the root of left, and reads segments as names where either side
    // does (DotNames::Plain); a narrow or UTF-16 right side is read by
    // left's rule. An empty side gives the other one. A right side
    // that has a drive root fails (its colon is no longer in a root). Throws
    // what assign throws.
    static BasicPath join(const BasicPath& left, const BasicPath& right);
    static BasicPath join(const BasicPath& left, const Lang::String& right);
    static BasicPath join(const BasicPath& left, const char16_t* right);

    // Case-insensitive three-way comparison of the texts: negative, zero or
    // positive. Lower-case letters compare as their case partners.
    static int compare(const BasicPath& left, const BasicPath& right);

    friend std::string typeNameOf(Lang::TypeTag<BasicPath>)
    {
        return "class System::BasicPath<" + Lang::templateArgumentName<Traits>() + ">";
    }

private:
    friend class Private::PathStringParser<Traits>;

    Lang::StringUtf16 m_text;      // normalised text
    std::uint32_t m_rootLength = 0; // units of m_text that form the root
    std::int32_t m_rootKind = 0;    // a RootKind
    DotNames m_dotNames = DotNames::Refused; // how its segments were read, and paths made from it read theirs
};

extern template class BasicPath<Win32::PathTraits>;

using Path = BasicPath<Win32::PathTraits>;

} // namespace System
