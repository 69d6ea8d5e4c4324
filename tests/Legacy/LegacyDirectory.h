#pragma once

// A scratch directory holding a small legacy database: text files written
// from lines, each in one of the forms legacy files come in.

#include "Lang/Platform/Utf16.h"
#include "Support/ScratchDirectory.h"

#include <map>
#include <string>
#include <vector>

namespace Testing {

enum class LegacyForm {
    narrowCrLf,          // narrow, "\r\n" between lines and none after the last, as the writer writes
    narrowLf,            // narrow, "\n" after every line
    utf16LittleMarked,   // UTF-16 little-endian after "FF FE", "\r\n" between lines
    utf16Little,         // UTF-16 little-endian without a mark
    utf16BigMarked,      // UTF-16 big-endian after "FE FF"
};

using LegacyLines = std::vector<std::string>;

class LegacyDirectory : public ScratchDirectory {
public:
    LegacyDirectory() = default;
    explicit LegacyDirectory(const std::map<std::string, LegacyLines>& files,
                             LegacyForm form = LegacyForm::narrowCrLf)
    {
        for (const auto& [name, lines] : files)
            writeLines(name, lines, form);
    }

    // Writes a file of narrow (Windows-1252) lines in the given form.
    void writeLines(const std::string& name, const LegacyLines& lines,
                    LegacyForm form = LegacyForm::narrowCrLf) const
    {
        write(name, bytesOf(lines, form));
    }

    // The file's bytes for lines in a form.
    static std::string bytesOf(const LegacyLines& lines, LegacyForm form)
    {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (form == LegacyForm::narrowLf) {
                text += lines[i] + "\n";
                continue;
            }
            if (i > 0)
                text += "\r\n";
            text += lines[i];
        }
        if (form == LegacyForm::narrowCrLf || form == LegacyForm::narrowLf)
            return text;
        Lang::StringUtf16 units;
        Lang::Platform::Utf16::appendWindows1252(text.data(), text.data() + text.size(), units);
        const bool big = form == LegacyForm::utf16BigMarked;
        std::string bytes = form == LegacyForm::utf16LittleMarked ? "\xFF\xFE" : big ? "\xFE\xFF" : "";
        for (char16_t unit : units) {
            const char low = static_cast<char>(unit & 0xFF);
            const char high = static_cast<char>(unit >> 8);
            bytes += big ? high : low;
            bytes += big ? low : high;
        }
        return bytes;
    }

    // The directory as the importer names it: backslashes between segments
    // and one at the end, so that a file name can be appended.
    std::string legacyPath() const
    {
        std::string text = path().string();
        for (char& c : text)
            if (c == '/')
                c = '\\';
        return text + "\\";
    }

    // legacyPath() followed by a file name.
    std::string legacyFile(const std::string& name) const { return legacyPath() + name; }
};

} // namespace Testing
