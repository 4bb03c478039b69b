/*
 * Works out how a motor's mass and centre of mass change through the burn, and what a linked case
 * adds to them. Histories are computed in full and then thinned through one shared index choice,
 * which keeps the first and last points. The case path runs in stages: check the hardware figures,
 * place the grain space, compute the centre of mass, then test that it all fits the motor length.
 * A stage that fails leaves its result out and adds an advisory, so the caller still gets the case
 * object.
 */
#include "flight_export/motor_mass_properties.hpp"

#include <algorithm>
#include <cmath>

#include "support/text.hpp"

namespace ketterly {

namespace {

// The 99 and 98 in downsample_indices are this cap less one and less two, so a new cap needs all
// three changed together.
constexpr size_t kMostHistoryPoints = 100;

bool finite(const std::optional<double>& x) { return x && std::isfinite(*x); }

// Indices are not range-checked, so they must come from downsample_indices for this same vector's
// size.
template <class T>
std::vector<T> pick(const std::vector<T>& all, const std::vector<size_t>& indices) {
    std::vector<T> kept;
    kept.reserve(indices.size());
    for (size_t i : indices) kept.push_back(all[i]);
    return kept;
}

std::string case_label(const CaseDesign& c) { return c.case_ref.name.empty() ? c.case_ref.id : c.case_ref.name; }

}  // namespace

std::vector<size_t> downsample_indices(size_t n) {
    std::vector<size_t> indices;
    if (n <= kMostHistoryPoints) {
        for (size_t i = 0; i < n; ++i) indices.push_back(i);
        return indices;
    }
    // This is n / 99 rounded up, so the stepped indices number at most 99 and leave room for the
    // last point. For n = 200 the step is 298 / 99 = 3, giving 0 to 198 in 67 indices, and adding
    // 199 makes 68.
    const size_t step = (n + 98) / 99;
    for (size_t i = 0; i < n; i += step) indices.push_back(i);
    // The last index is added only when the stepping missed it, since a repeated point would
    // repeat its time. The list cannot be empty here, because n = 0 returned above.
    if (indices.back() != n - 1) indices.push_back(n - 1);
    return indices;
}

History motor_mass_history(double loaded_mass, double propellant_mass, const std::vector<SimStep>& steps) {
    const double burnout = loaded_mass - propellant_mass;
    History points;
    points.reserve(steps.size() + 1);
    points.emplace_back(0.0, loaded_mass);
    // A step's time is its middle, so half its duration is added to reach the end, where its
    // remaining propellant applies.
    for (const SimStep& s : steps)
        points.emplace_back(s.t + s.dt / 2.0, std::min(std::max(burnout + s.prop_mass, burnout), loaded_mass));
    History kept = pick(points, downsample_indices(points.size()));
    // The end is set after thinning, so rounding or propellant left in the last step cannot keep
    // the curve above burnout. The ignition point guarantees that there is a last element.
    kept.back().second = burnout;
    return kept;
}

// A stated position wins, and zero counts as stated. Otherwise the space is centred, which needs a
// case strictly longer than it: 0.5 m and 0.4 m give (0.5 - 0.4) / 2 = 0.05 m. Any aft overhang is
// left for the caller to add.
std::optional<std::pair<GrainPlacement, double>> place_grain_space(const Interface& i) {
    if (finite(i.grain_aft_from_exit) && *i.grain_aft_from_exit >= 0.0)
        return std::pair{GrainPlacement::stated, *i.grain_aft_from_exit};
    if (finite(i.overall_length) && finite(i.grain_length) && *i.overall_length > 0.0 && *i.grain_length > 0.0 &&
        *i.overall_length > *i.grain_length)
        return std::pair{GrainPlacement::centred, (*i.overall_length - *i.grain_length) / 2.0};
    return std::nullopt;
}

// Each point is the mass-weighted mean of two bodies. A mass point's own centre is measured back
// from the stack's head end, so it is turned round to count from the aft end: with the stack at
// 0.07 m, 0.2 m long and a centre of 0.1 m, the propellant sits at 0.17 m.
History motor_cg(double burnout_mass, double hardware_cg, double stack_aft, double stack,
                 const std::vector<MassPoint>& mass_history) {
    History points;
    points.reserve(mass_history.size());
    for (const MassPoint& p : mass_history) {
        const double whole = burnout_mass + p.mass;
        // With neither hardware nor propellant mass the division would be 0 / 0, so the hardware
        // position is used instead.
        const double cg = whole > 0.0
                              ? (p.mass * (stack_aft + stack - p.cg) + burnout_mass * hardware_cg) / whole
                              : hardware_cg;
        points.emplace_back(p.t, cg);
    }
    if (!points.empty()) points.back().second = hardware_cg;
    return points;
}

bool times_not_increasing(const History& points) {
    for (size_t i = 1; i < points.size(); ++i)
        if (!(points[i].first > points[i - 1].first)) return true;
    return false;
}

CaseMassProperties case_mass_properties(const CaseDesign& linked_case, double motor_length, double burnout_mass,
                                        double stack_length, const std::optional<std::vector<MassPoint>>& mass_history,
                                        UnitSystem units) {
    const Interface& i = linked_case.interface;
    CaseMassProperties out;

    std::optional<double> hardware_mass;
    if (finite(i.hardware_mass) && *i.hardware_mass >= 0.0) hardware_mass = i.hardware_mass;
    // The case measures from its own aft face, so a positive overhang shifts its positions to the
    // motor's aft end. A missing, negative or non-finite overhang counts as zero.
    const double aft = finite(i.aft_overhang) && *i.aft_overhang > 0.0 ? *i.aft_overhang : 0.0;
    std::optional<double> hardware_cg;
    if (i.hardware_cg_from_aft) {
        const double x = aft + *i.hardware_cg_from_aft;
        if (std::isfinite(*i.hardware_cg_from_aft) && *i.hardware_cg_from_aft >= 0.0 && x <= motor_length) {
            hardware_cg = x;
        } else {
            out.advisories.push_back("The case's hardware centre of mass is outside the " +
                                     length_words(motor_length, 0, units) +
                                     " motor length written, so it was left out. Check the motor length.");
        }
    }
    // The object is filled before the early returns below, so each of them carries the hardware
    // figures, with null for one that was refused.
    out.case_object = Json::object();
    out.case_object["id"] = linked_case.case_ref.id;
    out.case_object["revision"] = linked_case.case_ref.revision;
    out.case_object["name"] = linked_case.case_ref.name;
    out.case_object["hardware_mass_kg"] = hardware_mass ? Json(*hardware_mass) : Json(nullptr);
    out.case_object["hardware_cg_from_aft_m"] = hardware_cg ? Json(*hardware_cg) : Json(nullptr);

    if (!hardware_cg) {
        // A position that was given but refused already has its advisory from above, so just the
        // missing one is reported here.
        if (!i.hardware_cg_from_aft) {
            out.advisories.push_back(case_label(linked_case) +
                                     " has no hardware centre of mass (Wendle gives none for a maker's reference "
                                     "case, or for a case saved before it published one), so Skarrow will put the "
                                     "motor's centre of mass at half its length.");
        }
        return out;
    }
    const auto placement = place_grain_space(i);
    if (!mass_history || !placement || mass_history->size() < 2) {
        out.advisories.push_back(
            "The centre of mass through the burn was left out: Wendle's case does not give the lengths needed to "
            "place the grains. Skarrow will put the motor's centre of mass at half its length.");
        return out;
    }
    const double stack_aft = aft + placement->second;
    // The full history is computed before thinning, and thinning keeps the last point, so the
    // curve still ends exactly at the hardware's centre of mass.
    const History all = motor_cg(burnout_mass, *hardware_cg, stack_aft, stack_length, *mass_history);
    History kept = pick(all, downsample_indices(all.size()));
    const bool inside = std::ranges::all_of(kept, [&](const HistoryPoint& p) {
        return std::isfinite(p.first) && std::isfinite(p.second) && p.second >= 0.0 && p.second <= motor_length;
    });
    // The mean can lie inside the motor while the grains stick out, so the stack's head end is
    // tested too. A 0.2 m stack from 0.35 m ends at 0.55 m, beyond a 0.5 m motor, yet 0.8 kg of it
    // with 1.2 kg at 0.2 m balances at 0.30 m.
    if (inside && !times_not_increasing(kept) && stack_aft + stack_length <= motor_length) {
        out.cg_history = std::move(kept);
        out.notes.push_back(
            placement->first == GrainPlacement::stated
                ? "Centre of mass through the burn, from the motor's aft end: the case's hardware centre of mass and "
                  "the grain space's position from Wendle, the grain stack against the aft face of that space, and "
                  "the propellant from the grain geometry."
                : "Centre of mass through the burn, from the motor's aft end: the case's hardware centre of mass from "
                  "Wendle, with the propellant placed by taking the grain space as centred in the motor's length "
                  "(this case file does not say where it sits; one saved by a current Wendle does).");
        return out;
    }
    out.advisories.push_back(
        "The centre of mass through the burn was left out: with this motor length the grains do not fit inside the "
        "case as Wendle drew it. Skarrow will put the motor's centre of mass at half its length.");
    return out;
}

}  // namespace ketterly
