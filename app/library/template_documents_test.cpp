// The documents Ketterly hands to the family's programs, pinned byte for byte
// by their SHA-256 for each template and for a linked, erosive, bonded motor:
// a change in how they are assembled must not change a single written byte.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "ballistics/run_motor_test_support.hpp"
#include "ballistics/test_motors.hpp"
#include "case_link/case_design.hpp"
#include "case_link/case_loads.hpp"
#include "case_link/case_request.hpp"
#include "design/design_id.hpp"
#include "flight_export/build_flight_motor.hpp"
#include "flight_export/motor_dimensions.hpp"
#include "json/write.hpp"
#include "library/templates.hpp"

namespace ketterly {
namespace {

// Fixed ids, because a generated design id depends on the clock and the process, and the hashed
// documents must come out the same on every run.
constexpr const char* kDesignId = "ktd_0123456789abcdef01234567";
constexpr const char* kCaseId = "wcc_0123456789abcdef01234567";

// Gives the motor the identity of a saved design. The hash is taken from the motor as passed in,
// so callers finish their edits first; a later change would leave content_sha256 out of step.
Motor saved(Motor m) {
    m.id = kDesignId;
    m.revision = 3;
    m.content_sha256 = compute_design_id(m);
    return m;
}

// Each field holds the SHA-256 of a document, not its text. It stays empty when the document could
// not be built, which then fails against the pinned value too.
struct Written {
    std::string flight_motor;
    std::string case_loads;
    std::string case_request;
};

// Runs the motor once and builds the three documents from that run and one set of case loads.
// `flight` is taken by value because its dimensions are filled in here.
Written documents_of(const Motor& motor, FlightBuildInput flight, bool liner_bonded, const Wants& wants) {
    Written out;
    const auto sim = standard_result(motor);
    // EXPECT_TRUE records the failure but carries on, so the plain check after it is what keeps a
    // failed run from being dereferenced. The same pairing guards the steps below.
    EXPECT_TRUE(sim.ok()) << sim.error();
    if (!sim) return out;
    // The linked case takes part in resolving the dimensions, so the caller must set it
    // beforehand. A motor without flight-export settings is resolved with default ones.
    const MotorDimensions dims = resolve_motor_dimensions(motor.grains, sim->summary.propellant_mass,
                                                          motor.flight_export.value_or(FlightExport{}),
                                                          flight.linked_case);
    flight.diameter = dims.diameter.value;
    flight.length = dims.length.value;
    flight.loaded_mass = dims.loaded_mass.value;
    // Program version and time are constants here and in the calls below, so the hashes do not
    // move with the clock or a release.
    auto built = build_flight_motor(motor, *sim, flight, "Ketterly 0.34.0", "2024-05-01T12:00:00Z");
    EXPECT_TRUE(built.ok()) << built.error();
    // Written as the export writes it: indented, one line feed at the end.
    if (built) out.flight_motor = sha256_hex(to_pretty(built->document) + "\n");

    auto loads = build_case_loads(motor, liner_bonded);
    EXPECT_TRUE(loads.ok()) << loads.error();
    // Both remaining documents need the loads, so a failure here returns with only the flight
    // motor's hash filled in.
    if (!loads) return out;
    auto loads_doc = build_case_loads_doc(motor, *loads, "2026-01-01T00:00:00Z", "Ketterly 0.34.0");
    EXPECT_TRUE(loads_doc.ok()) << loads_doc.error();
    if (loads_doc) out.case_loads = sha256_hex(case_loads_text(*loads_doc));
    auto request = build_case_request_doc(motor, std::string("motor.kty"), *loads, wants,
                                          {"wnq_20261217T184500_000001", "2026-12-17T18:45:00Z", "0.34.0"});
    EXPECT_TRUE(request.ok()) << request.error();
    if (request) out.case_request = sha256_hex(case_request_text(*request));
    return out;
}

// Three separate expectations, so one changed document does not hide another, and the message
// names the motor and the document.
void expect_pinned(const std::string& name, const Written& seen, const Written& pinned) {
    EXPECT_EQ(seen.flight_motor, pinned.flight_motor) << name << ": flight motor";
    EXPECT_EQ(seen.case_loads, pinned.case_loads) << name << ": case loads";
    EXPECT_EQ(seen.case_request, pinned.case_request) << name << ": case request";
}

TEST(TemplateDocuments, EachTemplateWritesTheSameBytes) {
    // Pairs are matched with template_entries by position, so the order here must follow that
    // list. The three hashes stand in the order of Written's fields: flight motor, case loads,
    // case request.
    const std::vector<std::pair<std::string, Written>> pinned = {
        {"double-taper",
         {"9887627c365ba59b9753e514f075e2ccaea4f2f0e7199e42664fa879159849f8",
          "c152bbb8f7a31edb0bde6f8fe5bc2ad3428f2e02a260c3f1208f69cb628ab62d",
          "06249b98a9768e652370df8b6cc6c070bcea1d1b0aefa14ef6a7da860e28eb22"}},
        {"bates",
         {"e702b73348d40bbda204795934feb8c1ff728a3f1d00c4cc8b888dff2a6b1e67",
          "247c50099021df27d2bf7c0df7312a88bc7874225363bd80d638ec199e96ffb8",
          "a7146364fc37265d483498a3974a8effd804457e8b9737f84bb9f62e87a57076"}},
        {"taper-finocyl",
         {"3f1f2bfb9a4c0d5e36b293563ed3223451c0e8c0272552347fd7485682b531ed",
          "12409efd2a47cf2e96318c90f490ef8ae20e9996918bd33895df1ef8be8eb4bc",
          "d59aa6d815cbae87b49026e723b0ffd995ea27901a80a10149bd20ac8c21ff3f"}},
        {"end-burner",
         {"4ccb88f8cf1b253553dc639af3b919cb72ef4fa0bb170f3e71b8ba1b6c53bd95",
          "b1023e9505738646ce8abc18cf28124fff4faf7b31e5d4818a997ea065ac1edd",
          "2aee782e287f2acdd179acb664bc9032f8c0fb72597cc089748748606d1948d3"}},
        {"star",
         {"296c17bcba42d0d42410de4a52ddba593a3cc47875dafd682aba535d9aac7bce",
          "3ae91b07d97f4c94861162bd3373e9117bf8fd55c24804e0f12d9fef7fbcf01f",
          "c077d31004f1294a1ddc6744c498e02d0a1c391cd43744e653ccfb3b972ec5ec"}},
    };
    const auto entries = template_entries();
    // This must be an ASSERT: the loop indexes `pinned` by the entry count, and a longer template
    // list would read past its end.
    ASSERT_EQ(entries.size(), pinned.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].id, pinned[i].first);
        Motor motor = entries[i].motor;
        // The name is set before saved() is called, so the hash is computed on the finished motor.
        motor.name = entries[i].name;
        const Written seen =
            documents_of(saved(motor), FlightBuildInput{}, false, Wants{"snap_ring", "6061-T6", "metric", 0.0, "limit"});
        expect_pinned(entries[i].id, seen, pinned[i].second);
    }
}

// A design linked to a case the folder holds, with a remembered erosive run,
// a bonded liner, a typed designation and delays, rated for its peak.
TEST(TemplateDocuments, ALinkedErosiveBondedMotorWritesTheSameBytes) {
    Motor motor = test_motors::tl_bates_motor();
    motor.name = "Linked TL";
    // The id and revision 2 are those of the case text read below, so the reference and the linked
    // case describe the same tube.
    motor.case_ref = CaseRef{kCaseId, 2, "Tube"};
    motor.erosive_run = ErosiveRun{.method = "M-TL"};
    motor.flight_export = FlightExport{};
    motor.flight_export->designation = "H120";
    motor.flight_export->delays = "4, 6";
    // Stamped only now, after the case reference, erosive run and flight-export settings are in
    // place.
    motor = saved(motor);
    const auto linked = read_case_design_text(
        R"({"format":"brennock.wendle.design","version":1,"case":{"id":")" + std::string(kCaseId) +
            R"(","revision":2,"name":"Tube"},"interface":{"case_od":0.064,"case_id":0.058,"overall_length":0.5,)"
            R"("hardware_mass":1.1,"material":"6061-T6","meop":6500000}})",
        "tube.wndl");
    // The reader returns a variant, and std::get throws if it holds another alternative, so the
    // test stops here first.
    ASSERT_TRUE(std::holds_alternative<CaseDesign>(linked));
    FlightBuildInput flight;
    flight.linked_case = std::get<CaseDesign>(linked);
    // Designation and delays are copied from the motor's own settings, which keeps the two inputs
    // to the flight document in agreement.
    flight.designation = motor.flight_export->designation;
    flight.delays = motor.flight_export->delays;
    flight.file_name = "linked.kty";
    flight.estimated = {"loaded_mass_kg"};
    // Takes the paths the template test leaves out: a linked case, a bonded liner, imperial units
    // and "peak" in place of "limit".
    const Written seen = documents_of(motor, flight, true, Wants{"compare", "7075-T6", "imperial", 0.02, "peak"});
    expect_pinned("linked", seen,
                  {"77441a80eb0f148fb0bbcea75c74991d22b30e8e394d0b6ee7911fc71434d741",
                   "052843cf2c3283dc8b7e26aac9511288f8938419481a20a08916b33bcd96cc83",
                   "2009d28dc7dc03865b83f2cf57af93024c3226f6530f8dc7d0122f176b805dd2"});
}

}  // namespace
}  // namespace ketterly
