#pragma once

#include "Legacy/LineNotes.h"
#include "Legacy/RowText.h"

#include <cstddef>
#include <cstdint>

// A print format and its arguments, of FormatSpecifier.txt or of
// FormatSpecifierEx.txt: id ^ "printFormat" ^ "printArgs". The two files
// hold the same columns under different rules.
struct FormatSpecifierRow {
    static constexpr std::size_t columns = 3;
    static constexpr std::size_t minFields = 3;

    std::uint32_t id = 0;
    RowText printFormat = Lang::String();
    RowText printArgs = Lang::String();

    std::uint32_t key() const { return id; }

    // A line of FormatSpecifier.txt, as CategoryRow::parse.
    bool parse(const Lang::String& line, LineNotes& notes);
    // A line of FormatSpecifierEx.txt, as CategoryRow::parse.
    bool parseExtended(const Lang::String& line, LineNotes& notes);

    // FormatSpecifier.txt: both texts present, printFormat non-empty.
    bool isValid() const;
    // FormatSpecifierEx.txt: one of the texts non-empty (absent counts as empty).
    bool isValidExtended() const;

    // The line of either file, as CategoryRow::toLine under its file's rule.
    bool toLine(Lang::String& line) const;
    bool toLineExtended(Lang::String& line) const;

private:
    bool read(const Lang::String& line, LineNotes& notes);
    bool write(Lang::String& line) const;
};
