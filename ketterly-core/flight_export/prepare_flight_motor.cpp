/*
 * Gathers what the flight motor builder needs, one source after another, and hands it over in a
 * single input. The settings check and the curve can each end the work with their own error. The
 * order matters because the dimensions need the curve's propellant mass and the linked case's
 * design.
 */
#include "flight_export/prepare_flight_motor.hpp"

#include "flight_export/export_curve.hpp"
#include "flight_export/flight_export_check.hpp"
#include "flight_export/motor_dimensions.hpp"
#include "support/exchange_folders.hpp"

namespace ketterly {

Result<BuiltFlightMotor> prepare_flight_motor(const std::filesystem::path& shared_folder, const Motor& motor,
                                              std::string_view choice, const std::optional<Live>& live,
                                              const std::optional<WrittenFlightMotor>& written,
                                              const FlightExportContext& context) {
    // A motor without export settings is treated as one with the defaults, not as an error.
    const FlightExport settings = motor.flight_export.value_or(FlightExport{});
    if (auto problem = check_flight_export_inputs(settings)) return fail(std::move(*problem));
    auto curve = curve_for_export(motor, choice, live, {.memo = context.runs}, written);
    if (!curve) return std::move(curve).take_error();
    // The case lookup has no failure path here: whatever it reports as unread travels on to the
    // builder with the rest.
    LinkedCase linked = find_linked_case(motor.case_ref, exchange::subfolder(shared_folder, exchange::kCases));
    const MotorDimensions dims =
        resolve_motor_dimensions(motor.grains, curve->curve.summary.propellant_mass, settings, linked.design);

    FlightBuildInput input;
    // The names go in as diameter, length, loaded mass, and the tests compare the list in that
    // order.
    if (dims.diameter.source == DimensionSource::estimate) input.estimated.emplace_back("diameter_m");
    if (dims.length.source == DimensionSource::estimate) input.estimated.emplace_back("length_m");
    if (dims.loaded_mass.source == DimensionSource::estimate) input.estimated.emplace_back("loaded_mass_kg");
    input.params = std::move(curve->params);
    // The design and the curve's parts are moved out only now, after the dimensions were resolved
    // from them. The curve itself is not moved, as the builder still takes it below.
    input.linked_case = std::move(linked.design);
    input.linked_case_unread = std::move(linked.unread);
    input.designation = settings.designation;
    input.delays = settings.delays;
    input.file_name = context.file_name;
    input.method_label = std::move(curve->method_label);
    input.mass_history = std::move(curve->mass_history);
    input.loaded_mass = dims.loaded_mass.value;
    input.diameter = dims.diameter.value;
    input.length = dims.length.value;
    input.units = context.units;
    return build_flight_motor(motor, curve->curve, input, context.generator, context.written_utc);
}

}  // namespace ketterly
