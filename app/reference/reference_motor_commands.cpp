/*
 * Answers the page's five reference motor commands: size a motor, print its build sheet, open it
 * as a design, write one test plan, or file a plan for its nozzles. The handlers read their
 * arguments first, in order, and do the engineering afterwards, so a malformed argument is
 * reported before a refusal to size. Each step hands back a result, and the first failure becomes
 * the command's error text. Four handlers size an instance and pass it on; the saving one gives
 * the request to a planner and then writes files.
 */
#include "files/page_paths.hpp"
#include "files/shared_folders.hpp"
#include "design/motor_json.hpp"
#include "json/record.hpp"
#include "json/write.hpp"
#include "reference/build_sheet.hpp"
#include "reference/instance_json.hpp"
#include "reference/reference_commands.hpp"
#include "reference/reference_motor.hpp"
#include "reference/test_plan_files.hpp"
#include "support/exchange_folders.hpp"

namespace ketterly {

namespace {

// What every reference command sizes: the request, and beside it the page's
// unit choice ("si" or "imperial"; absent or null: SI), in which the
// sentences write their numbers.
struct SizingArgs {
    InstanceRequest request;
    UnitSystem units = UnitSystem::si;
};

// The request is read before the units, so when both are faulty the error names `request`. That
// reader's error gets the command and argument name added here, while the units reader is given
// the command's name and its error passes through as it is.
Result<SizingArgs> sizing_args(const CommandCall& call) {
    auto request = read_instance_request(call.args.json("request"));
    if (!request) return fail(invalid_args_text(call.name, "request", request.error()));
    auto units = read_units_arg(call.name, call.args.json("units"));
    if (!units) return std::move(units).take_error();
    return SizingArgs{std::move(*request), *units};
}

Result<ReferenceInstance> sized_motor(const CommandCall& call, const SizingArgs& asked) {
    return size_reference_motor(call.args.propellant(), asked.request, asked.units);
}

// An argument after `request`, read here rather than by the router so that
// the arguments are judged in their order: the first faulty one is named.
Result<std::string> text_arg(const CommandCall& call, std::string_view key) {
    auto value = read_command_arg(call.name, ArgSpec{key, ArgKind::text}, call.payload);
    if (!value) return std::move(value).take_error();
    return std::get<std::string>(std::move(*value));
}

// Has three outcomes: an error for a value of the wrong kind, an empty optional when no number was
// given, and the number itself. The caller picks the default.
Result<std::optional<double>> number_or_null_arg(const CommandCall& call, std::string_view key) {
    auto value = read_command_arg(call.name, ArgSpec{key, ArgKind::number_or_null}, call.payload);
    if (!value) return std::move(value).take_error();
    if (const double* number = std::get_if<double>(&*value)) return std::optional<double>(*number);
    return std::optional<double>();
}

}  // namespace

CommandAnswer reference_instance_command(const CommandCall& call) {
    auto asked = sizing_args(call);
    if (!asked) return CommandAnswer::error(asked.error());
    auto instance = sized_motor(call, *asked);
    if (!instance) return CommandAnswer::error(instance.error());
    return CommandAnswer::value(write_reference_instance(*instance));
}

// The units are used twice: once in sizing, for the sentences the instance carries, and again for
// the sheet's own text. Both must get the same choice or one page would mix the two systems.
CommandAnswer reference_build_sheet_command(const CommandCall& call) {
    auto asked = sizing_args(call);
    if (!asked) return CommandAnswer::error(asked.error());
    auto instance = sized_motor(call, *asked);
    if (!instance) return CommandAnswer::error(instance.error());
    return CommandAnswer::value(write_build_sheet(build_sheet(*instance, asked->units)));
}

CommandAnswer reference_as_motor_command(const CommandCall& call) {
    auto asked = sizing_args(call);
    if (!asked) return CommandAnswer::error(asked.error());
    auto nozzle_id = text_arg(call, "nozzle");
    if (!nozzle_id) return CommandAnswer::error(nozzle_id.error());
    auto exit_ratio = number_or_null_arg(call, "exitRatio");
    if (!exit_ratio) return CommandAnswer::error(exit_ratio.error());
    auto instance = sized_motor(call, *asked);
    if (!instance) return CommandAnswer::error(instance.error());
    auto nozzle = instance_nozzle(*instance, *nozzle_id);
    if (!nozzle) return CommandAnswer::error(nozzle.error());
    // Without a number the exit has eight times the throat's area, which makes its diameter
    // sqrt(8), about 2.83, times the throat's.
    const double ratio = exit_ratio->value_or(8.0);
    const Motor motor = instance_as_motor(*instance, call.args.propellant(), **nozzle, ratio);
    // A number past the double's range would reach the page as null, and the
    // design could never be read back.
    if (!all_numbers_finite(write_motor(motor)))
        return CommandAnswer::error("The reference motor holds a value that is not a number, so it cannot be opened "
                                    "as a design. Check the hardware profile's numbers and size it again.");
    return CommandAnswer::written(write_motor_compact(motor));
}

CommandAnswer reference_test_plan_command(const CommandCall& call) {
    auto asked = sizing_args(call);
    if (!asked) return CommandAnswer::error(asked.error());
    auto nozzle_id = text_arg(call, "nozzle");
    if (!nozzle_id) return CommandAnswer::error(nozzle_id.error());
    auto campaign = text_arg(call, "campaign");
    if (!campaign) return CommandAnswer::error(campaign.error());
    auto instance = sized_motor(call, *asked);
    if (!instance) return CommandAnswer::error(instance.error());
    auto nozzle = instance_nozzle(*instance, *nozzle_id);
    if (!nozzle) return CommandAnswer::error(nozzle.error());
    // Blockers such as the placeholder hardware are refused here, not in the sizing, so the same
    // instance can still be shown or opened as a design.
    auto plan = test_plan_for(*instance, **nozzle, *campaign, call.args.propellant());
    if (!plan) return CommandAnswer::error(plan.error());
    return CommandAnswer::value(write_test_plan(*plan));
}

CommandAnswer save_test_plans_command(const CommandCall& call) {
    auto asked = sizing_args(call);
    if (!asked) return CommandAnswer::error(asked.error());
    auto campaign = text_arg(call, "campaign");
    if (!campaign) return CommandAnswer::error(campaign.error());
    // The folder is found before the plans are built, so a missing folder is reported ahead of a
    // sizing refusal.
    auto shared = shared_folder(call.app);
    if (!shared) return CommandAnswer::error(shared.error());
    // The whole set is built before the first file is touched: a refusal at the second nozzle
    // leaves nothing written for the first.
    auto plans = test_plans_for_nozzles(call.args.propellant(), asked->request, *campaign, asked->units);
    if (!plans) return CommandAnswer::error(plans.error());
    auto saved = save_test_plan_files(exchange::subfolder(*shared, exchange::kTestPlans), *plans);
    if (!saved) return CommandAnswer::error(saved.error());
    // Starts as an array, and the paths go in as the save returned them, so the page can match
    // them to the nozzles by position.
    OrderedJson paths = OrderedJson::array();
    for (const auto& p : *saved) paths.push_back(page_text_of_path(p.native()));
    return CommandAnswer::value(std::move(paths));
}

}  // namespace ketterly
