#pragma once
// The document that hands one erosive prediction to the static-test program:
// the eroding motor's head pressure, aft pressure and thrust through the burn,
// its no-erosion baseline, the peaks of both and the notes on how the two may
// be compared. Format "brennock.eb-prediction", version 1.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/motor.hpp"
#include "json/json.hpp"
#include "prediction/prediction_curves.hpp"
#include "prediction/prediction_result.hpp"

namespace ketterly {

// The largest prediction file the static-test program reads, and so the
// largest saved.
inline constexpr std::uint64_t kMaxPredictionFileBytes = 8 * 1024 * 1024;

struct PredictionDocument {
    std::string method;
    std::string method_version;
    std::optional<std::string> propellant;  // left out when the name is empty
    std::optional<std::string> propellant_id;
    std::optional<std::string> motor;  // left out when the name is empty
    std::optional<std::string> motor_id;
    std::optional<uint32_t> motor_revision;
    std::optional<uint32_t> propellant_revision;
    std::string written_utc;
    std::vector<TracePoint> steps;
    std::vector<TracePoint> baseline_curve;
    bool has_aft_pressure = false;  // some step, before thinning, had one
    double peak_pressure_pa = 0.0;
    double baseline_peak_pressure_pa = 0.0;
    double peak_eps = 0.0;
    double burn_time_s = 0.0;
    double baseline_burn_time_s = 0.0;
    std::optional<ProvenanceKind> provenance_floor;
    std::optional<std::string> notice;
    std::vector<std::string> cautions;
};

// The document of a prediction of `motor`, each curve thinned toward
// `points` samples (at most 2 x points - 1). `identity_holds` says whether
// the design's saved id and revision still name this content; `written_utc`
// is the time text without its "Z".
PredictionDocument build_prediction_document(const Motor& motor, const PredictionResult& prediction, size_t points,
                                             std::string written_utc, bool identity_holds);

OrderedJson write_prediction_document(const PredictionDocument& document);

// The file's text: two-space indented JSON and one line feed.
std::string prediction_document_file_text(const PredictionDocument& document);

}  // namespace ketterly
