#pragma once
// The test plan: what Ketterly hands the static-test program for one firing of
// one nozzle of a sized reference motor, as the document
// "brennock.eb-test-plan" version 1. The same record is read back from a
// firing's folder to rebuild the motor that was fired.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "reference/sizing.hpp"
#include "support/result.hpp"

namespace ketterly {

inline constexpr std::string_view kTestPlanFormat = "brennock.eb-test-plan";
inline constexpr uint32_t kTestPlanVersion = 1;

struct Channel {
    std::string kind;      // "pressure_" and the tap's name
    std::string position;  // where the transducer sits, for the operator
    bool required = true;
    double min_range_pa = 0.0;
};

struct TestPlan {
    std::string format{kTestPlanFormat};
    uint32_t version = kTestPlanVersion;
    std::string design_id;
    std::optional<uint32_t> design_revision;
    FiringPurpose purpose = FiringPurpose::base_rate;
    std::string campaign_id;
    std::string propellant;
    std::optional<std::string> propellant_id;
    std::optional<uint32_t> propellant_revision;
    std::string nozzle_id;
    double throat_d_m = 0.0;
    double grain_od_m = 0.0;
    double core_d_m = 0.0;
    uint64_t segments = 0;
    double seg_len_m = 0.0;
    double segment_gap_m = 0.0;
    double total_grain_len_m = 0.0;
    double expected_grain_mass_kg = 0.0;
    bool ends_inhibited = false;
    std::vector<Channel> channels;
    double expected_p_no_erosion_pa = 0.0;
    double expected_p_worst_pa = 0.0;
    std::string worst_method;  // a method code
    std::vector<IgnitionEstimate> by_model;
    double alarm_pressure_pa = 0.0;
    double min_transducer_range_pa = 0.0;
    double expected_g_aft = 0.0;
    std::vector<std::string> notes;
};

// "base_rate" or "erosive_characterization"; any other text is refused.
Result<FiringPurpose> read_firing_purpose(const Json& value);

Result<IgnitionEstimate> read_ignition_estimate(const Json& value);
OrderedJson write_ignition_estimate(const IgnitionEstimate& estimate);

Result<TestPlan> read_test_plan(const Json& value);
// Members in document order; the three optional ones left out when absent.
OrderedJson write_test_plan(const TestPlan& plan);

// The plan of one nozzle of the instance, or why none may be made: an
// instance with blockers or a failed hardware check, or a nozzle without an
// ignition estimate. The propellant revision is the caller's to set.
Result<TestPlan> build_test_plan(const ReferenceInstance& instance, const ReferenceNozzle& nozzle,
                                 std::string_view campaign_id, const std::optional<std::string>& propellant_id);

// build_test_plan with the propellant's id, and its revision set when the
// plan carries the id and the propellant has one.
Result<TestPlan> test_plan_for(const ReferenceInstance& instance, const ReferenceNozzle& nozzle,
                               std::string_view campaign_id, const Propellant& propellant);

// The document: indented by two spaces, one line feed at the end. Refused
// when a number is not finite, since it would be written as null and no
// reader could take the plan back.
Result<std::string> test_plan_document_text(const TestPlan& plan);

// A plan file's bytes as read from beside a firing: leading byte-order marks
// skipped, then the JSON, the format tag, the version (above 1 refused) and
// the record. `file_name` names the file in the refusals.
Result<TestPlan> read_test_plan_file(std::string_view file_name, std::string_view bytes);

}  // namespace ketterly
