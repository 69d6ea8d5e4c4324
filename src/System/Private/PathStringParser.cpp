#include "System/Private/PathStringParser.h"

#include "Lang/CharacterTables.h"
#include "Lang/Platform/Utf16.h"
#include "Lang/Throw.h"
#include "System/Path.h"


namespace System::Private {

namespace {

// Index of the first separator at or after from, or text.size(). Separators
// are single units that no surrogate unit equals, so units can be scanned.
template <class Traits>
std::size_t findSeparator(const std::u16string& text, std::size_t from)
{
    while (from < text.size() && !Traits::isSeparator(text[from]))
        ++from;
    return from;
}

} // namespace

template <class Traits>
void PathStringParser<Traits>::fail(const char* function, const char* message, const std::u16string& text,
                                    std::size_t keptEnd, std::size_t resumeAt)
{
    Path shown;
    shown.m_text = text.substr(0, keptEnd);
    shown.m_text.append(text, resumeAt);
    LANG_THROW(Lang::memberName<PathStringParser>(function), typename Path::Exception(message, shown));
}

template <class Traits>
void PathStringParser<Traits>::findRoot(Path& path)
{
    std::u16string& text = path.m_text;
    path.m_rootKind = Path::NoRoot;
    path.m_rootLength = 0;
    if (text.empty())
        return;

    if (Traits::isSeparator(text[0])) {
        text[0] = Traits::separator;
        if (text.size() == 1 || !Traits::isSeparator(text[1])) {
            path.m_rootKind = Path::CurrentDrive;
            path.m_rootLength = 1;
            return;
        }
        text[1] = Traits::separator;
        path.m_rootKind = Path::Network;
        std::size_t shareStart = findSeparator<Traits>(text, 2); // end of the server name
        if (shareStart < text.size())
            text[shareStart++] = Traits::separator;
        if (shareStart >= text.size()) {
            path.m_rootLength = static_cast<std::uint32_t>(text.size());
            return;
        }
        const std::size_t shareEnd = findSeparator<Traits>(text, shareStart);
        if (shareEnd == text.size())
            text.push_back(Traits::separator);
        else
            text[shareEnd] = Traits::separator;
        path.m_rootLength = static_cast<std::uint32_t>(shareEnd + 1);
        return;
    }

    const char16_t* at = text.data();
    const Lang::Platform::CodePoint first = Lang::Platform::Utf16::toChar(at, text.data() + text.size());
    const std::size_t colon = static_cast<std::size_t>(at - text.data());
    if (colon >= text.size() || text[colon] != u':' ||
        !Lang::CharacterTables::has(static_cast<std::uint32_t>(first), Lang::CharacterTables::Alphabetic))
        return;
    const std::size_t after = colon + 1;
    if (after == text.size())
        text.push_back(Traits::separator);
    else if (Traits::isSeparator(text[after]))
        text[after] = Traits::separator;
    else
        fail("findRoot", "Malformed Volume", text, text.size(), text.size());
    path.m_rootKind = Path::Drive;
    path.m_rootLength = static_cast<std::uint32_t>(after + 1);
}

template <class Traits>
void PathStringParser<Traits>::processPathString(Path& path)
{
    findRoot(path);
    std::u16string& text = path.m_text;
    const std::size_t root = path.m_rootLength;
    if (root == text.size())
        return;

    // The text is rewritten in place: write never runs ahead of read.
    std::size_t read = root;
    std::size_t write = root;
    std::size_t base = root;            // ".." removes nothing before this
    std::size_t dots = 0;               // leading dots of the current segment
    std::size_t segmentLength = 0;      // code points of the current segment so far
    // Plain: only a segment of one or two dots and nothing else is "." or
    // "..", every other one a name; "..." counts three dots and is a name.
    const bool refusesDotNames = path.m_dotNames == Path::DotNames::Refused;
    // The ordinary separators written are the separators in [base, write):
    // a segment holds none. The last of them, or npos.
    auto lastSeparator = [&] {
        for (std::size_t at = write; at > base; --at)
            if (text[at - 1] == Traits::separator)
                return at - 1;
        return std::u16string::npos;
    };
    auto afterTop = [&] {
        const std::size_t last = lastSeparator();
        return last == std::u16string::npos ? base : last + 1;
    };

    while (read < text.size()) {
        const char16_t* at = text.data() + read;
        const Lang::Platform::CodePoint c = Lang::Platform::Utf16::toChar(at, text.data() + text.size());
        const std::size_t next = static_cast<std::size_t>(at - text.data());
        if (Traits::isSeparator(c)) {
            if (dots == 1) {
                write = afterTop();
            } else if (dots == 2 && lastSeparator() != std::u16string::npos) {
                write = lastSeparator(); // the ".." and the segment before it go
                write = afterTop();
            } else if (dots == 2) {
                // Nothing left to remove: the ".." stays for good.
                text[write++] = Traits::separator;
                base = write;
            } else {
                text[write++] = Traits::separator;
            }
            dots = 0;
            segmentLength = 0;
        } else {
            if (c == u'.' && dots == segmentLength) {
                if (++dots == 3 && refusesDotNames)
                    fail("processPathString", "... is illegal", text, write, read);
            } else {
                if (dots >= 2 && refusesDotNames)
                    fail("processPathString", "..<anything> is illegal", text, write, read);
                dots = 0;
            }
            ++segmentLength;
            if (!Traits::isValidChar(c))
                fail("processPathString", Traits::invalidCharsMsg, text, write, read);
            for (std::size_t unit = read; unit < next; ++unit)
                text[write++] = text[unit];
        }
        read = next;
    }

    auto top = [&] {
        const std::size_t last = lastSeparator();
        return last == std::u16string::npos ? base : last;
    };
    if (dots == 1) {
        write = top();
    } else if (dots == 2 && lastSeparator() != std::u16string::npos) {
        write = lastSeparator();
        write = top();
    }
    text.resize(write);

    if (text.size() > root && text.back() == Traits::separator)
        text.pop_back();
}

template class PathStringParser<Win32::PathTraits>;

} // namespace System::Private
