#pragma once
// STEP AP214 (ISO 10303-21) text of triangle meshes: each part becomes a
// faceted boundary representation (a closed shell of planar faces) and a
// product of its own, in millimetres or inches.
//
// Vertices on the same millionth of the file's unit are written once;
// degenerate triangles are left out; a triangle and the one right after it
// that share an edge and lie in one plane become one four-sided face. Equal
// directions within a part are written once and shared.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "export/export_part.hpp"

namespace ketterly {

// The data section as it grows: entity lines "#<id>=<text>;" numbered from 1
// without gaps.
struct StepOutput {
    std::string text;
    std::uint64_t next_id = 1;

    // Appends one entity line and answers its identifier.
    std::uint64_t add(std::string_view entity);
};

// DIRECTION entity texts of one part, with their identifiers.
using StepDirectionCache = std::unordered_map<std::string, std::uint64_t>;

// The whole file. `scale` turns metres into the file's unit, declared as the
// inch when `inch` holds and the millimetre otherwise. The header is stamped
// with utc_now_text().
std::string write_step_file(const std::vector<ExportPart>& parts, double scale, bool inch);

// The same with a given time text, so that output can be compared whole.
std::string write_step_file(const std::vector<ExportPart>& parts, double scale, bool inch,
                            std::string_view time_text);

// A STEP string literal: apostrophes and backslashes doubled, printable ASCII
// as it is, every other character as \X2\<UTF-16 units in hex>\X0\ of its own.
// Bytes that are not UTF-8 count as U+FFFD.
std::string step_string(std::string_view text);

// A STEP real: fixed point with `decimals` digits, correctly rounded, trailing
// zeros removed but the point kept ("1000.", "25.4"); never "-0.", never an
// exponent. A value that is not finite is written "0.".
std::string step_real(double value, int decimals);

// The identifier of the DIRECTION entity of (x, y, z) to 12 decimals, written
// first when the part's cache does not hold it yet.
std::uint64_t step_direction(StepDirectionCache& cache, StepOutput& out, double x, double y, double z);

}  // namespace ketterly
