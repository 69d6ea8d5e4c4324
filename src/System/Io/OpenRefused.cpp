/*
 * Carries the refused file's path beside the error, keeping its own copy.
 */
#include "System/Io/OpenRefused.h"

namespace System::Io {

OpenRefused::OpenRefused(const Path& path, const std::string& what, int error)
    : Lang::ErrnoException(what, error), m_path(path)
{
}

OpenRefused::~OpenRefused() = default;

} // namespace System::Io
