#pragma once
// The three-dimensional signed distance field of every grain of a motor, from
// which the page draws the burning surface at any web (where the field equals
// the web). Equal grains share one field.
//
// The reply is one little-endian buffer: a u32 header length H (a multiple of
// 4), the compact JSON header padded with spaces to H bytes, then the f32
// values of every field in the header's order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/motor.hpp"
#include "support/result.hpp"

namespace ketterly {

// Frames a header and the values as the reply buffer.
std::vector<uint8_t> burn_field_bytes(const std::string& header, const std::vector<float>& values);

// The buffer for a validated grain stack. "draft" and "fine" choose those
// details (exact text); anything else is normal. Refuses a stack so large
// that the reply would need more memory than any real motor does.
Result<std::vector<uint8_t>> build_burn_field(const std::vector<Grain>& grains, std::string_view detail);

// The `burn_field` answer: validates the whole design, then builds the buffer.
Result<std::vector<uint8_t>> burn_field_command(const Motor& motor, const std::optional<std::string>& detail);

}  // namespace ketterly
