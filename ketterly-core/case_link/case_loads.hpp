#pragma once
// The loads a design puts on its case, as the case program reads them: one
// computation on the open design (standard simulation, liner exposure, the
// remembered erosive run predicted again, the bonded area) and the
// case-loads document built from it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ballistics/run_memo.hpp"
#include "ballistics/sim_result.hpp"
#include "design/erosive_run.hpp"
#include "design/motor.hpp"
#include "json/json.hpp"
#include "liner/liner_exposure.hpp"
#include "prediction/prediction_result.hpp"
#include "support/result.hpp"

namespace ketterly {

// What the erosive part of the loads is: "current", "none", "failed" or "stale".
struct ErosiveStatus {
    std::string state = "none";
    std::optional<std::string> method;
    std::optional<std::string> reason;

    friend bool operator==(const ErosiveStatus&, const ErosiveStatus&) = default;
};

ErosiveStatus current_erosive_status(std::string_view method);

struct CaseLoadsInputs {
    std::optional<double> bonded_area;  // m², only when the liner is bonded
    std::optional<PredictionResult> prediction;
    std::optional<ErosiveRun> erosive_run;  // fresh when current, the remembered one when failed
    SimResult simulation;
    LinerExposure liner;
    ErosiveStatus erosive_status;
};

// The validation message, or the inputs. A failed erosive prediction is no
// failure: the status says why the loads carry the standard burn only. The
// standard run is taken from `memo` when it keeps this design's, and the
// erosive prediction starts from it: one map, one sizing, two marches.
Result<CaseLoadsInputs> build_case_loads(const Motor& motor, bool liner_bonded, RunMemo* memo = nullptr);

// 64 lower-case hexadecimal digits naming what an erosive run rests on: the
// grains, nozzle, propellant, ambient pressure, resolution, erosive inputs,
// method and parameters. A remembered run whose key equals it still belongs
// to the design as it is.
std::string case_loads_inputs_hash(const Motor& motor, std::string_view method, const std::optional<Json>& params);

// Six significant digits. Rounded through decimal text, so that values far
// below 1e-300 keep their magnitude instead of overflowing a power of ten.
double round_sig6(double x);

// Indices of at most `count` evenly spread elements of `n`: all of them up to
// `count`, else round(i * (n - 1) / (count - 1)), first and last included.
std::vector<size_t> spread_indices(size_t n, size_t count);
// The kept steps of a run: at most 200, the first, the last and the step of
// highest pressure among them.
std::vector<size_t> resample_indices(const std::vector<double>& pressures);

// The "mode" of the throat sizing's written form: "fixed", "initial_kn",
// "peak_kn" or "peak_pressure".
Json sizing_mode(const ThroatSizing& sizing);

// The area of the grains' outer surface that is propellant against the liner.
double bonded_area(const Motor& motor, const std::vector<BurnSlice>& slices);

inline constexpr std::string_view kSaveFirstForLoads =
    "Save the design first: case loads are filed under the design's id.";

inline constexpr std::string_view kCaseLoadsFormat = "brennock.case-loads";

// The case-loads document as written, members in byte order. A number that is
// not finite is none, written as null. The runs, the gas and the propellant
// are written as built.
struct CaseLoadsDocument {
    struct Case {
        std::string id;
        uint32_t revision = 0;
    };
    struct LoadsMotor {
        std::optional<double> grain_od;  // m
        std::string id;
        std::string name;
        std::optional<uint32_t> revision;
        std::optional<double> stack_length;  // m
    };
    struct LoadsNozzle {
        std::optional<double> exit_d;  // m
        Json sizing;                   // the sizing's mode
        std::optional<double> throat_d;
        std::optional<double> throat_d_end;
    };
    std::optional<double> ambient_pa;
    std::optional<Case> case_link;
    std::string created_utc;
    ErosiveStatus erosive_status;
    std::string format{kCaseLoadsFormat};
    Json gas;
    std::string generator;
    LoadsMotor motor;
    std::vector<std::string> notes;
    LoadsNozzle nozzle;
    std::string pressure_basis = "absolute";
    Json propellant;
    Json runs;
    std::string time_base = "independent";
    uint32_t version = 1;
};

OrderedJson write_case_loads_document(const CaseLoadsDocument& doc);
// The document read back by the same declaration: the envelope checked first,
// then every member of its kind.
Result<CaseLoadsDocument> read_case_loads_document(std::string_view bytes);

// The case-loads document ("brennock.case-loads" version 1), or the refusal
// of a design without a design id.
Result<Json> build_case_loads_doc(const Motor& motor, const CaseLoadsInputs& inputs, std::string_view created_utc,
                                  std::string_view generator);

// The file's text: compact, exponents without a plus sign, one line feed.
std::string case_loads_text(const Json& doc);

// `,"<key>":{"state":…,"method":…,"reason":…}` into an object being written.
void write_case_state(std::string& out, std::string_view key, const ErosiveStatus& status);

}  // namespace ketterly
