#pragma once

// A file of a scratch directory that each input rewrites only where it
// differs from the input before: a mutant changes a few bytes of a file of
// hundreds of kilobytes, and writing it whole (its pages freed and faulted
// in again) took a tenth of the database-file harness's time.

#include "Targets/ScratchDirectory.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Fuzz {

class InputFile {
public:
    explicit InputFile(std::string name) : m_name(std::move(name)) {}

    // The file name of files holds bytes; its path.
    std::string put(const ScratchDirectory& files, std::string_view bytes);
    // The file is gone.
    void remove(const ScratchDirectory& files);

private:
    std::string m_name;
    std::optional<std::string> m_held; // what the file holds; none when unknown
};

} // namespace Fuzz
