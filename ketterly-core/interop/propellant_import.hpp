#pragma once
// Propellants from another program's file: openMotor propellant libraries
// (.yml, .yaml) and motors (.ric), BurnSim propellants and motors (.xml, .bsx).
// The kind is the file name's extension in ASCII lower case; the content is
// never used to guess it. Ketterly's own .bkprop files are not read here.
#include <string_view>
#include <vector>

#include "propellant/propellant.hpp"
#include "support/result.hpp"

namespace ketterly {

inline constexpr const char* kUnreadablePropellantKind = "Ketterly cannot read propellants from that kind of file.";

// Every propellant the file holds, in file order (possibly none), or the
// reader's refusal sentence.
Result<std::vector<Propellant>> import_propellant_file(std::string_view kind, std::string_view text);

}  // namespace ketterly
