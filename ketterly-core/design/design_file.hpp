#pragma once
// The design file (.kty): one motor design with the performance summary the
// user last saw, in a document that names its format and version.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "design/motor.hpp"
#include "design/saved.hpp"
#include "support/read_file.hpp"
#include "support/result.hpp"
#include "support/version.hpp"

namespace ketterly {

inline constexpr std::string_view design_file_format = "brennock.ketterly.design";
inline constexpr uint32_t design_file_version = 1;
inline constexpr std::string_view design_file_generator = kGeneratorText;

// The largest design file Ketterly reads, and so the largest it writes: a
// design it saved can always be opened again.
inline constexpr std::uint64_t kMaxDesignFileBytes = kMaxDocumentBytes;

struct DesignFile {
    std::string format;
    uint32_t version = design_file_version;
    std::string generator;
    Motor motor;
    std::optional<Saved> summary;
};

// The document text: indented by two spaces, no final line break. Refuses a
// design holding a number that is not finite (it would be written as null
// and the file could not be opened again) and a document over
// kMaxDesignFileBytes; nothing is written then. A summary figure that is not
// finite is written as absent.
Result<std::string> write_design_file(const Motor& motor, const std::optional<Saved>& summary);

// Reads a whole file's text: byte-order marks at the start are skipped, then
// the format, version and record are checked in turn; each refusal is a
// sentence for the user.
Result<DesignFile> read_design_file(std::string_view text);

}  // namespace ketterly
