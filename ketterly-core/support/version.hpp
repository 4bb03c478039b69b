#pragma once
// The program's name and version, as the page, the presence record and the
// documents' generator texts carry them. The version is the project's, set
// once in the top-level CMakeLists.
#include <string_view>

namespace ketterly {

inline constexpr std::string_view kAppName = "Ketterly";
inline constexpr std::string_view kAppVersion = KETTERLY_VERSION;
inline constexpr std::string_view kGeneratorText = "Ketterly " KETTERLY_VERSION;

}  // namespace ketterly
