#pragma once
// Reading a whole file into memory.
#include <filesystem>
#include <string>

#include "support/result.hpp"

namespace ketterly {

// The file's bytes; the failure is the system's error text alone.
Result<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace ketterly
