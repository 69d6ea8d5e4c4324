#!/usr/bin/env python3
"""Writes src/Lang/CharacterTablesData.cpp from the Unicode Character Database.

Only code points assigned by Unicode 5.2 (per DerivedAge.txt) are kept, so a
newer database yields the 5.2 repertoire. Run once; the output is committed:

    tools/unicode/generate.py [UCD directory] > src/Lang/CharacterTablesData.cpp

The directory defaults to /usr/share/unicode (Debian's unicode-data).
"""

import os
import sys

FLAG_LIMIT = 0x2FA1D + 1   # entries of the property table
CASE_LIMIT = 0x1044F + 1   # entries of the case-partner table
AGE_LIMIT = (5, 2)

CONTROL, PUNCTUATION, SYMBOL, DIGIT = 0x1, 0x2, 0x4, 0x8
WHITE_SPACE, HEX_DIGIT, MATH, ALPHABETIC = 0x10, 0x20, 0x40, 0x80
LOWERCASE, UPPERCASE = 0x100, 0x200


def records(path):
    """(first, last, fields) of every data line of a UCD file."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = [x.strip() for x in line.split(";")]
            span = fields[0].split("..")
            first = int(span[0], 16)
            last = int(span[-1], 16)
            yield first, last, fields[1:]


def assigned(ucd):
    result = set()
    for first, last, (age, *_) in records(os.path.join(ucd, "DerivedAge.txt")):
        major, minor = (int(x) for x in age.split("."))
        if (major, minor) <= AGE_LIMIT:
            result.update(range(first, last + 1))
    return result


def property_flags(ucd, known):
    flags = [0] * FLAG_LIMIT

    def mark(first, last, bit):
        for cp in range(first, min(last, FLAG_LIMIT - 1) + 1):
            if cp in known:
                flags[cp] |= bit

    for first, last, (category, *_) in records(
            os.path.join(ucd, "extracted", "DerivedGeneralCategory.txt")):
        if category == "Cc":
            mark(first, last, CONTROL)
        elif category.startswith("P"):
            mark(first, last, PUNCTUATION)
        elif category.startswith("S"):
            mark(first, last, SYMBOL)
        elif category == "Nd":
            mark(first, last, DIGIT)

    wanted = {
        "White_Space": WHITE_SPACE, "Hex_Digit": HEX_DIGIT, "Math": MATH,
        "Alphabetic": ALPHABETIC, "Lowercase": LOWERCASE, "Uppercase": UPPERCASE,
    }
    for name in ("PropList.txt", "DerivedCoreProperties.txt"):
        for first, last, (prop, *_) in records(os.path.join(ucd, name)):
            if prop in wanted:
                mark(first, last, wanted[prop])
    return flags


def case_partners(ucd, known):
    """Code point -> partner, for those whose partner is not themselves."""
    folding = {}
    for first, _, (status, target, *_) in records(os.path.join(ucd, "CaseFolding.txt")):
        if status not in ("C", "S"):
            continue
        target = int(target, 16)
        if first in known and target in known:
            folding[first] = target
    lowest_source = {}
    for source, target in sorted(folding.items()):
        lowest_source.setdefault(target, source)
    partners = {}
    for cp in range(CASE_LIMIT):
        if cp in folding:
            partner = folding[cp]
        elif cp in lowest_source:
            partner = lowest_source[cp]
        else:
            continue
        if partner != cp:
            partners[cp] = partner
    return partners


def flag_runs(flags):
    """(first, flags): each run lasts until the next one begins."""
    runs = []
    for cp, value in enumerate(flags):
        if not runs or runs[-1][1] != value:
            runs.append((cp, value))
    return runs


def case_runs(partners):
    """(first, last, delta, alternating) covering every entry of partners.

    A plain run maps each code point to itself plus delta; an alternating run
    maps the code points at even offsets from first one up and the others one
    down (upper and lower letters that follow each other).
    """
    points = sorted(partners)
    runs = []
    i = 0
    while i < len(points):
        start = points[i]
        delta = partners[start] - start
        # Longest plain run.
        j = i
        while (j + 1 < len(points) and points[j + 1] == points[j] + 1
               and partners[points[j + 1]] - points[j + 1] == delta):
            j += 1
        plain = j - i + 1
        # Longest alternating run.
        k = i - 1
        while k + 1 < len(points):
            cp = points[k + 1]
            expected = 1 if (cp - start) % 2 == 0 else -1
            if cp != start + (k + 1 - i) or partners[cp] - cp != expected:
                break
            k += 1
        alternating = k - i + 1
        if alternating > plain:
            runs.append((start, points[k], 0, True))
            i = k + 1
        else:
            runs.append((start, points[j], delta, False))
            i = j + 1
    return runs


def rows(items, per_line):
    for n in range(0, len(items), per_line):
        yield "    " + " ".join(items[n:n + per_line])


def main():
    ucd = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
    known = assigned(ucd)
    flags = flag_runs(property_flags(ucd, known))
    cases = case_runs(case_partners(ucd, known))

    out = []
    out.append("// Generated by tools/unicode/generate.py from the Unicode Character Database,")
    out.append("// keeping the code points assigned by Unicode 5.2. Do not edit.")
    out.append("")
    out.append('#include "Lang/CharacterTables.h"')
    out.append("")
    out.append("namespace Lang {")
    out.append("")
    out.append("const CharacterTables::FlagRun CharacterTables::s_flagRuns[] = {")
    out.extend(rows(["{0x%05X,0x%03X}," % run for run in flags], 6))
    out.append("};")
    out.append("const std::size_t CharacterTables::s_flagRunCount = sizeof s_flagRuns / sizeof s_flagRuns[0];")
    out.append("")
    out.append("const CharacterTables::CaseRun CharacterTables::s_caseRuns[] = {")
    out.extend(rows(["{0x%05X,0x%05X,%d,%d}," % (a, b, d, int(alt)) for a, b, d, alt in cases], 4))
    out.append("};")
    out.append("const std::size_t CharacterTables::s_caseRunCount = sizeof s_caseRuns / sizeof s_caseRuns[0];")
    out.append("")
    out.append("} // namespace Lang")
    print("\n".join(out))


if __name__ == "__main__":
    main()
