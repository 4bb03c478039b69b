#pragma once
// Input readiness: whether a propellant's data and the run inputs are good
// enough to run one erosive-burning method, row by row (every required input
// and every model constant), rolled up into one status.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eb/fields.hpp"
#include "eb/requirements.hpp"
#include "erosive/gather_inputs.hpp"

namespace ketterly {

// A missing row stops the method, a caveat lets it run with a warning, info
// only informs, and blocked is a value Ketterly works out itself but cannot
// yet because inputs it needs are missing.
enum class RowState : std::uint8_t { met, caveat, missing, info, blocked };

// The coded reasons of a row; the order is their number.
enum class RowReason : std::uint8_t {
    absent,
    estimated,
    default_,
    literature_default,
    fictitious,
    synthetic,
    outside_typical,
    outside_plausible,
    outside_physical,
    plausible_override,
    uncalibrated,
    calibration_exhausted,
    not_fitted,
    fit_below_acceptance,
    cross_check_failed,
    blocked,
    universal_constant,
    computed_at_prediction,
    supplied_at_prediction,
    optional_default,
    local_override,
    provisional,
};

enum class ActionKind : std::uint8_t {
    open_in_ombrant,
    enter_here,
    use_estimate,
    change,
    plan_test,
    show_math,
    history,
    why_caveat,
    how_do_i_get_this,
    push_to_ombrant,
};

// What the page may offer on a row. Only the members of its kind are used:
// open_in_ombrant app, screen, field, link; enter_here and change key, unit;
// use_estimate estimator, label, value; plan_test purpose, designs;
// show_math, history and push_to_ombrant key; how_do_i_get_this help_id.
struct RowAction {
    ActionKind kind = ActionKind::why_caveat;
    std::string_view app = {}, screen = {}, field = {};
    std::string link = {};
    std::string_view key = {}, unit = {};
    std::string_view estimator = {};
    std::string label = {};
    std::optional<double> value = std::nullopt;
    std::string_view purpose = {};
    std::vector<std::string_view> designs = {};
    std::string_view help_id = {};
};

struct InputRow {
    std::string_view key;
    std::string_view label, symbol, unit;
    FieldRole role = FieldRole::base;
    std::optional<double> value;
    std::optional<std::string> display;
    std::optional<ProvenanceKind> provenance;
    RowState state = RowState::met;
    std::vector<RowReason> reasons;
    std::vector<std::string_view> blocked_by;
    std::vector<RowAction> actions;
    std::string_view help_id;
    std::optional<std::string> detail;
    bool is_constant = false;
};

enum class ReadinessStatus : std::uint8_t { not_ready, can_predict_with_estimates, can_predict, characterized };

struct ReadinessReport {
    std::string_view method;
    ReadinessStatus status = ReadinessStatus::not_ready;
    std::vector<InputRow> rows;
    std::size_t missing_count = 0;
    bool provisional = false;
    std::optional<std::string> class_note;
    std::optional<ProvenanceKind> provenance_floor;
    std::optional<std::string> notice;
};

// A report with what the page shows around it.
struct MethodReadiness {
    ReadinessReport readiness;
    std::string_view method_name, method_summary;
    bool computes = false;
    std::string headline;
    std::string_view status_label;
    std::string_view propellant_class;
    std::vector<std::string> cautions;
};

// The rows of one method, their roll-up, class note, provenance floor and
// notice. Never fails; reads nothing but its arguments.
ReadinessReport assess_readiness(const MethodRequirements& requirements, const SuppliedInputs& supplied,
                                 const RunConditions& run);

// "Not ready", "Can predict, with estimates", "Can predict", "Characterized".
std::string_view readiness_status_label(ReadinessStatus status);
// The status label, except that not ready counts what is still needed:
// "1 input needed before this model can run", "3 inputs needed ...".
std::string readiness_label(ReadinessStatus status, std::size_t missing_count);

// One method's report with its descriptor's name, summary and computes flag
// (empty and false when Ketterly has no model of the code), headline, class
// word and the burn-law cautions of the propellant for the method.
MethodReadiness method_readiness(const Propellant& propellant, const MethodRequirements& requirements,
                                 const GatheredInputs& gathered);

// Every method but the no-erosion base law (M-SRV), in registry order: M-LR,
// M-KG, M-MP, M-MA, M-TL, all judged against the one gathering.
std::vector<MethodReadiness> readiness_for_all_methods(const Propellant& propellant, const GatheredInputs& gathered);

std::string_view row_state_text(RowState state);
std::string_view row_reason_text(RowReason reason);
std::string_view action_kind_text(ActionKind kind);
std::string_view readiness_status_text(ReadinessStatus status);

// The deep link that opens the propellant program at one field:
// "ombrant://formulation/{propellant}/erosive?field={key}", both parts
// percent-encoded, so a name with a slash, '?' or '#' cannot reshape it.
std::string ombrant_field_link(std::string_view propellant_key, std::string_view field_key);

}  // namespace ketterly
