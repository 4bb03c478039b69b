/*
 * Plans how the mandrel that forms a grain's core can be withdrawn, and builds its pieces as
 * closed meshes. mesh_mandrel picks one of three paths: prism-shaped grains are judged by the
 * offset and width of their cut, grains without a core at the head end can release the mandrel
 * through the nozzle end alone, and the rest may use either end or be split in two. The ring-based
 * paths ask whether a cross-section is wider, at some angle, than one it must pass on the way out.
 * A plan that fails that test still carries the nearest pieces, with a note saying why and
 * extractable set to false.
 */
#include "meshes/mandrel.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include "meshes/cut_prism.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {

namespace {

// Clearances below a nanometre count as a fit.
constexpr double kTolerance = 1e-9;

// Shared by the ring-based and the slot path, so both describe a one-piece plan in the same words.
const char* const kHeadEnd = "One piece: the mandrel slides out the head end.";
const char* const kNozzleEnd = "One piece: the mandrel slides out the nozzle end.";

// A split's position: whole millimetres, or inches to two decimals.
std::string position_text(double metres, UnitSystem units) { return length_words(metres, 0, units); }

// How far a piece is too big: a tenth of a millimetre, or a thousandth of an
// inch, with more decimals where the overhang is smaller than that.
std::string overhang_text(double metres, UnitSystem units) { return fine_length_words(metres, 1, units); }

std::string two_pieces_note(double z, UnitSystem units) {
    return "Two pieces, split at " + position_text(z, units) +
           ": the forward piece comes out the head end, the aft piece out the nozzle end.";
}

// The largest overhang, over all directions, of any ring over a ring ahead of
// it in walking order, for the rings walked so far; one value per ring.
template <class It>
std::vector<double> running_excess(It first, It last) {
    // Radii are compared angle by angle, since a ring must pass through the narrowest opening
    // ahead of it in its own direction. With radii of 10, 12, 9 and 13 mm at one angle, the
    // narrowest so far is 10, 10, 9, 9 and the result is 0, 2, 2, 4. The values never fall, so
    // entry i judges the whole run up to ring i and the last entry judges the whole walk.
    std::vector<double> out;
    // The first ring is read below before the loop, so an empty range has to leave here.
    if (first == last) return out;
    std::vector<double> runmin = first->radii;
    double m = 0.0;
    for (It it = first; it != last; ++it) {
        const size_t count = std::min(runmin.size(), it->radii.size());
        for (size_t j = 0; j < count; ++j) {
            const double r = it->radii[j];
            // A direction without a radius is skipped, and the first real radius found there
            // starts the minimum. Left in place, a NaN minimum would survive std::min and hide
            // later overhangs at that angle.
            if (std::isnan(r)) continue;
            if (std::isnan(runmin[j])) {
                runmin[j] = r;
                continue;
            }
            // The overhang is measured before the ring joins the minimum; the other way round it
            // would never exceed zero.
            m = std::max(m, r - runmin[j]);
            runmin[j] = std::min(runmin[j], r);
        }
        out.push_back(m);
    }
    return out;
}

// Entry i tells how badly a piece made of rings 0 to i sticks on its way out of the head end.
std::vector<double> head_excess(const std::vector<CoreRing>& rings) {
    return running_excess(rings.begin(), rings.end());
}

// The larger of two scores, a NaN operand ignored.
double max_ignoring_nan(double a, double b) { return std::fmax(a, b); }

// Tries the plans in order of preference: whole out the head end, whole out the nozzle end, split
// in two, and last the plan that misses by least. Radii of 15, 10 and 15 mm along the core give
// head scores 0, 0, 5 and nozzle scores 5, 0, 0: neither end releases the whole mandrel, but a
// split at the middle ring scores 0.
MandrelPlan general_path(const Grain& grain, double handle, bool for_export, UnitSystem units) {
    const double length = grain.length;
    const std::vector<double> angles = mesh_angles(grain.sections, for_export);
    const std::vector<CoreRing> rings = core_rings(grain, angles, 0.0, length, for_export);
    // Two rings are the least that enclose a length of core, and the lookups at n - 1 and 0 below
    // need a ring to exist.
    if (rings.size() < 2) return {{}, "The core could not be meshed.", false};
    const std::vector<double> head = head_excess(rings);
    const std::vector<double> nozzle = nozzle_excess(rings);
    const size_t n = rings.size();
    if (head[n - 1] <= kTolerance) return one_piece_plan(grain, handle, for_export, false, kHeadEnd);
    if (nozzle[0] <= kTolerance) return one_piece_plan(grain, handle, for_export, true, kNozzleEnd);

    struct Candidate {
        double z, score;
    };
    std::vector<Candidate> candidates;
    for (size_t i = 0; i < n; ++i) {
        const double z = rings[i].z;
        // A split at either end face would leave one piece without length. Written as a negated
        // range test, it also drops a NaN position.
        if (!(kTolerance < z && z < length - kTolerance)) continue;
        // A step has two rings at one z; it is entered once, at its first ring.
        if (i > 0 && rings[i - 1].z == z) continue;
        // At a step the aft piece starts with the ring on the step's nozzle side.
        const size_t k = i + 1 < n && rings[i + 1].z == z ? i + 1 : i;
        // Both pieces have to come out, so a split is as bad as the worse of them: the forward
        // piece ending at ring i, the aft piece starting at ring k.
        candidates.push_back({z, max_ignoring_nan(head[i], nozzle[k])});
    }
    std::vector<Candidate> good;
    for (const Candidate& c : candidates) {
        if (c.score <= kTolerance) good.push_back(c);
    }
    // The handles go on the outer ends, where each piece is pulled; the faces that meet at the
    // split get none.
    auto split = [&](double z) {
        return std::vector<MandrelPiece>{
            {mandrel_piece_mesh(grain, 0.0, z, handle, 0.0, for_export), 0.0, z, false},
            {mandrel_piece_mesh(grain, z, length, 0.0, handle, for_export), z, length, true}};
    };
    if (!good.empty()) {
        // With four workable positions this takes the third, index 2.
        const double z = good[good.size() / 2].z;  // the middle one of a run that all work
        return {split(z), two_pieces_note(z, units), true};
    }
    // Nothing comes out: the plan that misses by least is shown, the whole
    // mandrel out either end weighed with every split. On a tie a split
    // stands, then the first of them; the head end before the nozzle end.
    const auto less = [](double a, double b) { return std::strong_order(a, b) < 0; };
    // strong_order gives every double a place, NaN included, so min_element always sees a
    // consistent ordering. The comparison is strict, so equal scores leave the choice with the
    // head end.
    const bool whole_aft = less(nozzle[0], head[n - 1]);
    const double whole = whole_aft ? nozzle[0] : head[n - 1];
    const auto best = std::min_element(candidates.begin(), candidates.end(),
                                       [&](const Candidate& a, const Candidate& b) { return less(a.score, b.score); });
    // There may be no candidate when no ring lies between the ends, so that is tested before best
    // is read. The whole mandrel can beat a split: if it sticks by 1 mm toward the head, a split
    // whose aft piece sticks by 3 mm is worse.
    if (best == candidates.end() || less(whole, best->score)) {
        MandrelPlan plan = one_piece_plan(grain, handle, for_export, whole_aft, "");
        plan.note = std::string("This core cannot be pulled out in one piece or two; use a printed or lost core. The "
                                "nearest plan, the whole mandrel out the ") +
                    (whole_aft ? "nozzle" : "head") + " end, still leaves it " + overhang_text(whole, units) +
                    " too big to slide out.";
        // one_piece_plan marks its plan extractable, so the flag has to be cleared here.
        plan.extractable = false;
        return plan;
    }
    return {split(best->z),
            "This core cannot be pulled out in two pieces; use a printed or lost core. The best split, at " +
                position_text(best->z, units) + ", still leaves a piece " + overhang_text(best->score, units) +
                " too big to slide out.",
            false};
}

MandrelPlan closed_head_path(const Grain& grain, double handle, bool for_export, UnitSystem units) {
    const double length = grain.length;
    const double plug = leading_solid_length(grain.sections);
    // An end burner counts as extractable with no pieces; the empty list tells it apart from a
    // plan that has something to pull out.
    if (solid_throughout(grain)) return {{}, "An end burner has no core, so it needs no mandrel.", true};
    const std::vector<double> angles = mesh_angles(grain.sections, for_export);
    // Rings start where the plug ends, so the solid length plays no part in the fit.
    const std::vector<CoreRing> rings = core_rings(grain, angles, plug, length, for_export);
    if (rings.size() < 2) return {{}, "The core could not be meshed.", false};
    // Entry 0 covers the core from the plug to the nozzle. A radius growing from 0 to 15 mm toward
    // the nozzle scores 0; one narrowing from 10 to 6 mm scores 4 mm. The ring count checked above
    // guarantees the entry exists.
    const double excess = nozzle_excess(rings)[0];
    MandrelPlan plan;
    // Built before the verdict, so a mandrel that cannot come out is still there to be shown.
    plan.pieces.push_back({mandrel_piece_mesh(grain, plug, length, 0.0, handle, for_export), plug, length, true});
    if (excess <= kTolerance) {
        plan.note = "One piece: the plug for the end of the grain slides out the nozzle end.";
        plan.extractable = true;
    } else {
        plan.note = "The core is closed at the head end, so its mandrel can only come out the nozzle end, and it is " +
                    overhang_text(excess, units) +
                    " too big to come out; use a printed or lost core, or drill or turn it after casting.";
        plan.extractable = false;
    }
    return plan;
}

// The cut may grow shallower (and a slot narrower) toward the exit end only.
bool slides_out(const std::vector<CutStation>& st, size_t a, size_t b, bool c_slot, bool toward_head) {
    // Stations run from head to nozzle and are compared in neighbouring pairs. Toward the head,
    // the next station's offset must be no smaller and a slot's half width no larger; toward the
    // nozzle both tests turn round. Offsets of 5 then 8 mm pass toward the head and fail toward
    // the nozzle. A range with a single station passes, having nothing to compare.
    for (size_t k = a; k < b; ++k) {
        const CutStation &p = st[k], &q = st[k + 1];
        const bool offset_ok = toward_head ? q.offset >= p.offset - kTolerance : p.offset + kTolerance >= q.offset;
        const bool width_ok = !c_slot || (toward_head ? p.half_width + kTolerance >= q.half_width
                                                      : q.half_width >= p.half_width - kTolerance);
        if (!offset_ok || !width_ok) return false;
    }
    return true;
}

MandrelPlan slot_path(const Grain& grain, double handle, bool for_export, UnitSystem units) {
    const double length = grain.length;
    const std::vector<CutStation> st = cut_profile(grain.sections, 0.0, length);
    const size_t n = st.size();
    const bool c_slot = grain.sections.front().kind == CoreShape::c_slot;
    auto one = [&](bool aft, const char* note) {
        return MandrelPlan{{cut_mandrel_piece(grain, 0.0, length, aft, handle, for_export)}, note, true};
    };
    // The count is tested first because n - 1 would wrap round on an empty profile.
    if (n < 2 || slides_out(st, 0, n - 1, c_slot, true)) return one(false, kHeadEnd);
    if (slides_out(st, 0, n - 1, c_slot, false)) return one(true, kNozzleEnd);

    // Split at the shallowest point of the cut: largest offset, then the
    // narrowest, then the one nearest the nozzle.
    size_t s = 0;
    // Offsets of 5, 8, 8 and 6 mm with equal widths slide out neither end whole. The scan moves
    // from index 1 to index 2 on the tie, and both halves then pass: 5, 8, 8 toward the head and
    // 8, 6 toward the nozzle.
    for (size_t k = 1; k < n; ++k) {
        const auto by_offset = std::strong_order(st[k].offset, st[s].offset);
        if (by_offset > 0 || (by_offset == 0 && std::strong_order(st[k].half_width, st[s].half_width) <= 0)) s = k;
    }
    const double z = st[s].z;
    // Station s belongs to both halves, as the inner end of each.
    const bool extractable = slides_out(st, 0, s, c_slot, true) && slides_out(st, s, n - 1, c_slot, false);
    MandrelPlan plan;
    plan.pieces.push_back(cut_mandrel_piece(grain, 0.0, z, false, handle, for_export));
    plan.pieces.push_back(cut_mandrel_piece(grain, z, length, true, handle, for_export));
    plan.note = extractable ? two_pieces_note(z, units)
                            : "This slot cannot be pulled out in two pieces; use a printed or lost core. "
                              "The best split is at " + position_text(z, units) + ".";
    plan.extractable = extractable;
    return plan;
}

}  // namespace

// Walks the rings from the nozzle and turns the result back into head-to-nozzle order, so entry i
// covers ring i to the last, and entry 0 the whole core.
std::vector<double> nozzle_excess(const std::vector<CoreRing>& rings) {
    std::vector<double> out = running_excess(rings.rbegin(), rings.rend());
    std::reverse(out.begin(), out.end());
    return out;
}

Mesh mandrel_piece_mesh(const Grain& grain, double from, double to, double head_handle, double nozzle_handle,
                        bool for_export) {
    // The range is cut down to the part that has a core: behind a 20 mm plug, a piece asked for
    // from 0 starts at 20 mm. If nothing is left, the mesh comes back empty.
    const double lo = std::fmax(from, leading_solid_length(grain.sections));
    const double hi = std::fmin(to, grain.length);
    if (!(hi > lo)) return {};
    std::vector<CoreRing> rings = core_rings(grain, mesh_angles(grain.sections, for_export), lo, hi, for_export);
    if (rings.size() < 2) return {};
    // A handle is the end ring repeated farther out, so it continues the core's cross-section
    // unchanged. Zero adds no ring.
    if (head_handle > 0) {
        CoreRing copy = rings.front();
        copy.z = lo - head_handle;
        rings.insert(rings.begin(), std::move(copy));
    }
    if (nozzle_handle > 0) {
        CoreRing copy = rings.back();
        copy.z = hi + nozzle_handle;
        rings.push_back(std::move(copy));
    }
    // A ring collapsed onto the axis would put n vertices on one spot. It is left out, and the
    // head centre pushed below stands in as the cone's tip. Nine rings of 96 points then give 8 ×
    // 96 + 2 = 770 vertices.
    const size_t used_from = ring_is_axis_point(rings.front()) ? 1 : 0;
    const uint32_t n = static_cast<uint32_t>(rings.front().points.size());

    Mesh mesh;
    for (size_t r = used_from; r < rings.size(); ++r) {
        for (const auto& [x, y] : rings[r].points) push_vertex(mesh, x, y, rings[r].z);
    }
    // Taken before the two centres are pushed, so it is the index of the first of them; the nozzle
    // centre follows directly.
    const uint32_t head_centre = static_cast<uint32_t>(mesh.vertex_count());
    push_vertex(mesh, rings.front().centre.first, rings.front().centre.second, rings.front().z);
    push_vertex(mesh, rings.back().centre.first, rings.back().centre.second, rings.back().z);
    const uint32_t nozzle_centre = head_centre + 1;

    const uint32_t used = static_cast<uint32_t>(rings.size() - used_from);
    // Ring r occupies the vertices from r·n on, counted from the first ring kept.
    for (uint32_t r = 0; r + 1 < used; ++r) stitch_rings(mesh, r * n, (r + 1) * n, n, false);
    const uint32_t f = 0, k = (used - 1) * n;
    // The two fans take their ring points in opposite order, so that both end faces point outward;
    // the remainder by n joins the last point to the first.
    for (uint32_t j = 0; j < n; ++j) push_triangle(mesh, head_centre, f + (j + 1) % n, f + j);
    for (uint32_t j = 0; j < n; ++j) push_triangle(mesh, nozzle_centre, k + j, k + (j + 1) % n);
    return mesh;
}

// The handle repeats the end station beyond the exit end, so the cut keeps its depth and width
// along it. The piece still reports from and to without the handle, as the span of core it forms.
MandrelPiece cut_mandrel_piece(const Grain& grain, double from, double to, bool aft, double handle, bool for_export) {
    std::vector<CutStation> st = cut_profile(grain.sections, from, to);
    if (handle > 0 && !st.empty()) {
        if (aft) {
            CutStation copy = st.back();
            copy.z = to + handle;
            st.push_back(copy);
        } else {
            CutStation copy = st.front();
            copy.z = from - handle;
            st.insert(st.begin(), copy);
        }
    }
    const bool c_slot = !grain.sections.empty() && grain.sections.front().kind == CoreShape::c_slot;
    TaggedMesh tagged = mesh_cut_profile(grain.od * 0.5, st, c_slot, 0.0, true, for_export, 0, 0);
    // Burning tags have no meaning on a mandrel, so just the positions and indices are moved out.
    Mesh mesh{std::move(tagged.positions), std::move(tagged.indices)};
    return {std::move(mesh), from, to, aft};
}

// Does no fit test of its own: it reports the plan as extractable, and the caller must have
// checked that or must correct it. The handle goes on the end the mandrel leaves by.
MandrelPlan one_piece_plan(const Grain& grain, double handle, bool for_export, bool aft, std::string note) {
    Mesh mesh = mandrel_piece_mesh(grain, 0.0, grain.length, aft ? 0.0 : handle, aft ? handle : 0.0, for_export);
    return {{{std::move(mesh), 0.0, grain.length, aft}}, std::move(note), true};
}

MandrelPlan mesh_mandrel(const Grain& grain, double handle, bool for_export, UnitSystem units) {
    // Prisms are picked out first, because the other two paths work on core rings, while a
    // D-shaped or slotted grain is described by cut stations.
    if (meshed_as_prism(grain)) return slot_path(grain, handle, for_export, units);
    if (starts_without_core(grain)) return closed_head_path(grain, handle, for_export, units);
    return general_path(grain, handle, for_export, units);
}

}  // namespace ketterly
