#pragma once
// The research result file (.ktyresult): one research result made by an
// outside producer, in an envelope naming the format and its version. Ketterly
// only reads it; the result it holds travels on inside a design.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "design/research_result.hpp"
#include "support/result.hpp"

namespace ketterly {

inline constexpr std::string_view research_file_format = "brennock.research-result";
inline constexpr uint32_t research_file_version = 1;

// The most bytes read of one research result file. Results carry curves and
// along-the-core frames, so the cap is generous, but a file chosen by mistake
// (a video, a disk image) is refused before it is read.
inline constexpr std::uint64_t kMaxResearchFileBytes = 64ull * 1024 * 1024;

// Decodes a file's text: the whole envelope and its result first, then the
// format tag, the version (0 and 1 are read, a newer one refused) and the
// content tests of validate_research_result, in that order. Every refusal is
// a sentence for the user.
Result<ResearchResult> read_result_file(std::string_view text);

// Reads the file at `path` (a regular file within the cap, UTF-8 text) and
// decodes it. A file that cannot be read gives "Could not read the file: …".
Result<ResearchResult> open_result_file(const std::filesystem::path& path);

}  // namespace ketterly
