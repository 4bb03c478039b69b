/*
 * Settles a motor's diameter, length and loaded mass, and remembers for each where it came from.
 * The resolver tries the typed value, then the linked case, then an estimate; the source it
 * records later picks the wording for a comment or the tag in a JSON answer. The estimate's
 * constants feed both the numbers and the words, so the two stay in step when a constant changes.
 */
#include "flight_export/motor_dimensions.hpp"

#include <algorithm>
#include <cmath>

#include "case_link/case_id.hpp"
#include "export/rasp_eng.hpp"
#include "support/exchange_folders.hpp"
#include "support/unit_words.hpp"

namespace ketterly {

namespace {

// A case wall and closures around the widest grain, and room for the
// closures and nozzle beyond the grain stack, as hobby motors commonly have.
constexpr double kEstimatedWall = 0.006;          // m, added to the widest grain
constexpr double kEstimatedClosures = 0.05;       // m, added to the stack length
// Loaded mass over propellant mass: 1 kg of propellant gives 1.8 kg loaded, of which 0.8 kg is
// hardware.
constexpr double kEstimatedMassPerPropellant = 1.8;

// A missing, zero, negative or non-finite value counts as not given, and the next source is tried.
bool usable(const std::optional<double>& x) { return x && std::isfinite(*x) && *x > 0.0; }
bool usable(double x) { return std::isfinite(x) && x > 0.0; }

}  // namespace

std::string_view dimension_source_text(DimensionSource source) {
    switch (source) {
        case DimensionSource::typed: return "typed";
        case DimensionSource::case_design: return "case";
        case DimensionSource::estimate: return "estimate";
    }
    // Reached only by a value that is none of the enumerators.
    return "estimate";
}

namespace {

// Only the estimate leaves the switch, so its rule is added in one place; the other sources ignore
// that argument.
std::string source_words(DimensionSource source, std::string_view from_case, const std::string& estimate) {
    switch (source) {
        case DimensionSource::typed: return "as typed on the Export page";
        case DimensionSource::case_design: return "the linked case's " + std::string(from_case);
        case DimensionSource::estimate: break;
    }
    return "Ketterly's estimate, " + estimate;
}

}  // namespace

std::string diameter_source_words(DimensionSource source) {
    return source_words(source, "outside diameter",
                        "the widest grain plus " + length_words(kEstimatedWall, 0, UnitSystem::si));
}

std::string length_source_words(DimensionSource source) {
    return source_words(source, "overall length",
                        "the grain stack plus " + length_words(kEstimatedClosures, 0, UnitSystem::si));
}

std::string loaded_mass_source_words(DimensionSource source) {
    return source_words(source, "hardware plus the propellant",
                        trimmed_decimal(kEstimatedMassPerPropellant, 2) + " times the propellant mass");
}

// Each quantity is decided on its own, so one result may mix a typed diameter, a case length and
// an estimated mass. With no grains the widest diameter and the stack are zero, and the estimates
// shrink to 6 mm and 50 mm.
MotorDimensions resolve_motor_dimensions(const std::vector<Grain>& grains, double propellant_mass,
                                         const FlightExport& settings, const std::optional<CaseDesign>& linked_case) {
    double widest = 0.0, stack = 0.0;
    for (const Grain& g : grains) {
        widest = std::max(widest, g.od);
        stack += g.length;
    }
    const Interface* offered = linked_case ? &linked_case->interface : nullptr;
    MotorDimensions d;

    if (usable(settings.diameter)) d.diameter = {*settings.diameter, DimensionSource::typed};
    else if (offered && usable(offered->case_od)) d.diameter = {*offered->case_od, DimensionSource::case_design};
    else d.diameter = {widest + kEstimatedWall, DimensionSource::estimate};

    // An overhang that is absent or not above zero counts as none and does not rule out the case's
    // length. A case 0.5 m long with 0.02 m of overhang gives 0.52 m. The sum is tested again
    // because two finite numbers can still overflow.
    const double overhang = offered && usable(offered->aft_overhang) ? *offered->aft_overhang : 0.0;
    if (usable(settings.length)) d.length = {*settings.length, DimensionSource::typed};
    else if (offered && usable(offered->overall_length) && usable(*offered->overall_length + overhang))
        d.length = {*offered->overall_length + overhang, DimensionSource::case_design};
    else d.length = {stack + kEstimatedClosures, DimensionSource::estimate};

    // The case offers hardware only, so the propellant is added: 1.2 kg of hardware and 2 kg of
    // propellant give 3.2 kg, where the estimate would say 3.6 kg. A typed mass is taken as the
    // total, with nothing added.
    if (usable(settings.loaded_mass)) d.loaded_mass = {*settings.loaded_mass, DimensionSource::typed};
    else if (offered && usable(offered->hardware_mass) && usable(*offered->hardware_mass + propellant_mass))
        d.loaded_mass = {*offered->hardware_mass + propellant_mass, DimensionSource::case_design};
    else d.loaded_mass = {kEstimatedMassPerPropellant * propellant_mass, DimensionSource::estimate};
    return d;
}

void write_sourced_value_field(OrderedJson& answer, std::string_view name, const SourcedValue& value) {
    OrderedJson field = OrderedJson::object();
    // JSON has no infinity or NaN, so such a value becomes an explicit null and the source is
    // still written beside it.
    field["value"] = std::isfinite(value.value) ? OrderedJson(value.value) : OrderedJson(nullptr);
    field["source"] = std::string(dimension_source_text(value.source));
    answer[std::string(name)] = std::move(field);
}

}  // namespace ketterly
