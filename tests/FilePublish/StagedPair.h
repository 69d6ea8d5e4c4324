#pragma once

// A staging of an output as the converter asks for one: the companion is
// the output's path with the extension "db" (none when it has that
// extension already), and messages show the output as its host name.

#include "FilePublish/StagedOutput.h"
#include "System/HostPath.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace Testing {

inline System::Path companionOf(const System::Path& output)
{
    std::string name = System::hostFileName(output);
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    std::string extension = hasExtension ? name.substr(dot + 1) : std::string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "db")
        return System::Path();
    return System::systemPath((hasExtension ? name.substr(0, dot) : name) + ".db");
}

class StagedPair : public FilePublish::StagedOutput {
public:
    explicit StagedPair(const System::Path& output)
        : StagedOutput(output, companionOf(output), System::hostFileName(output))
    {
    }
};

} // namespace Testing
