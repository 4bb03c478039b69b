#pragma once
// SHA-256 of bytes in memory: the design's content hash, and what tells one
// version of a file another program wrote from the next.
#include <string>
#include <string_view>

namespace ketterly {

// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view text);

}  // namespace ketterly
