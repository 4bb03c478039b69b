/*
 * Chooses a reader from the kind string alone and hands back its propellants or its refusal
 * sentence. The two readers here load the YAML text, check its outline, then give propellant nodes
 * to read_openmotor_propellant, so a library entry and a motor's propellant pass the same checks.
 * The first bad library entry ends the import with that entry's refusal, and the entries already
 * read are dropped.
 */
#include "interop/propellant_import.hpp"

#include "interop/burnsim_read.hpp"
#include "interop/openmotor_read.hpp"

namespace ketterly {

namespace {

constexpr const char* kNotLibrary = "This is not an openMotor propellant library.";

// openMotor's propellant library: a "data" sequence of propellants.
Result<std::vector<Propellant>> read_openmotor_library(std::string_view text) {
    auto document = load_openmotor_yaml(text, kNotLibrary);
    if (!document) return std::move(document).take_error();
    // Tested before "data", because a motor keeps a map there and would otherwise get the vaguer
    // kNotLibrary sentence.
    if (ric_file_type(*document) == 3)
        return fail("This is an openMotor motor file, not a propellant library. Import it as a motor, or take its "
                    "propellant from there.");
    const YAML::Node data = yaml_member(*document, "data");
    // A map or a scalar is refused, while an empty sequence passes and gives an empty list.
    if (!data.IsSequence()) return fail(kNotLibrary);
    std::vector<Propellant> propellants;
    for (const YAML::Node& entry : data) {
        auto propellant = read_openmotor_propellant(entry);
        if (!propellant) return std::move(propellant).take_error();
        propellants.push_back(std::move(*propellant));
    }
    return propellants;
}

// The propellant chosen in an openMotor motor.
Result<std::vector<Propellant>> read_openmotor_motor_propellant(std::string_view text) {
    auto document = read_ric_document(text);
    if (!document) return std::move(document).take_error();
    const YAML::Node chosen = yaml_member(document->data, "propellant");
    // A bare name such as "propellant: KNSB" is a scalar and is refused too.
    if (!chosen.IsMap()) return fail("The openMotor motor has no propellant chosen.");
    auto propellant = read_openmotor_propellant(chosen);
    if (!propellant) return std::move(propellant).take_error();
    return std::vector<Propellant>{std::move(*propellant)};
}

}  // namespace

// The comparisons are exact, so "YAML" and "" fall through to the refusal.
Result<std::vector<Propellant>> import_propellant_file(std::string_view kind, std::string_view text) {
    if (kind == "yml" || kind == "yaml") return read_openmotor_library(text);
    if (kind == "ric") return read_openmotor_motor_propellant(text);
    if (kind == "xml" || kind == "bsx") return read_burnsim_file(text);
    return fail(kUnreadablePropellantKind);
}

}  // namespace ketterly
