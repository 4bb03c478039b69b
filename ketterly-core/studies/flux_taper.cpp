/*
 * Reshapes the core of one round grain so that its peak mass flux approaches a target along its
 * length. flux_taper samples the core radii at evenly spaced stations, then repeats a cycle: build
 * cones through the radii, simulate them at draft, and rescale each radius from the peak flux
 * found there. The radii are the only shape carried between passes, as each trial motor is built
 * afresh from the requested one. The cycle ends when the radii settle, the passes run out or a
 * stop is seen; the final shape is validated and, unless stopped, simulated at its own resolution.
 */
#include "studies/flux_taper.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ballistics/run_motor.hpp"
#include "burn_map/burn_map.hpp"
#include "design/motor_json.hpp"
#include "geometry/section_shape.hpp"
#include "json/record.hpp"
#include "json/write.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {
namespace {

bool centred(const Dims& d) { return d.offset == 0.0; }

// A moon without offset is a circle on the axis, so it counts as round. A section without an end
// is judged by its start alone.
bool is_round_section(const Section& s) {
    if (s.kind == CoreShape::round || s.kind == CoreShape::solid) return true;
    return s.kind == CoreShape::moon && centred(s.start) && (!s.end || centred(*s.end));
}

// Both ends of the grain are stations, so m must be at least 2 or the divisor is zero. For 0.1 m
// and m = 5 they lie 0.025 m apart.
double station_z(size_t k, double length, size_t m) {
    return static_cast<double>(k) * length / static_cast<double>(m - 1);
}

// A raised `stop` ends the run under way with the stop's sentence.
Result<SimResult> simulate(const Motor& motor, Resolution resolution, const CancelToken* stop) {
    // The resolution is passed in rather than taken from the motor, so the passes can run at draft
    // while the design keeps its own setting.
    auto run = run_motor(motor, {.rates = {.stop = stop}, .from = {.resolution = resolution}});
    if (!run) return std::move(run).take_error();
    return std::move(run->result);
}

}  // namespace

// The clamp comes before the narrowing, so a huge request cannot wrap to a small count. The lower
// bound of 2 keeps every m - 1 divisor above zero.
size_t taper_station_count(uint64_t points) { return static_cast<size_t>(std::clamp<uint64_t>(points, 2, 40)); }

bool is_round_grain(const Grain& grain) {
    // A grain with no sections passes as well, since all_of is true for an empty range.
    return std::all_of(grain.sections.begin(), grain.sections.end(), is_round_section);
}

std::vector<double> initial_taper_radii(const Grain& grain, size_t m) {
    std::vector<double> radii(m, 0.0);
    if (grain.sections.empty()) return radii;
    for (size_t k = 0; k < m; ++k) {
        const auto [i, t] = locate_section(grain, station_z(k, grain.length, m));
        const Section& s = grain.sections[i];
        const double head = s.start.core_d;
        const double tail = s.end ? s.end->core_d : head;
        // The diameter is interpolated along the section and then halved: a cone from 0.02 to 0.03
        // m gives a radius of 0.0125 m at its middle.
        radii[k] = (head + (tail - head) * t) / 2.0;
    }
    return radii;
}

Motor build_taper_core(const Motor& motor, size_t grain, double length, size_t m, const std::vector<double>& radii) {
    Motor out = motor;
    auto& sections = out.grains[grain].sections;
    sections.clear();
    const double piece = length / static_cast<double>(m - 1);
    // Each cone's tail radius is the next one's head radius, so the core has no steps. The radii
    // must hold at least m values.
    for (size_t k = 0; k + 1 < m; ++k) {
        Dims head;
        head.core_d = 2.0 * radii[k];
        Dims tail;
        tail.core_d = 2.0 * radii[k + 1];
        sections.push_back(Section{piece, CoreShape::round, 0, head, tail});
    }
    return out;
}

TaperStep rescale_taper_radii(const SimResult& result, double offset, double length, std::vector<double> radii,
                              double target, double r_min, double r_max) {
    const auto& stations = result.stations;
    std::vector<double> peak(stations.size(), 0.0);
    // Keeps the highest flux each station sees over the whole burn. A snapshot may cover fewer
    // stations than the result has, and a station without any reading stays at 0.
    for (const FluxSnapshot& snapshot : result.snapshots)
        for (size_t j = 0; j < snapshot.flux.size() && j < stations.size(); ++j)
            if (!std::isnan(snapshot.flux[j])) peak[j] = std::max(peak[j], static_cast<double>(snapshot.flux[j]));

    const size_t m = radii.size();
    TaperStep step;
    for (size_t k = 0; k < m; ++k) {
        // A station reads the slice that holds it within the grain: the
        // head end's is the grain's first slice, not the one ending there.
        const double z = offset + station_z(k, length, m);
        // With slices ending at 0.05, 0.1, 0.15 and 0.2 and the grain starting at 0.1, its head
        // station reads 0.15, because 0.1 closes the grain before. The second tolerance keeps
        // rounding in z from skipping a slice that ends exactly there.
        const auto inside = [&](double s) { return s > offset + 1e-9 && s >= z - 1e-9; };
        const auto at = std::find_if(stations.begin(), stations.end(), inside);
        const size_t c = at == stations.end() ? stations.size() - 1 : static_cast<size_t>(at - stations.begin());
        // Twice the target gives a factor of 2^0.35, about 1.27, so 10 mm becomes 12.7 mm; half
        // gives about 0.78. The 1e-9 floor also avoids 0/0 when both flux and target are zero.
        const double ratio = std::min(std::max(std::max(peak[c], 1e-9) / target, 0.5), 2.0);
        const double factor = std::pow(ratio, 0.35);
        const double before = radii[k];
        const double after = std::min(std::max(factor * before, r_min), r_max);
        // The change is measured after the bounds are applied, so a radius held at a limit counts
        // as settled and does not keep the passes going.
        double change = 0.0;
        if (before == 0.0) change = after == 0.0 ? 0.0 : 1.0;
        else change = std::abs(after - before) / before;
        if (!std::isnan(change)) step.change = std::max(step.change, change);
        radii[k] = after;
    }
    step.radii = std::move(radii);
    return step;
}

Result<FluxTaperResult> flux_taper(const FluxTaperRequest& request, const CancelToken& cancel) {
    const Motor& motor = request.motor;
    if (auto problem = validate_motor(motor)) return fail(*problem);
    // The index is compared at its full width before the cast below narrows it.
    if (request.grain >= motor.grains.size()) return fail("No such grain.");
    const size_t index = static_cast<size_t>(request.grain);
    const Grain& grain = motor.grains[index];
    if (!is_round_grain(grain))
        return fail("The constant-flux taper works on round cores; set every section of this grain to Round first.");

    const size_t m = taper_station_count(request.points);
    const double length = grain.length;
    std::vector<double> radii = initial_taper_radii(grain, m);
    double offset = 0.0;
    // Simulation stations are measured from the head of the whole stack, so the lengths of the
    // grains ahead are added up.
    for (size_t i = 0; i < index; ++i) offset += motor.grains[i].length;
    const double r_min = request.min_core_d / 2.0;
    const double r_max = 0.95 * grain.od / 2.0;
    // Written as a negation so that a NaN smallest diameter is refused too.
    if (!(r_min <= r_max))
        return fail("The smallest core diameter must be at most 95% of the grain's outside diameter.");

    FluxTaperResult out;
    while (true) {
        if (out.passes >= kMaxTaperPasses) break;
        if (cancel.cancelled()) {
            out.stopped = true;
            break;
        }
        auto result = simulate(build_taper_core(motor, index, length, m, radii), Resolution::draft, &cancel);
        // A failed run counts as a stop only when the token is raised; otherwise its error is
        // returned. A run that finished despite a late stop is still used for rescaling.
        if (!result && cancel.cancelled()) {
            // Stopped during this pass: the shape is the last one a finished run rescaled.
            out.stopped = true;
            break;
        }
        if (!result) return std::move(result).take_error();
        // Counted only once the run has succeeded, so a pass cut short is not included.
        ++out.passes;
        if (result->stations.empty())
            return fail("The simulation gave no mass flux along the grain, so there is nothing to taper against.");
        TaperStep step = rescale_taper_radii(*result, offset, length, std::move(radii), request.target, r_min, r_max);
        radii = std::move(step.radii);
        out.last_change = step.change;
        // The radii already hold this pass's rescaled values, so the answer is one small step,
        // under 0.2 %, past the shape last simulated.
        if (step.change < kTaperSettled) {
            out.converged = true;
            break;
        }
    }

    // Built after a stop as well. With no finished pass these are the grain's own sampled radii,
    // which have not been held to the bounds.
    out.motor = build_taper_core(motor, index, length, m, radii);
    if (auto problem = validate_motor(out.motor)) return fail(*problem);
    // The answer's own figures, at the design's resolution: at fine the
    // slowest run of a taper, so Stop ends it too, and a stopped taper
    // answers its shape without them.
    if (out.stopped) return out;
    auto answered = simulate(out.motor, out.motor.limits.resolution, &cancel);
    if (!answered && cancel.cancelled()) {
        // Converged may already be true here: it describes the passes, while stopped also covers
        // this last run.
        out.stopped = true;
        return out;
    }
    if (!answered) return std::move(answered).take_error();
    out.summary = std::move(answered->summary);
    return out;
}

OrderedJson write_flux_taper_result(const FluxTaperResult& r) {
    OrderedJson out = OrderedJson::object();
    append_member(out, "motor", write_motor(r.motor));
    // Missing figures are written as null, so the key is present in every answer; last_change is
    // treated alike.
    append_member(out, "summary", r.summary ? write_sim_summary(*r.summary) : OrderedJson(nullptr));
    append_member(out, "passes", static_cast<uint64_t>(r.passes));
    append_member(out, "converged", r.converged);
    append_member(out, "stopped", r.stopped);
    append_member(out, "last_change", r.last_change ? OrderedJson(*r.last_change) : OrderedJson(nullptr));
    return out;
}

std::string flux_taper_json_text(const FluxTaperResult& result) {
    return to_compact_keeping_research_form(write_flux_taper_result(result));
}

}  // namespace ketterly
