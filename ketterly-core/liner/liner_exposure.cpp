/*
 * Works out when the burn uncovers the liner at each slice, and where it then lies bare longest.
 * station_webs gives the web that must burn before the flame reaches the outer surface,
 * station_end_exposure the distances from the grain's burning end faces. liner_exposure turns both
 * into times through a crossing function, and worst_liner_exposure compares those times with the
 * end of the burn. The lists run parallel: index i means the same slice in all of them.
 */
#include "liner/liner_exposure.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "burn_map/cross_section.hpp"
#include "geometry/section_shape.hpp"

namespace ketterly {

namespace {

// Cells across the section when looking for the outer surface.
constexpr size_t kTouchCells = 64;

double slice_middle(const BurnSlice& s) { return s.z_start + s.slice_length / 2.0; }

// The web at which the flame first reaches the outer surface of the grain's
// section at `position` along it: over the ring of cells within one and a
// half cells of the surface, the cell's burn distance plus its gap to the
// surface. 0 when no propellant cell lies in the ring.
double touch_web(const Grain& grain, double position) {
    // Cells whose value is not finite are skipped below. With od 64 a cell is 1 wide and the ring
    // starts beyond radius 30.5, so a cell at radius 31 with value 10 offers a web of 11.
    const std::vector<float> field = cross_section_field(grain, position, kTouchCells);
    const double r_case = grain.od / 2.0;
    const double cell = grain.od / static_cast<double>(kTouchCells);
    double best = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < kTouchCells; ++k) {
        const double y = (static_cast<double>(k) + 0.5) * cell - r_case;
        for (size_t l = 0; l < kTouchCells; ++l) {
            const double value = field[k * kTouchCells + l];
            if (!std::isfinite(value)) continue;
            const double x = (static_cast<double>(l) + 0.5) * cell - r_case;
            const double r = std::sqrt(x * x + y * y);
            if (!(r > r_case - 1.5 * cell)) continue;
            // The ring has no outer limit: a corner cell centred beyond the surface has its gap
            // held at 0 instead of lowering the web.
            best = std::min(best, value + std::max(r_case - r, 0.0));
        }
    }
    // web_crossing_time takes this 0 as reached at time 0.
    return std::isfinite(best) ? best : 0.0;
}

}  // namespace

StationWebs station_webs(const std::vector<Grain>& grains, const std::vector<BurnSlice>& slices) {
    std::vector<double> grain_start(grains.size(), 0.0);
    // Grains are laid end to end from 0: lengths 100, 80 and 50 start at 0, 100 and 180.
    for (size_t g = 1; g < grains.size(); ++g) grain_start[g] = grain_start[g - 1] + grains[g - 1].length;
    StationWebs out;
    // A section's cross-section is the same all along it unless it tapers, so
    // the stations of a straight section share one field.
    std::optional<SectionShape> last_shape;
    double last_web = 0.0;
    for (const BurnSlice& s : slices) {
        const double z = slice_middle(s);
        double r = 0.0, web = 0.0;
        // A slice that names no grain still adds an entry, with radius and web 0, to keep the
        // lists parallel to the slices.
        if (s.grain_index < grains.size()) {
            const Grain& grain = grains[s.grain_index];
            const double position = std::clamp(z - grain_start[s.grain_index], 0.0, grain.length);
            r = grain.od / 2.0;
            const SectionShape shape = grain_shape_at(grain, position);
            // The empty last_shape differs from any shape, so the first slice on a grain computes
            // its web.
            if (shape != last_shape) {
                last_shape = shape;
                last_web = touch_web(grain, position);
            }
            web = last_web;
        }
        out.z.push_back(z);
        out.r_case.push_back(r);
        out.touch_web.push_back(web);
    }
    return out;
}

// The first pass finds each grain's first and last slice and its lowest z_start; the second
// measures every slice's middle against them. In a grain of length 100 starting at 200, a slice
// from 210 to 230 lies 20 from the top face and 80 from the bottom one.
std::vector<std::vector<EndFaceReach>> station_end_exposure(const Motor& motor, const std::vector<BurnSlice>& slices) {
    struct Span {
        size_t first = 0, last = 0;
        double start = 0.0;
        bool seen = false;
    };
    std::vector<Span> spans(motor.grains.size());
    for (size_t i = 0; i < slices.size(); ++i) {
        const size_t g = slices[i].grain_index;
        if (g >= spans.size()) continue;
        Span& span = spans[g];
        if (!span.seen) {
            span = {i, i, slices[i].z_start, true};
        } else {
            // Minimum and maximum make the span independent of the order in which a grain's slices
            // come.
            span.first = std::min(span.first, i);
            span.last = std::max(span.last, i);
            span.start = std::min(span.start, slices[i].z_start);
        }
    }
    std::vector<std::vector<EndFaceReach>> out(slices.size());
    for (size_t i = 0; i < slices.size(); ++i) {
        const size_t g = slices[i].grain_index;
        if (g >= spans.size()) continue;
        const Grain& grain = motor.grains[g];
        const double p = std::clamp(slice_middle(slices[i]) - spans[g].start, 0.0, grain.length);
        // An inhibited end adds no entry, so a grain with both ends inhibited leaves its slices
        // with empty lists.
        if (!grain.inhibit_top) out[i].push_back({spans[g].first, p});
        if (!grain.inhibit_bottom) out[i].push_back({spans[g].last, grain.length - p});
    }
    return out;
}

// Interpolates linearly between the first sample that reaches the web and the one before: from
// (1.0, 2.0) to (2.0, 4.0), web 3 is crossed at 1.5. A curve that is empty or never gets that far
// gives no time.
std::optional<double> web_crossing_time(const std::vector<std::pair<double, double>>& curve, double web) {
    if (web <= 0.0) return 0.0;
    for (size_t i = 0; i < curve.size(); ++i) {
        const auto [t, w] = curve[i];
        // Written as a negation so that a sample whose web is NaN is passed over too.
        if (!(w >= web)) continue;
        if (i == 0) return t;
        const auto [t_prev, w_prev] = curve[i - 1];
        // The sample before fell short of the web or was NaN; after a NaN there is nothing to
        // interpolate from, and the sample's own time stands.
        if (w > w_prev) return t_prev + (web - w_prev) * (t - t_prev) / (w - w_prev);
        return t;
    }
    return std::nullopt;
}

LinerExposure liner_exposure(StationWebs webs, const std::vector<std::vector<EndFaceReach>>& faces,
                             const WebCrossing& crossing, double burn_end) {
    LinerExposure liner;
    const size_t n = webs.z.size();
    liner.exposed_at.reserve(n);
    liner.end_exposed_at.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        liner.exposed_at.push_back(crossing(i, webs.touch_web[i]));
        // The earliest face wins; on a tie the head-end face, listed first.
        std::optional<double> earliest;
        if (i < faces.size())
            for (const EndFaceReach& face : faces[i]) {
                // The crossing is asked at the face's station, not at i, because the burn that
                // arrives here started from that face.
                const auto when = crossing(face.face_station, face.web);
                if (when && (!earliest || *when < *earliest)) earliest = when;
            }
        liner.end_exposed_at.push_back(earliest);
    }
    // The moves come after the loop, which still reads webs.touch_web.
    liner.z = std::move(webs.z);
    liner.r_case = std::move(webs.r_case);
    liner.touch_web = std::move(webs.touch_web);
    liner.burn_end = burn_end;
    return liner;
}

LinerExposure liner_exposure_times(const Motor& motor, const std::vector<BurnSlice>& slices,
                                   const std::vector<std::pair<double, double>>& curve, double burn_end) {
    // One curve serves the whole motor, so the crossing ignores its station argument.
    return liner_exposure(station_webs(motor.grains, slices), station_end_exposure(motor, slices),
                          [&curve](size_t, double web) { return web_crossing_time(curve, web); }, burn_end);
}

// Needs run.map to be set, since its slices are the stations.
LinerExposure standard_liner_exposure(const Motor& motor, const MotorRun& run) {
    const SimResult& result = run.result;
    std::vector<std::pair<double, double>> curve;
    curve.reserve(result.steps.size());
    for (const SimStep& step : result.steps) curve.emplace_back(step.t, step.web);
    return liner_exposure_times(motor, run.map->slices, curve, result.summary.burn_time);
}

// Returns the bare time and the z of its station, or nothing when no station is uncovered before
// burn_end. With burn_end 5, a radial time of 3 and an end time of 2, the station is bare for 3.
std::optional<std::pair<double, double>> worst_liner_exposure(const LinerExposure& liner) {
    std::optional<std::pair<double, double>> worst;
    for (size_t i = 0; i < liner.z.size(); ++i) {
        // A list shorter than z counts as having no time for the remaining stations.
        const auto radial = i < liner.exposed_at.size() ? liner.exposed_at[i] : std::nullopt;
        const auto end = i < liner.end_exposed_at.size() ? liner.end_exposed_at[i] : std::nullopt;
        // The earlier of the two, a time that is not a number passed over.
        std::optional<double> uncovered;
        for (const auto& t : {radial, end}) {
            if (t && !std::isnan(*t) && (!uncovered || *t < *uncovered)) uncovered = t;
        }
        if (!uncovered) continue;
        const double bare = std::max(0.0, liner.burn_end - *uncovered);
        if (!(bare > 0.0)) continue;
        // On equal bare times the later station replaces the earlier one.
        if (!worst || bare >= worst->first) worst = std::pair{bare, liner.z[i]};
    }
    return worst;
}

}  // namespace ketterly
