/*
 * Builds the constant tables for equality and less-than. Each pair of operand types gets, at
 * compile time, a numeric cell for two numbers or else the one text cell. Since that text cell
 * serves every pair with a text, it asks both operands for their kinds again to settle the
 * encoding.
 */
#include "Variant/AtomOperatorFrame.h"
#include "Variant/TextForms.h"

#include <functional>

namespace Lang {

namespace {

// Both operands as texts of one encoding, compared by Compare. Two texts of
// the same wide kind compare in their narrow forms; a wide text meeting any
// other kind compares in its own encoding.
template <class Compare>
bool compareTexts(const Atom& left, const Atom& right)
{
    const Compare compare;
    const Atom::Kind leftKind = left.kind();
    const Atom::Kind rightKind = right.kind();
    // The same-kind test has to precede the either-side test, which would also match two
    // StringUtf32 operands and compare them without narrowing. Testing UTF-32 before UTF-16 sends
    // a mixed wide pair to UTF-32.
    if (leftKind == Atom::StringUtf32 && rightKind == Atom::StringUtf32)
        return compare(narrowText(left.stringUtf32()), narrowText(right.stringUtf32()));
    if (leftKind == Atom::StringUtf32 || rightKind == Atom::StringUtf32)
        return compare(left.toStringUtf32(), right.toStringUtf32());
    if (leftKind == Atom::StringUtf16 && rightKind == Atom::StringUtf16)
        return compare(narrowText(left.stringUtf16()), narrowText(right.stringUtf16()));
    if (leftKind == Atom::StringUtf16 || rightKind == Atom::StringUtf16)
        return compare(left.toStringUtf16(), right.toStringUtf16());
    return compare(left.toString8(), right.toString8());
}

template <class Compare>
struct Comparison {
    static constexpr bool refuses = false;

    template <class L, class R>
    static void numbers(Atom& result, const Atom& left, const Atom& right)
    {
        using C = Common<L, R>;
        // Int32 -1 against Uint32 1 meets in Uint32, where -1 is 4294967295, so Less gives false.
        result.setBool(Compare()(commonNumber<C, L>(left), commonNumber<C, R>(right)));
    }

    static void texts(Atom& result, const Atom& left, const Atom& right)
    {
        result.setBool(compareTexts<Compare>(left, right));
    }

    template <class L, class R>
    static constexpr Atom::Cell cell()
    {
        if constexpr (isNumericAtomType<L> && isNumericAtomType<R>)
            return &numbers<L, R>;
        else
            return &texts;
    }
};

struct EqualOp : Comparison<std::equal_to<>> {
    static constexpr char name[] = "Equal";
};

struct LessOp : Comparison<std::less<>> {
    static constexpr char name[] = "Less";
};

} // namespace

constinit const AtomOperator AtomOperators::Equal = makeAtomOperator<EqualOp>();
constinit const AtomOperator AtomOperators::Less = makeAtomOperator<LessOp>();

} // namespace Lang
