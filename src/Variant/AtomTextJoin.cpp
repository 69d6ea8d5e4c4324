#include "Variant/AtomTextJoin.h"

#include "Lang/Platform/Utf16.h"
#include "Lang/Platform/Windows1252.h"
#include "Variant/TextForms.h"
#include "Variant/TextStreamWriters.h"
#include "Xtl/BasicOstringStream.h"

#include <ios>

namespace Lang {

namespace {

// The UTF-32 text a number gives, unit by unit in UTF-16: a surrogate value
// or one beyond U+10FFFF becomes U+FFFD instead of failing.
StringUtf16 numberTextAsUtf16(const Atom& number)
{
    const StringUtf32 text = number.toStringUtf32();
    Xtl::BasicOstringStream<Platform::Utf16> out(std::ios_base::binary);
    const Char32* position = text.data();
    writeUtf32RangeToWide(position, text.data() + text.size(), nullptr, out);
    return out.str();
}

// A StringUtf32 operand's own text in UTF-16, or the number's text.
StringUtf16 utf32SideAsUtf16(const Atom& operand)
{
    if (operand.kind() == Atom::StringUtf32)
        return utf16Text(operand.stringUtf32());
    return numberTextAsUtf16(operand);
}

// String8 with String8 goes through a text-mode stream, which drops carriage
// returns and writes each line feed as carriage return and line feed.
String joinNarrowTexts(const Atom& left, const Atom& right)
{
    Xtl::BasicOstringStream<Platform::Windows1252> out;
    out << left.toString8() << right.toString8();
    return out.str();
}

} // namespace

void joinTexts(Atom& result, const Atom& left, const Atom& right)
{
    const Atom::Kind leftKind = left.kind();
    const Atom::Kind rightKind = right.kind();
    if (leftKind == Atom::StringUtf32 || rightKind == Atom::StringUtf32) {
        const Atom::Kind other = leftKind == Atom::StringUtf32 ? rightKind : leftKind;
        if (other == Atom::String8 || other == Atom::StringUtf16) {
            result.setStringUtf32((left.toStringUtf32() + right.toStringUtf32()).c_str());
        } else {
            // With a number or with StringUtf32 the join is UTF-16.
            result.setStringUtf16((utf32SideAsUtf16(left) + utf32SideAsUtf16(right)).c_str());
        }
    } else if (leftKind == Atom::StringUtf16 || rightKind == Atom::StringUtf16) {
        result.setStringUtf16((left.toStringUtf16() + right.toStringUtf16()).c_str());
    } else if (leftKind == Atom::String8 && rightKind == Atom::String8) {
        result.setString8(joinNarrowTexts(left, right).c_str());
    } else {
        result.setString8((left.toString8() + right.toString8()).c_str());
    }
}

} // namespace Lang
