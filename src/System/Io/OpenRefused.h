#pragma once

#include "Lang/ErrnoException.h"
#include "Lang/TypeName.h"
#include "System/Path.h"

#include <string>

namespace System::Io {

// The host refused to open a file: the message names the file, as its
// opener shows it; path() says which file it was, so that a caller can tell
// the files it opens apart without reading the message.
class OpenRefused : public Lang::ErrnoException {
public:
    // Message what + ": " + the host's text for error (Lang::ErrnoException).
    OpenRefused(const Path& path, const std::string& what, int error);

    OpenRefused(const OpenRefused&) = default;
    OpenRefused& operator=(const OpenRefused&) = default;
    ~OpenRefused() override;

    // The file that was to be opened.
    const Path& path() const noexcept { return m_path; }

private:
    Path m_path; // the file that was to be opened
};

LANG_TYPE_NAME(OpenRefused, "class System::Io::OpenRefused")

} // namespace System::Io
