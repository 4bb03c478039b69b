#pragma once
// When the case liner is uncovered along the motor: where the burning web
// reaches a grain's outer surface (radial exposure), or where an uninhibited
// end face regresses past a station (end exposure). Grains are always cast
// against or sleeved by the liner, so their outer surface never burns.
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ballistics/run_motor.hpp"
#include "burn_map/burn_map.hpp"
#include "design/motor.hpp"

namespace ketterly {

// One list entry per burn-map station, in station order.
struct LinerExposure {
    std::vector<double> z;                              // m, middle of the station
    std::vector<double> r_case;                         // m, outer radius of its grain
    std::vector<double> touch_web;                      // m, web at which the flame reaches the outer surface
    std::vector<std::optional<double>> exposed_at;      // s, radial exposure
    double burn_end = 0.0;                              // s
    std::vector<std::optional<double>> end_exposed_at;  // s, end exposure
};

struct StationWebs {
    std::vector<double> z, r_case, touch_web;
};

// One way an end face uncovers a station: once the station `face_station`
// (the grain's first station for the head-end face, its last for the
// nozzle-end face) has burned `web`.
struct EndFaceReach {
    size_t face_station = 0;
    double web = 0.0;  // m, from the face to the station's middle
};

// Midpoints, case radii and touch webs of the stations of a validated design.
StationWebs station_webs(const std::vector<Grain>& grains, const std::vector<BurnSlice>& slices);

// Per station, head-end face first, the faces of its grain that burn.
std::vector<std::vector<EndFaceReach>> station_end_exposure(const Motor& motor, const std::vector<BurnSlice>& slices);

// The first time a rising (t, web) curve reaches `web`: 0 for a web of 0 or
// less, interpolated between points, none when it never gets there.
std::optional<double> web_crossing_time(const std::vector<std::pair<double, double>>& curve, double web);

// When station i has burned web w, or none when it never does.
using WebCrossing = std::function<std::optional<double>(size_t station, double web)>;

// The exposure from the stations' webs and end faces, each station burning
// its own history as `crossing` gives it.
LinerExposure liner_exposure(StationWebs webs, const std::vector<std::vector<EndFaceReach>>& faces,
                             const WebCrossing& crossing, double burn_end);

// The exposure when every station burns the same (t, web) curve.
LinerExposure liner_exposure_times(const Motor& motor, const std::vector<BurnSlice>& slices,
                                   const std::vector<std::pair<double, double>>& curve, double burn_end);

// The exposure of a design's standard run, every station burning the run's
// one web history, over the run's burn time.
LinerExposure standard_liner_exposure(const Motor& motor, const MotorRun& run);

// The station whose liner lies bare longest before the burn ends: (seconds
// bare, the station's z). None when no station is bare before the end. Ties
// go to the station further aft.
std::optional<std::pair<double, double>> worst_liner_exposure(const LinerExposure& liner);

}  // namespace ketterly
