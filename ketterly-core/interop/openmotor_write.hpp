#pragma once
// A motor design as an openMotor motor file (.ric, YAML): openMotor's fixed
// simulation settings, its grains, the nozzle and one propellant. Shapes and
// settings openMotor lacks are translated with a note; values openMotor would
// quietly replace refuse the export with a sentence naming the value and the
// range openMotor accepts.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ballistics/sim_result.hpp"
#include "design/motor.hpp"
#include "interop/stepped_cores.hpp"
#include "support/result.hpp"

namespace ketterly {

// The whole file for the design, with `throat_d` (m) the sized throat at the
// start of the burn; the design's own throat field is not read. The notes give
// their quantities in `units`. `run`, the steps of the design's standard run,
// gives the notes that weigh openMotor's run against Ketterly's; without it
// they are left out.
Result<WrittenMotor> write_ric_motor(const Motor& motor, double throat_d, UnitSystem units = UnitSystem::si,
                                     std::span<const SimStep> run = {});

// Appends one grain block: its properties sorted by key, then its type.
void write_ric_grain(std::string& out, std::string_view type, std::vector<std::pair<std::string, std::string>> properties);

// The propellant block, with a temperature that gives openMotor the design's
// delivered c*; may append notes.
Result<std::string> write_ric_propellant(const Propellant& propellant, std::vector<std::string>& notes,
                                         UnitSystem units = UnitSystem::si);

// None when `value` is a finite number from `lo` to `hi`; otherwise the
// sentence refusing it, naming `what` and the range.
std::optional<std::string> check_ric_range(std::string_view what, double value, double lo, double hi);

// A single-quoted YAML scalar on one line: trimmed, line breaks made blanks,
// quotes doubled. A text holding characters a single-quoted scalar cannot
// carry (other controls, YAML 1.1's other line breaks, the byte-order mark)
// is written double-quoted with those as escapes, so it reads back the same.
std::string one_line_text(std::string_view text);

}  // namespace ketterly
