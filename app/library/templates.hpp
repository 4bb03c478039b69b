#pragma once
// The five designs a new motor can start from.
#include <string>
#include <vector>

#include "design/motor.hpp"
#include "json/json.hpp"

namespace ketterly {

struct TemplateEntry {
    std::string id;
    std::string name;
    std::string blurb;
    Motor motor;
};

// A template design: the given grains with the common nozzle, the Wimpy Red
// propellant and the common limits; throat and exit given in inches. A sizing
// mode that carries a value sizes for 600 psi.
Motor template_design(std::string name, std::vector<Grain> grains, double throat_in, double exit_in,
                      ThroatSizingMode sizing);

// Double taper, BATES stack, taper + finocyl, end burner, star; built afresh on every call.
std::vector<TemplateEntry> template_entries();

// The entries as the `templates` query answers them: id, name, blurb, motor.
OrderedJson write_template_entries();

// The built-in Wimpy Red propellant, read from the document the program carries.
Propellant wimpy_red();
// The text of that document.
std::string_view wimpy_red_document();

}  // namespace ketterly
