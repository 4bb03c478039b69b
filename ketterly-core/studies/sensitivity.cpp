#include "studies/sensitivity.hpp"

#include <algorithm>
#include <cmath>

#include "design/motor_json.hpp"
#include "json/record.hpp"
#include "studies/record_members.hpp"
#include "studies/parallel_map.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {
namespace {

const RecordShape<SensitivityRequest>& sensitivity_request_shape() {
    static const RecordShape<SensitivityRequest> shape{
        "SensitivityRequest",
        {
            read_only_member("motor", Presence::required, &SensitivityRequest::motor, read_motor),
            defaulted("throat_delta", &SensitivityRequest::throat_delta, f64_kind),
            defaulted("rate_delta", &SensitivityRequest::rate_delta, f64_kind),
            read_only_member("erosive", Presence::optional, &SensitivityRequest::erosive, read_erosive_spec_arg),
        },
    };
    return shape;
}

void scale_rate(Motor& m, double factor) {
    for (BurnTab& tab : m.propellant.tabs) tab.a *= factor;
}

}  // namespace

Motor holding_the_throat(const Motor& motor, const SizedThroat& throat) {
    Motor held = motor;
    held.nozzle.throat_d = throat.diameter;
    held.nozzle.sizing = ThroatSizing{ThroatSizingMode::fixed, 0.0};
    return held;
}

Result<SensitivityRequest> read_sensitivity_request(const Json& v) {
    return read_record(sensitivity_request_shape(), v);
}

std::vector<SensitivityCase> sensitivity_cases(double throat_delta, double rate_delta) {
    const double dt = std::abs(throat_delta);
    const double dr = std::abs(rate_delta);
    return {
        {"throat_up", [dt](Motor& m) { m.nozzle.throat_d += dt; }},
        {"throat_down",
         [dt](Motor& m) {
             // The throat never closes: 0.1 mm at least.
             const double d = m.nozzle.throat_d - dt;
             m.nozzle.throat_d = std::isnan(d) ? 1e-4 : std::max(d, 1e-4);
         }},
        {"rate_up", [dr](Motor& m) { scale_rate(m, 1.0 + dr); }},
        {"rate_down", [dr](Motor& m) { scale_rate(m, 1.0 - dr); }},
        {"density_down", [](Motor& m) { m.propellant.density *= 0.97; }},
        {"cstar_down", [](Motor& m) { m.propellant.cstar_efficiency *= 0.97; }},
    };
}

SensitivityRow evaluate_sensitivity_case(const Motor& base, const BurnMap& map, const ErosiveSpec* spec,
                                         const SensitivityCase& c, const ErosiveRunner& erosive) {
    SensitivityRow row;
    row.case_name = c.name;
    Motor changed = base;
    c.change(changed);
    if (auto problem = validate_motor(changed)) {
        row.error = *problem;
        return row;
    }
    auto standard = evaluate_design(changed, map, nullptr, erosive);
    if (standard) row.summary = standard->summary;
    else row.error = standard.error();
    if (spec) {
        auto eroded = evaluate_design(changed, map, spec, erosive);
        if (eroded) row.erosive = eroded->summary;
    }
    return row;
}

Result<SensitivityResult> study_sensitivity(const SensitivityRequest& request, const ErosiveRunner& erosive) {
    if (auto problem = validate_motor(request.motor)) return fail(*problem);
    const ErosiveSpec* spec = request.erosive ? &*request.erosive : nullptr;
    if (spec) {
        Request as_study;
        as_study.motor = request.motor;
        as_study.model = StudyModel::erosive;
        as_study.erosive = request.erosive;
        KETTERLY_TRY(check_study_erosive_method(as_study, erosive));
    }
    auto map = build_burn_map(request.motor.grains, request.motor.limits.resolution);
    if (!map) return std::move(map).take_error();
    // The throat is drilled once, at the size the design's own run gives it:
    // every case flies that drilled throat instead of sizing its own, or a
    // faster burn would simply be met with a larger throat and show no
    // pressure change. The design flies the throat it was sized to, so its own
    // run is the base.
    auto base = run_motor(request.motor, {.flux_snapshots = false, .from = {.map = &*map}});
    if (!base) return std::move(base).take_error();
    const Motor held = holding_the_throat(request.motor, base->throat);

    SensitivityResult out;
    out.base = std::move(base->result.summary);
    std::optional<std::string> erosive_failure;
    if (spec) {
        auto eroded = evaluate_design(held, *map, spec, erosive);
        if (eroded) out.base_erosive = eroded->summary;
        else erosive_failure = eroded.error();
    }
    const auto cases = sensitivity_cases(request.throat_delta, request.rate_delta);
    out.rows = parallel_map(cases, [&](const SensitivityCase& c) {
        return evaluate_sensitivity_case(held, *map, spec, c, erosive);
    });
    // A method that runs on none of the designs cannot be used on this one at
    // all (its inputs are missing, say): refused as a search refuses it, with
    // the base design's own sentence, rather than answered as a standard table.
    const bool none_eroded =
        std::none_of(out.rows.begin(), out.rows.end(), [](const SensitivityRow& row) { return row.erosive.has_value(); });
    if (erosive_failure && none_eroded) return fail(*erosive_failure);
    return out;
}

OrderedJson write_sensitivity_row(const SensitivityRow& row) {
    OrderedJson out = OrderedJson::object();
    append_member(out, "case", row.case_name);
    append_member(out, "summary", row.summary ? write_sim_summary(*row.summary) : OrderedJson(nullptr));
    if (row.erosive) append_member(out, "erosive", write_sim_summary(*row.erosive));
    if (row.error) append_member(out, "error", *row.error);
    return out;
}

OrderedJson write_sensitivity_result(const SensitivityResult& result) {
    OrderedJson out = OrderedJson::object();
    append_member(out, "base", write_sim_summary(result.base));
    if (result.base_erosive) append_member(out, "base_erosive", write_sim_summary(*result.base_erosive));
    append_member(out, "rows", write_list(result.rows, write_sensitivity_row));
    return out;
}

}  // namespace ketterly
