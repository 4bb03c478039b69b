#include "case_requests/request_loads.hpp"

#include "ballistics/simulate_command.hpp"
#include "prediction/run_prediction.hpp"

namespace ketterly {

Result<RequestLoads> build_request_loads(const Motor& motor) {
    auto run = run_standard_motor(motor);
    if (!run) return std::move(run).take_error();
    RequestLoads loads;
    std::vector<std::pair<double, double>> curve;
    curve.reserve(run->result.steps.size());
    for (const SimStep& step : run->result.steps) curve.emplace_back(step.t, step.web);
    loads.runs.liner = liner_exposure_times(motor, run->map.slices, curve, run->result.summary.burn_time);
    loads.runs.simulation = std::move(run->result);
    loads.status.state = "none";

    // The run with the reference method's constants is no prediction of the
    // case's loads: it counts as none.
    if (!motor.erosive_run || motor.erosive_run->method == "M-SRV") return loads;
    const ErosiveRun& remembered = *motor.erosive_run;
    loads.status.method = remembered.method;
    auto predicted = run_erosive_prediction(motor, remembered.method, remembered.params, motor.erosive_inputs);
    if (!predicted) {
        loads.status.state = "failed";
        loads.status.reason = predicted.error();
        return loads;
    }
    loads.status.state = "current";
    ErosiveRun fresh = remembered;
    fresh.revision = motor.revision;
    fresh.peak_pressure = predicted->summary.peak_pressure;
    fresh.peak_thrust = predicted->summary.peak_thrust;
    fresh.designation = predicted->summary.designation;
    loads.erosive_run = std::move(fresh);
    loads.runs.prediction = std::move(*predicted);
    return loads;
}

CaseLoadsSteps case_loads_steps() {
    CaseLoadsSteps steps;
    steps.build = [](const Motor& motor, bool) { return build_request_loads(motor); };
    // The loads file is the case-loads writer's to write (write_case_loads_file);
    // this step keeps that writer's refusal of a design never saved, so that a
    // send stops where the writer would.
    steps.write = [](const RequestLoads&, const Motor& motor, const std::filesystem::path&,
                     const std::string&) -> Status {
        if (!motor.id) return fail("Save the design first: case loads are filed under the design's id.");
        return {};
    };
    return steps;
}

OrderedJson write_request_erosive_status(const RequestErosiveStatus& status) {
    OrderedJson out = OrderedJson::object();
    out["state"] = status.state;
    out["method"] = status.method ? OrderedJson(*status.method) : OrderedJson(nullptr);
    out["reason"] = status.reason ? OrderedJson(*status.reason) : OrderedJson(nullptr);
    return out;
}

}  // namespace ketterly
