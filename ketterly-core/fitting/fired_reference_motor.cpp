/*
 * Gives a firing on a reference design its motor, from the plan in the firing's folder or by
 * sizing the design again. The folder is searched first, and a plan counts only if it names the
 * same design as the firing's record. Both ways end in the same conversion with the same exit
 * ratio. A plan that is absent, unusable or for another design only leads to sizing, with a note
 * saying why, whereas a matching plan with impossible numbers is an error.
 */
#include "fitting/fired_reference_motor.hpp"

#include <cmath>
#include <cstdint>
#include <system_error>

#include "reference/reference_motor.hpp"
#include "reference/sizing.hpp"
#include "support/folder_file.hpp"
#include "support/read_file.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

// Infinity is greater than zero, so the comparison alone would let it through; NaN fails both
// tests.
bool positive(double x) { return std::isfinite(x) && x > 0.0; }

// The sizing's default exit: an area ratio of 8.
constexpr double kExitAreaRatio = 8.0;

// A plan is another program's file: more segments than any test stand holds
// would only make a motor too large to simulate.
constexpr uint64_t kMostPlanSegments = 64;

}  // namespace

// The first name present decides. Only a missing file moves the search on to the next name; any
// other failure ends it with a reason, so an unreadable test-plan.json is reported even when a
// good plan.json lies beside it.
FiringPlan find_firing_plan(const fs::path& firing_folder) {
    // Without a firing folder there is no plan beside the firing.
    if (firing_folder.empty()) return {};
    for (const char* name : kFiringPlanFiles) {
        // The folder's own plan only, opened without following a link: a link may lead anywhere.
        auto bytes = read_file_in(firing_folder, name, kMaxDocumentBytes);
        if (!bytes) {
            // The cause is told apart by the error's text, so these two tests depend on the
            // wording the file reader uses.
            if (is_missing_file_text(bytes.error())) continue;
            if (bytes.error() == kSymbolicLinkText)
                return {std::nullopt, std::string(name) + " is a link to another file, and Ketterly reads a firing's "
                                                          "test plan only from the firing's own folder"};
            return {std::nullopt, std::string(name) + " could not be opened (" + bytes.error() + ")"};
        }
        auto plan = read_test_plan_file(name, *bytes);
        if (!plan) return {std::nullopt, plan.error()};
        return {std::move(*plan), std::nullopt};
    }
    return {};
}

// Checks all the plan's numbers before using them, then fills in a sized instance by hand so that
// the usual conversion can build the motor.
Result<Motor> motor_from_plan(const TestPlan& plan, const Propellant& propellant) {
    // The core must be strictly narrower than the grain: 45 mm in a 45 mm grain leaves no
    // propellant. The limit of 64 segments also means the later cast to unsigned loses nothing.
    const bool buildable = plan.segments > 0 && plan.segments <= kMostPlanSegments && positive(plan.grain_od_m) &&
                           positive(plan.core_d_m) && positive(plan.seg_len_m) && positive(plan.throat_d_m) &&
                           plan.core_d_m < plan.grain_od_m;
    if (!buildable)
        return fail("the test plan for " + plan.design_id + " " + plan.nozzle_id +
                    " does not hold a grain and a throat Ketterly can build. Publish the firing again from Tamsel, "
                    "or remove the plan file beside it.");
    // The same motor the sized instance gives, from the plan's own numbers.
    ReferenceInstance instance;
    instance.design_id = plan.design_id;
    instance.purpose = plan.purpose;
    instance.seg_len_m = plan.seg_len_m;
    instance.core_d_m = plan.core_d_m;
    instance.grain_od_m = plan.grain_od_m;
    // Not read from the plan: each motor built from a plan gets this same pressure limit.
    instance.allowable_pa = 6894757.293168;  // 1000 psi
    ReferenceNozzle nozzle;
    nozzle.id = plan.nozzle_id;
    nozzle.throat_d_m = plan.throat_d_m;
    instance.segments = static_cast<unsigned>(plan.segments);
    Motor motor = instance_as_motor(instance, propellant, nozzle, kExitAreaRatio);
    // The motor comes from a plan and not from a saved design, so it must not claim a revision.
    motor.revision.reset();
    // Set after the conversion so that the plan has the last word; its one flag covers both ends
    // of each segment.
    for (Grain& grain : motor.grains) grain.inhibit_top = grain.inhibit_bottom = plan.ends_inhibited;
    motor.notes = "Built from the test plan for reference design " + plan.design_id + " (" +
                  (plan.purpose == FiringPurpose::erosive_characterization ? "Erosive characterization"
                                                                           : "Base-rate series: measuring a and n") +
                  "), nozzle " + plan.nozzle_id + ".";
    return motor;
}

namespace {

Result<Motor> sized_reference_motor(const std::string& label, const ReferenceDesign& design,
                                    const Propellant& propellant, const Hardware& hardware,
                                    const ModelInputs& inputs) {
    const std::string id(design.id);
    auto instance = size_reference_design(design, propellant, inputs, hardware, std::nullopt);
    if (!instance) return fail(label + ": could not size " + id + " for this propellant: " + instance.error());
    // Checked before front() is called below, which is undefined on an empty vector. Of several
    // nozzles the first is taken.
    if (instance->nozzles.empty()) return fail(label + ": " + id + " produced no nozzle");
    return instance_as_motor(*instance, propellant, instance->nozzles.front(), kExitAreaRatio);
}

}  // namespace

Result<Motor> fired_reference_motor(const std::string& label, const ReferenceDesign& design,
                                    const fs::path& firing_folder, const Propellant& propellant,
                                    const Hardware& hardware, const ModelInputs& inputs,
                                    std::vector<std::string>& notes) {
    const std::string name(design.id);
    const FiringPlan found = find_firing_plan(firing_folder);
    // A plan for another design describes other hardware, so its dimensions are not used.
    if (found.plan && found.plan->design_id == name) {
        const TestPlan& plan = *found.plan;
        // Noted before the motor is built, so the note remains even if the plan's numbers are then
        // refused.
        notes.push_back(label + ": built from the test plan published with the firing (" + plan.design_id + " " +
                        plan.nozzle_id + ").");
        auto motor = motor_from_plan(plan, propellant);
        // The plan's error does not know which firing it concerns, so the label is added here.
        if (!motor) return fail(label + ": " + motor.error());
        return motor;
    }
    // A plan that gets here is for another design, since a matching one has already returned. A
    // plan and a reason are never both set, so exactly one of these three notes is added.
    if (found.plan)
        notes.push_back(label + ": the test plan beside it is for " + found.plan->design_id + ", not the " + name +
                        " its record names, so " + name + " was sized from the hardware profile on screen.");
    else if (found.unusable)
        notes.push_back(label + ": " + *found.unusable + ", so " + name +
                        " was sized from the hardware profile on screen.");
    else
        notes.push_back(label + ": no test plan was published with it, so " + name +
                        " was sized from the hardware profile on screen. Check that the profile is the hardware that "
                        "was fired.");
    return sized_reference_motor(label, design, propellant, hardware, inputs);
}

}  // namespace ketterly
