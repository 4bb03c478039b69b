#pragma once
// A motor design as a BurnSim motor file (.bsx, XML): the nozzle, one grain
// element per constant-section grain, each with its own copy of the
// propellant, and the motor's notes, in BurnSim's inch and psi units.
#include <string>
#include <string_view>

#include "design/motor.hpp"
#include "interop/stepped_cores.hpp"
#include "support/result.hpp"

namespace ketterly {

// The whole file for the design, with `throat_d` (m) the sized throat at
// ignition; refuses star, C-slot and end-burner sections, which BurnSim's
// file cannot carry. The notes give the lengths of stepped cores in `units`,
// the pressure that picks the burn-rate law in BurnSim's psi.
Result<WrittenMotor> write_burnsim_motor(const Motor& motor, double throat_d, UnitSystem units = UnitSystem::si);

// Text made safe inside an XML attribute or element: markup characters,
// line feeds and tabs as references, carriage returns and every character
// XML 1.0 does not allow dropped, bytes that are not UTF-8 made U+FFFD.
std::string xml_escape(std::string_view text);

}  // namespace ketterly
