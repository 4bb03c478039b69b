/*
 * Turns a sized reference motor and one of its nozzles into a test plan, and carries plans to and
 * from JSON text. The record shapes at the top tie each JSON key to a struct member, and the
 * readers and the writers both work from them. Control runs from build_test_plan, which refuses
 * blocked designs and sets the alarm limits, through test_plan_for, which adds the propellant's
 * revision, to test_plan_document_text. read_test_plan_file goes the other way, checking the
 * document envelope as well as the record.
 */
#include "reference/test_plan.hpp"

#include "json/document_envelope.hpp"
#include "json/record.hpp"
#include "json/write.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace {

// Maps the words in a plan file to purposes, for reading. Writing goes through
// firing_purpose_text, so a new purpose needs the same word in both places or a written plan
// cannot be read back. These words are file format: changing one makes saved plans unreadable.
const std::vector<std::pair<std::string_view, FiringPurpose>>& purpose_names() {
    static const std::vector<std::pair<std::string_view, FiringPurpose>> names = {
        {"base_rate", FiringPurpose::base_rate},
        {"erosive_characterization", FiringPurpose::erosive_characterization},
    };
    return names;
}

// Pairs the reader with the writer so that the plan's shape can treat a purpose like any other
// field kind.
const auto purpose_kind = kind_of(read_firing_purpose, [](FiringPurpose p) {
    return OrderedJson(std::string(firing_purpose_text(p)));
});

// Built on first use and kept for the life of the program, so handing out a reference is sound.
// The keys are file format and should outlive a renaming of the members.
const RecordShape<IgnitionEstimate>& ignition_shape() {
    static const RecordShape<IgnitionEstimate> shape{
        "IgnitionEstimate",
        {
            required("method", &IgnitionEstimate::method, text_kind),
            required("p_ign_pa", &IgnitionEstimate::p_ign_pa, f64_kind),
            required("ratio", &IgnitionEstimate::ratio, f64_kind),
            required("peak_eps", &IgnitionEstimate::peak_eps, f64_kind),
        },
    };
    return shape;
}

const RecordShape<Channel>& channel_shape() {
    // In the third entry the first word is the helper that makes a key compulsory, while the
    // quoted one is the channel's own field.
    static const RecordShape<Channel> shape{
        "Channel",
        {
            required("kind", &Channel::kind, text_kind),
            required("position", &Channel::position, text_kind),
            required("required", &Channel::required, bool_kind),
            required("min_range_pa", &Channel::min_range_pa, f64_kind),
        },
    };
    return shape;
}

const RecordShape<TestPlan>& plan_shape() {
    using P = TestPlan;
    // Three keys may be absent: the design revision, the propellant id and the propellant
    // revision. A new field added as required would make plans written before it unreadable.
    static const RecordShape<TestPlan> shape{
        "TestPlan",
        {
            required("format", &P::format, text_kind),
            required("version", &P::version, u32_kind),
            required("design_id", &P::design_id, text_kind),
            optional("design_revision", &P::design_revision, u32_kind),
            required("purpose", &P::purpose, purpose_kind),
            required("campaign_id", &P::campaign_id, text_kind),
            required("propellant", &P::propellant, text_kind),
            optional("propellant_id", &P::propellant_id, text_kind),
            optional("propellant_revision", &P::propellant_revision, u32_kind),
            required("nozzle_id", &P::nozzle_id, text_kind),
            required("throat_d_m", &P::throat_d_m, f64_kind),
            required("grain_od_m", &P::grain_od_m, f64_kind),
            required("core_d_m", &P::core_d_m, f64_kind),
            required("segments", &P::segments, usize_kind),
            required("seg_len_m", &P::seg_len_m, f64_kind),
            required("segment_gap_m", &P::segment_gap_m, f64_kind),
            required("total_grain_len_m", &P::total_grain_len_m, f64_kind),
            required("expected_grain_mass_kg", &P::expected_grain_mass_kg, f64_kind),
            required("ends_inhibited", &P::ends_inhibited, bool_kind),
            required("channels", &P::channels, list_of(record_of(channel_shape()))),
            required("expected_p_no_erosion_pa", &P::expected_p_no_erosion_pa, f64_kind),
            required("expected_p_worst_pa", &P::expected_p_worst_pa, f64_kind),
            required("worst_method", &P::worst_method, text_kind),
            required("by_model", &P::by_model, list_of(record_of(ignition_shape()))),
            required("alarm_pressure_pa", &P::alarm_pressure_pa, f64_kind),
            required("min_transducer_range_pa", &P::min_transducer_range_pa, f64_kind),
            required("expected_g_aft", &P::expected_g_aft, f64_kind),
            required("notes", &P::notes, list_of(text_kind)),
        },
    };
    return shape;
}

// Gives the person fitting the transducer a place in words for the two known taps. Any other tap
// name is passed on unchanged, so a new tap still gets its channel.
std::string tap_position(std::string_view tap) {
    if (tap == "head") return "Forward closure, ahead of the first segment's forward face.";
    if (tap == "aft")
        return "Aft closure or nozzle holder, upstream of the convergent section, at the downstream end of the grain.";
    return std::string(tap);
}

}  // namespace

Result<FiringPurpose> read_firing_purpose(const Json& value) {
    // The type test must come first, because get_ref on a value that is not a string throws
    // instead of returning a failure.
    if (!value.is_string()) return invalid_type(value, "a string");
    return variant_from_text(value.get_ref<const std::string&>(), purpose_names());
}

Result<IgnitionEstimate> read_ignition_estimate(const Json& value) { return read_record(ignition_shape(), value); }
OrderedJson write_ignition_estimate(const IgnitionEstimate& e) { return write_record(ignition_shape(), e); }

// Reads the record by itself, for a plan already held as JSON. The checks on format and on too new
// a version belong to read_test_plan_file.
Result<TestPlan> read_test_plan(const Json& value) { return read_record(plan_shape(), value); }
OrderedJson write_test_plan(const TestPlan& plan) { return write_record(plan_shape(), plan); }

// The nozzle has to be one of this instance's own: the grain comes from the instance, while
// throat, pressures and estimates come from the nozzle.
Result<TestPlan> build_test_plan(const ReferenceInstance& instance, const ReferenceNozzle& nozzle,
                                 std::string_view campaign_id, const std::optional<std::string>& propellant_id) {
    // The instance's list also holds the nozzles' blockers, so a fault in N1 stops a plan for N2
    // as well. hardware_ok is tested separately because a safety factor of zero leaves it false
    // without a failed-check sentence.
    if (!instance.blockers.empty() || !instance.hardware_ok)
        return fail("This reference instance cannot be sent to a test stand yet: " +
                    joined_sentences(instance.blockers));
    // Also guards the front() call below, which needs at least one estimate.
    if (nozzle.ignition.empty())
        return fail("No model produced an ignition estimate, so there are no alarm limits to send.");
    const IgnitionEstimate* worst = &nozzle.ignition.front();
    // The worst is sought among this nozzle's estimates and not taken from instance.worst_p_pa,
    // which is one figure for the whole instance. The limits therefore fit the throat that will be
    // fired.
    for (const auto& e : nozzle.ignition)
        if (e.p_ign_pa >= worst->p_ign_pa) worst = &e;  // the later of equals

    // Format and version are not set here, so they keep the values TestPlan starts with.
    TestPlan plan;
    plan.design_id = instance.design_id;
    plan.design_revision = 1;
    plan.purpose = instance.purpose;
    plan.campaign_id = std::string(campaign_id);
    plan.propellant = instance.propellant;
    plan.propellant_id = propellant_id;
    plan.nozzle_id = nozzle.id;
    plan.throat_d_m = nozzle.throat_d_m;
    plan.grain_od_m = instance.grain_od_m;
    plan.core_d_m = instance.core_d_m;
    plan.segments = instance.segments;
    plan.seg_len_m = instance.seg_len_m;
    plan.segment_gap_m = instance.hardware.segment_gap_m;
    plan.total_grain_len_m = instance.total_grain_len_m;
    plan.expected_grain_mass_kg = instance.grain_mass_kg;
    // The sizing counts both end faces of each segment as burning, so inhibited ends would give
    // less gas than the plan expects.
    plan.ends_inhibited = false;
    // With a worst estimate of 4.0 MPa the transducers must read to at least 6.0 MPa. The alarm
    // below is set at the 4.0 MPa itself, two thirds of that range.
    const double range = 1.5 * worst->p_ign_pa;
    // A tap named head becomes the channel pressure_head. All taps get the same range and all are
    // compulsory.
    for (const auto& tap : instance.taps) plan.channels.push_back({"pressure_" + tap, tap_position(tap), true, range});
    plan.expected_p_no_erosion_pa = nozzle.p0_pa;
    plan.expected_p_worst_pa = worst->p_ign_pa;
    // This is the method's code, such as M-SRV, whereas the instance's field of the same name
    // holds the written-out name.
    plan.worst_method = worst->method;
    plan.by_model = nozzle.ignition;
    plan.alarm_pressure_pa = worst->p_ign_pa;
    plan.min_transducer_range_pa = range;
    plan.expected_g_aft = nozzle.g_aft;
    // No unit choice reaches this function, so the pressures in the notes are in MPa even when the
    // sizing sentences were written in psi.
    plan.notes = {
        "Grain temperature at firing must be recorded: two of the models read it, and a typed-in conditioning "
        "temperature is a weaker answer than a thermocouple.",
        "Measure the throat before and after. Expected no-erosion ignition pressure " +
            fixed_decimals(nozzle.p0_pa / 1e6, 2) + " MPa; the worst model says " +
            fixed_decimals(worst->p_ign_pa / 1e6, 2) + " MPa.",
        "These estimates ignore the axial pressure drop and the ignition transient. They are planning aids, not "
        "peak-pressure guarantees.",
    };
    return plan;
}

Result<TestPlan> test_plan_for(const ReferenceInstance& instance, const ReferenceNozzle& nozzle,
                               std::string_view campaign_id, const Propellant& propellant) {
    auto plan = build_test_plan(instance, nozzle, campaign_id, propellant.id);
    // A revision means something only next to the id it belongs to, so it is left out when the
    // propellant has none. Testing plan first keeps a refusal from being dereferenced.
    if (plan && plan->propellant_id && propellant.revision) plan->propellant_revision = propellant.revision;
    return plan;
}

Result<std::string> test_plan_document_text(const TestPlan& plan) {
    const OrderedJson written = write_test_plan(plan);
    // JSON has no way to write NaN or infinity, so such a plan is refused here, where the user can
    // still size the motor again, and not later when the file is opened.
    if (!all_numbers_finite(written))
        return fail("The test plan for " + plan.design_id + " " + plan.nozzle_id +
                    " holds a value that is not a number, so Tamsel could not read it back. Check the hardware "
                    "profile and size the motor again.");
    return to_pretty(written) + "\n";
}

Result<TestPlan> read_test_plan_file(std::string_view file_name, std::string_view bytes) {
    // An older plan may leave its version out; the plan's own record then asks for it.
    static constexpr DocumentRules rules{
        .envelope = {.format = kTestPlanFormat,
                     .highest = kTestPlanVersion,
                     .other_kind = "is not a Ketterly test plan",
                     .newer = "was written by a newer Ketterly (test plan version {version}); update Ketterly",
                     .version_required = false},
        .not_json = "is not valid JSON: {fault}",
        .unreadable = "could not be read ({fault})",
    };
    // The envelope lets a missing version through, but plan_shape lists it as required, so such a
    // file is refused with the record's message.
    auto plan = read_document(bytes, rules, plan_shape());
    // The rule texts start with a verb because the file name goes in front, as in: plan.json is
    // not a Ketterly test plan.
    if (!plan) return fail(std::string(file_name) + " " + plan.error());
    return plan;
}

}  // namespace ketterly
