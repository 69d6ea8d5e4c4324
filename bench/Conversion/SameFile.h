#pragma once

#include <filesystem>
#include <string>

namespace ConversionBench {

// The bytes of the database GUID in the header, which every new file draws
// afresh.
inline constexpr std::size_t guidOffset = 700;
inline constexpr std::size_t guidLength = 16;

// Whether files a and b are equal byte for byte apart from the GUID. When
// they are not, difference tells where.
bool sameApartFromGuid(const std::filesystem::path& a, const std::filesystem::path& b, std::string& difference);

} // namespace ConversionBench
