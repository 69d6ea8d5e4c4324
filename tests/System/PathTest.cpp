/*
 * Fixes how path text is parsed, normalised, taken apart, joined and compared by Win32 rules.
 * Tables pair an input with the expected text and, where it matters, with the length and kind of
 * its root. Refusals are compared by message, by the path quoted in it and by the throwing
 * function. Paths hold UTF-16, and toString() gives narrow text in which characters such as omega
 * become numeric references.
 */
#include "System/Path.h"

#include "Lang/CharacterTables.h"

#include "Support/ThrowSite.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using System::Path;

// The raw literal keeps \r, \n, \b and \0 as two characters each. In a plain literal they would be
// control characters, and the zero would end the text.
const std::string invalidChars = R"(paths may not contain any of the following: :*?"<>|\r\n\b\0)";

using Testing::functionOf;

struct Parsed {
    const char* input;  // narrow text
    const char* text;   // the normalised text
    std::uint32_t rootLength;
    // 0 is no root, 1 a single leading backslash, 2 a drive, 3 a server with or without a share.
    int rootKind;
};

// In "a/./b/../c/" the dot is dropped, b is cancelled by the dots after it and the closing slash
// goes, which leaves a\c. Dots with nothing to cancel stay, at the front of a relative path as
// well as behind a root: C:\..\a\.. becomes C:\.. because only a is taken away. Outer white space
// and quotes go, but space inside quotes is kept.
const Parsed parsedCases[] = {
    {"   'C:/Data/x.db'  ", R"(C:\Data\x.db)", 3, 2},
    {"C:", R"(C:\)", 3, 2},
    {"c:/", R"(c:\)", 3, 2},
    {R"(C:\\)", R"(C:\)", 3, 2},
    {"/", R"(\)", 1, 1},
    {R"(\a\)", R"(\a)", 1, 1},
    {"//srv/share", R"(\\srv\share\)", 12, 3},
    {R"(\\srv)", R"(\\srv)", 5, 3},
    {R"(\\srv\)", R"(\\srv\)", 6, 3},
    {R"(\\srv\share\x/y\)", R"(\\srv\share\x\y)", 12, 3},
    {"\xE9:\\x", "\xE9:\\x", 3, 2},
    {"a/./b/../c/", R"(a\c)", 0, 0},
    {R"(.\a)", "a", 0, 0},
    {".", "", 0, 0},
    {R"(a\..)", "", 0, 0},
    {R"(a\b\..)", "a", 0, 0},
    {R"(a\.)", "a", 0, 0},
    {R"(a\..\..\b)", R"(..\b)", 0, 0},
    {R"(..\..)", R"(..\..)", 0, 0},
    {R"(C:\..)", R"(C:\..)", 3, 2},
    {R"(C:\..\a\..)", R"(C:\..)", 3, 2},
    {R"(C:\.)", R"(C:\)", 3, 2},
    {R"(\\srv\share\..)", R"(\\srv\share\..)", 12, 3},
    {".a", ".a", 0, 0},
    {"a..b", "a..b", 0, 0},
    {"b...", "b...", 0, 0},
    {R"(x\y...)", R"(x\y...)", 0, 0},
    {R"(a\\b)", R"(a\\b)", 0, 0},
    {R"(a\\)", R"(a\)", 0, 0},
    {"\"a b\"", "a b", 0, 0},
    {"'a\"", "a", 0, 0},
    {"\" a \"", " a ", 0, 0},
    {" \t\r\n ", "", 0, 0},
    {"\"", "", 0, 0},
    {"'", "", 0, 0},
    {"\"\"", "", 0, 0},
    {"", "", 0, 0},
};

TEST(Path, ParsesAndNormalises)
{
    for (const Parsed& c : parsedCases) {
        const Path path{Lang::String(c.input)};
        EXPECT_EQ(path.toString(), c.text) << c.input;
        EXPECT_EQ(path.rootLength(), c.rootLength) << c.input;
        EXPECT_EQ(path.rootKind(), c.rootKind) << c.input;
    }
}

TEST(Path, TrimsUnicodeWhiteSpaceOnly)
{
    EXPECT_EQ(Path(u"\u3000\u2028a\u00A0\u3000").str(), u"a");
    // U+200B is no White_Space character: it stays.
    EXPECT_EQ(Path(u"\u200Ba").str(), u"\u200Ba");
    // Every unit of the first two blocks but the quotes at both ends,
    // against the table.
    for (char16_t unit = 0; unit < 0x100; ++unit) {
        // Quotes fall to the quote rule at the ends of the text, so the white-space table cannot
        // predict their result.
        if (unit == u'"' || unit == u'\'')
            continue;
        const bool white = Lang::CharacterTables::has(unit, Lang::CharacterTables::WhiteSpace);
        // Two units in front show that a whole run is trimmed, and the one between a and b must
        // stay. For a space, "  a b " becomes "a b"; a unit that is not white leaves the text as
        // it was.
        const Lang::StringUtf16 text{unit, unit, u'a', unit, u'b', unit};
        const Lang::StringUtf16 expected = white ? Lang::StringUtf16{u'a', unit, u'b'} : text;
        EXPECT_EQ(Path::unquoted(text), expected) << static_cast<unsigned>(unit);
    }
    EXPECT_EQ(Path::unquoted(u" \t\r\n\v\f"), u"");
}

TEST(Path, WalksSurrogatePairsAsOneCodePoint)
{
    // This letter needs a surrogate pair, so a parser looking at single units would not see one
    // letter before the colon.
    const Path letter(u"\U00010400:/x");
    EXPECT_EQ(letter.str(), u"\U00010400:\\x");
    EXPECT_EQ(letter.rootKind(), Path::Drive);
    EXPECT_EQ(letter.rootLength(), 4u); // the letter takes two units
    // The dots must cancel both halves of the pair; one left over would be broken text. In the
    // next line the pair gives a single reference, not one for each half.
    EXPECT_EQ(Path(u"a/\U0001D400/../b").str(), u"a\\b");
    EXPECT_EQ(Path(u"a\\\U0001D400").toString(), "a\\&#x1D400;");
}

TEST(Path, UnpairedSurrogatesAreRefused)
{
    // A first half at the end and, below, a second half at the start. Both are refused with
    // std::invalid_argument, not with Path::Exception.
    EXPECT_THROW(Path(Lang::StringUtf16{u'a', char16_t(0xD800)}), std::invalid_argument);
    EXPECT_THROW(Path(Lang::StringUtf16{char16_t(0xDC00), u'a'}), std::invalid_argument);
}

struct Refused {
    Lang::StringUtf16 input;
    std::string message; // up to ": in path string "
    // The path as it stood when the fault was met, partly normalised, so it can differ from the
    // input.
    std::string shown;   // the quoted path
    const char* function;
};

TEST(Path, RefusesMalformedText)
{
    const std::string findRoot = "System::Private::PathStringParser<struct System::Win32::PathTraits>::findRoot";
    const std::string process =
        "System::Private::PathStringParser<struct System::Win32::PathTraits>::processPathString";
    // For x/.../y the quoted path is x\.../y: the slash before the fault is already turned, the
    // one after it is not. For a\b\..\c*d it is a\c*d, because b and the dots were folded before
    // the star was reached.
    const Refused cases[] = {
        {u"C:x", "Malformed Volume", "C:x", "findRoot"},
        {u"a:b", "Malformed Volume", "a:b", "findRoot"},
        {u"\u00E9:x", "Malformed Volume", "\xE9:x", "findRoot"},
        {u"ab:c", invalidChars, "ab:c", "processPathString"},
        {u"x\\...\\y", "... is illegal", "x\\...\\y", "processPathString"},
        {u"x/.../y", "... is illegal", "x\\.../y", "processPathString"},
        {u"...", "... is illegal", "...", "processPathString"},
        {u"x\\..y", "..<anything> is illegal", "x\\..y", "processPathString"},
        {u"..a", "..<anything> is illegal", "..a", "processPathString"},
        {u"a\\b\\..\\c*d", invalidChars, "a\\c*d", "processPathString"},
        {u"a?", invalidChars, "a?", "processPathString"},
        {u"a\"b", invalidChars, "a\"b", "processPathString"},
        {u"<", invalidChars, "<", "processPathString"},
        {u"a>", invalidChars, "a>", "processPathString"},
        {u"a|b", invalidChars, "a|b", "processPathString"},
        {u"a\rb", invalidChars, "a\rb", "processPathString"},
        {u"a\nb", invalidChars, "a\nb", "processPathString"},
        {u"a\bb", invalidChars, "a\bb", "processPathString"},
    };
    for (const Refused& c : cases) {
        const std::string& label = c.shown;
        try {
            Path path(c.input);
            ADD_FAILURE() << label;
        } catch (const Path::Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message + ": in path string \"" + c.shown + "\"") << label;
            // The table names the function in short; this picks the full name that the exception
            // reports.
            EXPECT_EQ(functionOf(e), std::string(c.function) == "findRoot" ? findRoot : process) << label;
        }
    }
}

TEST(Path, RefusesAnEmbeddedZero)
{
    try {
        // The explicit length of 3 keeps the zero inside the text; without it the string would
        // stop after "a".
        Path(Lang::StringUtf16(u"a\0b", 3));
        FAIL();
    } catch (const Path::Exception& e) {
        // what() ends at the zero of the quoted path.
        EXPECT_EQ(std::string(e.what()), invalidChars + ": in path string \"a");
    }
}

TEST(Path, MessageCarriesTheExactInvalidCharacterList)
{
    try {
        Path(Lang::String("ab:c"));
        FAIL();
    } catch (const Lang::Exception& e) {
        // Each of the last four entries is a backslash and a letter or digit.
        EXPECT_STREQ(e.what(), "paths may not contain any of the following: :*?\"<>|\\r\\n\\b\\0"
                               ": in path string \"ab:c\"");
    }
}

TEST(Path, FailedAssignLeavesThePathUnchanged)
{
    Path path(Lang::String(R"(C:\keep\me)"));
    EXPECT_THROW(path.assign(u"C:x"), Path::Exception);
    // This fails only after a\.. has been folded away, so it shows that partial work does not
    // reach the path. The calls around it fail on the volume and on the text itself.
    EXPECT_THROW(path.assign(u"a\\..\\b\\...\\c"), Path::Exception);
    EXPECT_THROW(path.assign(Lang::StringUtf16{char16_t(0xD800)}), std::invalid_argument);
    // Text, root length and root kind belong together, so the three are checked after the failed
    // calls.
    EXPECT_EQ(path.toString(), R"(C:\keep\me)");
    EXPECT_EQ(path.rootLength(), 3u);
    EXPECT_EQ(path.rootKind(), Path::Drive);
}

TEST(Path, ConstructsFromEveryTextKind)
{
    const char16_t zeroTerminated[] = u"C:/x";
    EXPECT_EQ(Path(zeroTerminated).str(), u"C:\\x");
    EXPECT_EQ(Path(Lang::StringUtf16(u"C:/x")).str(), u"C:\\x");
    EXPECT_EQ(Path(Lang::String("a/&#x3A9;")).str(), u"a\\\u03A9"); // narrow references decode
    EXPECT_EQ(Path(Lang::String("a/\x80")).str(), u"a\\\u20AC");     // Windows-1252, not Latin-1
    EXPECT_EQ(Path(u"a/\u03A9").toString(), "a\\&#x3A9;");
    const Path original(Lang::String("C:/a"));
    Path copy(original);
    EXPECT_EQ(copy.str(), original.str());
    // Assigning an empty path must reset the root kind with the text, or the copy would still
    // claim a drive.
    copy = Path();
    EXPECT_TRUE(copy.str().empty());
    EXPECT_EQ(copy.rootKind(), Path::NoRoot);
}

struct Derived {
    const char* input;
    const char* expected;
};

TEST(Path, GetParent)
{
    // A root is its own parent, so walking upwards must stop when the path no longer changes, not
    // when it is empty. A single relative name has the empty path as parent.
    const Derived cases[] = {
        {R"(C:\a)", R"(C:\)"},   {R"(\a)", R"(\)"},           {R"(a\b)", "a"},
        {R"(C:\)", R"(C:\)"},    {"a", ""},                   {R"(\\srv\share\x)", R"(\\srv\share\)"},
        {R"(C:\a\b\c)", R"(C:\a\b)"}, {R"(\\srv)", R"(\\srv)"}, {"", ""},
        {R"(\)", R"(\)"},
    };
    for (const Derived& c : cases)
        EXPECT_EQ(Path(Lang::String(c.input)).getParent().toString(), c.expected) << c.input;
    // The parent is a full path whose root is still known, not just a shortened text.
    EXPECT_EQ(Path(Lang::String(R"(C:\a)")).getParent().rootKind(), Path::Drive);
}

TEST(Path, GetFileName)
{
    // A root has no file name, and a server without a share counts as a root. Trailing dots are an
    // ordinary last part, so ..\.. gives "..".
    const Derived cases[] = {
        {R"(C:\)", ""},       {R"(\\srv\share\)", ""}, {R"(C:\dir\x.db)", "x.db"},
        {"a", "a"},           {R"(\\srv)", ""},        {R"(\x)", "x"},
        {R"(..\..)", ".."},   {"", ""},
    };
    for (const Derived& c : cases)
        EXPECT_EQ(Path(Lang::String(c.input)).getFileName().toString(), c.expected) << c.input;
}

TEST(Path, GetStem)
{
    // The last dot ends the stem, so a.b.c gives a.b, and a name that starts with its only dot,
    // such as .db, has an empty stem.
    const Derived cases[] = {
        {R"(C:\dir\name.db)", "name"}, {R"(C:\dir\name)", "name"}, {R"(C:\d.x\name)", ""},
        {R"(C:\dir\.db)", ""},         {"a.b.c", "a.b"},           {"x", "x"},
        {R"(\\s.v)", ""},              {"", ""},
    };
    for (const Derived& c : cases)
        EXPECT_EQ(Path(Lang::String(c.input)).getStem().toString(), c.expected) << c.input;
}

TEST(Path, SetExtension)
{
    struct Case {
        const char* path;
        const char* extension;
        const char* expected;
    };
    // The extension may come with or without its dot and the result has one either way. In
    // C:\x.y\file the dot belongs to the folder, so ".db" is appended; in a.b.c only the last part
    // is replaced, giving a.b.d. An empty path takes the extension alone, without a dot.
    const Case cases[] = {
        {R"(C:\x\file.txt)", "db", R"(C:\x\file.db)"},
        {R"(C:\x\file)", "db", R"(C:\x\file.db)"},
        {R"(C:\x.y\file)", "db", R"(C:\x.y\file.db)"},
        {"", "db", "db"},
        {R"(C:\x\file.txt)", ".db", R"(C:\x\file.db)"},
        {R"(C:\x\file)", ".db", R"(C:\x\file.db)"},
        {R"(C:\x\.txt)", "db", R"(C:\x\.db)"},
        {"a.b.c", "d", "a.b.d"},
    };
    for (const Case& c : cases) {
        Path path{Lang::String(c.path)};
        const std::uint32_t rootLength = path.rootLength();
        path.setExtension(Path(Lang::String(c.extension)));
        EXPECT_EQ(path.toString(), c.expected) << c.path << " " << c.extension;
        // An empty path becomes the extension itself, root included, so the unchanged root length
        // is demanded of the other rows only.
        if (*c.path != '\0') {
            EXPECT_EQ(path.rootLength(), rootLength) << c.path;
        }
    }
}

TEST(Path, SetExtensionRefusesARootedExtension)
{
    Path path(Lang::String(R"(C:\x\file.txt)"));
    try {
        path.setExtension(Path(Lang::String(R"(\db)")));
        FAIL();
    } catch (const Path::Exception&) {
        FAIL() << "a plain Lang::Exception is expected";
    } catch (const Lang::Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot set extension to rooted path");
        EXPECT_EQ(functionOf(e), "System::BasicPath<struct System::Win32::PathTraits>::setExtension");
    }
    // The refusal comes before the old extension is touched.
    EXPECT_EQ(path.toString(), R"(C:\x\file.txt)");

    Path empty;
    empty.setExtension(Path(Lang::String(R"(C:\db)"))); // an empty path takes the extension as it is
    EXPECT_EQ(empty.toString(), R"(C:\db)");
    EXPECT_EQ(empty.rootKind(), Path::Drive);
}

TEST(Path, Join)
{
    struct Case {
        const char* left;
        const char* right;
        const char* expected;
        std::uint32_t rootLength;
        int rootKind;
    };
    // A single leading backslash on the right starts no new root, so "a" and "\b" give a\b. Dots
    // on the right work on the left path: C:\a with ..\..\.. loses a to the first pair, and the
    // other two stay behind the root.
    const Case cases[] = {
        {R"(C:\dir)", "x.db", R"(C:\dir\x.db)", 3, 2},
        {R"(C:\)", "x", R"(C:\x)", 3, 2},
        {"a", R"(\b)", R"(a\b)", 0, 0},
        {R"(\)", R"(\b)", R"(\b)", 1, 1},
        {"", R"(C:\b)", R"(C:\b)", 3, 2},
        {R"(C:\a)", "", R"(C:\a)", 3, 2},
        {R"(a\b)", R"(..\c)", R"(a\c)", 0, 0},
        {R"(C:\a)", R"(..\..\..)", R"(C:\..\..)", 3, 2},
        {R"(\\srv)", "x", R"(\\srv\x\)", 5, 3}, // keeps the left root
    };
    for (const Case& c : cases) {
        const Path joined = Path::join(Path(Lang::String(c.left)), Path(Lang::String(c.right)));
        EXPECT_EQ(joined.toString(), c.expected) << c.left << " + " << c.right;
        EXPECT_EQ(joined.rootLength(), c.rootLength) << c.left << " + " << c.right;
        EXPECT_EQ(joined.rootKind(), c.rootKind) << c.left << " + " << c.right;
    }
    // The text overloads normalise the right side as well, so the slash in a/b comes out as a
    // backslash.
    const Path dir(Lang::String(R"(C:\dir)"));
    EXPECT_EQ(Path::join(dir, Lang::String("a/b")).toString(), R"(C:\dir\a\b)");
    EXPECT_EQ(Path::join(dir, u"a/b").toString(), R"(C:\dir\a\b)");
}

TEST(Path, JoinRefusesADriveOnTheRight)
{
    try {
        // Joined, the colon stands in the middle of a\C:\x, where it is an invalid character. The
        // message therefore quotes the combined path, not the right one.
        Path::join(Path(Lang::String("a")), Path(Lang::String(R"(C:\x)")));
        FAIL();
    } catch (const Path::Exception& e) {
        EXPECT_EQ(std::string(e.what()), invalidChars + ": in path string \"a\\C:\\x\"");
    }
    EXPECT_THROW(Path::join(Path(Lang::String("a")), Lang::String("C:x")), Path::Exception);
}

TEST(Path, CompareIgnoresCase)
{
    struct Case {
        Lang::StringUtf16 left, right;
        int sign;
    };
    // Case is ignored beyond ASCII: e with acute and sharp s equal their capitals. A path that is
    // the beginning of another sorts before it.
    const Case cases[] = {
        {u"a", u"ab", -1},
        {u"ab", u"a", 1},
        {u"\u00E9", u"\u00C9", 0},
        {u"C:\\Data\\x.DB", u"c:\\data\\X.db", 0},
        {u"b", u"a", 1},
        {u"a", u"B", -1},
        {u"\u00DF", u"\u1E9E", 0},
        {u"\U0001D41A", u"\U0001D400", 1}, // mathematical letters compare as themselves
        {u"\U00010428", u"\U00010400", 0}, // Deseret lies inside the partner table
        {u"", u"", 0},
    };
    for (const Case& c : cases) {
        const int result = Path::compare(Path(c.left), Path(c.right));
        // Reduces the result to -1, 0 or 1, since compare() promises a sign here and not a fixed
        // size.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << Path(c.left).toString() << " " << Path(c.right).toString();
    }
    // The size of the result is the distance of the first characters that differ, 0x1D41A -
    // 0x1D400 = 0x1A. When one path begins the other it is the difference in length, 3 - 1 = 2 in
    // the next line.
    EXPECT_EQ(Path::compare(Path(u"\U0001D41A"), Path(u"\U0001D400")), 0x1A);
    EXPECT_EQ(Path::compare(Path(u"abc"), Path(u"a")), 2);
}

TEST(Path, TypeNames)
{
    // Path is another name for the template with its Win32 traits, so type names, like the
    // locations in exceptions, show the template.
    EXPECT_EQ(Lang::typeName<Path>(), "class System::BasicPath<struct System::Win32::PathTraits>");
    EXPECT_EQ(Lang::typeName<Path::Exception>(),
              "class System::BasicPath<struct System::Win32::PathTraits>::Exception");
}

} // namespace
