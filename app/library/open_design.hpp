#pragma once
// Opening a design file, or importing an openMotor motor, for the page.
#include <optional>
#include <string>

#include "context/app_context.hpp"
#include "design/motor.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

struct OpenedDesign {
    std::string path;  // empty for an imported motor, which has no design file yet
    Motor motor;
};

// Opens `path`, or asks with the open dialog when none; none when the user cancelled.
Result<std::optional<OpenedDesign>> open_design(const AppHandle& app, const std::optional<std::string>& path);

// The answer {"path":…,"motor":…} as compact text, the design written as
// every answer carrying a whole design writes it.
std::string opened_design_text(const OpenedDesign& opened);

}  // namespace ketterly
