#include "burn_map/burn_map.hpp"

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <string>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "burn_map/distance_transform.hpp"
#include "burn_map/raster.hpp"
#include "geometry/section_shape.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Bounds no real motor reaches; a crafted design beyond them is refused rather
// than allowed to take gigabytes or hours.
constexpr uint64_t kMaxSlices = 20'000;
constexpr uint64_t kMaxTableLength = 1'000'000;
constexpr uint64_t kMaxTableEntries = 20'000'000;
constexpr uint64_t kMaxRasterCells = 50'000'000;
constexpr double kMaxAxisymmetricWork = 2e9;

Error too_fine(const std::string& why) {
    return fail("This design is too fine to compute: " + why +
                ". Check the grain and section sizes, use fewer grains or sections, or choose a coarser resolution.");
}

// Slice count from a web quotient: saturating floor (0 for a negative or NaN
// quotient). Inline, since every deposit of a cell takes two.
inline size_t floor_index(double x) {
    if (!(x > 0.0)) return 0;
    if (x >= 18446744073709551615.0) return SIZE_MAX;
    return static_cast<size_t>(x);
}

// The web bins among n that a band of width d centred on e overlaps, in bin
// order: whole(j) when the band is too thin to spread (all of it lies in bin
// j), else part(j, overlap) for each bin it overlaps. The part below web 0 is
// left out. Bin j's edges are j·step and (j + 1)·step; j counts on in a
// double, exactly, as tables stay far shorter than 2^53 bins, and an upper
// edge is the next bin's lower edge.
template <class Whole, class Part>
void for_each_band_bin(size_t n, double step, double e, double d, Whole whole, Part part) {
    if (n == 0) return;
    if (d < 1e-6 * step) {
        if (e >= 0) whole(std::min(n - 1, floor_index(e / step)));
        return;
    }
    const double hi = e + d / 2.0;
    if (!(hi > 0)) return;
    const double lo = e - d / 2.0;
    const size_t j0 = floor_index(std::max(lo, 0.0) / step);
    const size_t j1 = std::min(n - 1, floor_index(hi / step));
    double jd = static_cast<double>(j0), lower = jd * step;
    for (size_t j = j0; j <= j1; ++j) {
        jd += 1.0;
        const double upper = jd * step;
        const double overlap = std::min(upper, hi) - std::max(lower, lo);
        if (overlap > 0) part(j, overlap);
        lower = upper;
    }
}

// The shares of the volume H of a piece of propellant whose burn front
// crosses it over the web band of width D centred on E, bin by bin among n:
// add(j, share) in bin order.
template <class Add>
void for_each_band_share(size_t n, double step, double e, double d, double vol, Add add) {
    for_each_band_bin(
        n, step, e, d, [&](size_t j) { add(j, vol); }, [&](size_t j, double overlap) { add(j, overlap * vol / d); });
}

// Bins the volume of such a piece into b.
void deposit(std::vector<double>& b, double step, double e, double d, double vol) {
    for_each_band_share(b.size(), step, e, d, vol, [&b](size_t j, double share) { b[j] += share; });
}

// The factor that makes bins `b` add up to the slice's volume.
double table_scale(const std::vector<double>& b, double volume) {
    double sum = 0.0;
    for (double x : b) sum += x;
    return sum > 0 ? volume / sum : 0.0;
}

// T[0] = 0 and T[j+1] = T[j] + b[j]·scale.
std::vector<double> cumulative_table(const std::vector<double>& b, double scale) {
    std::vector<double> t(b.size() + 1, 0.0);
    for (size_t j = 0; j < b.size(); ++j) t[j + 1] = t[j] + b[j] * scale;
    return t;
}

// The cumulative table of bins `b`, scaled to end at the slice's volume.
std::vector<double> cumulative_volume_table(const std::vector<double>& b, double volume) {
    return cumulative_table(b, table_scale(b, volume));
}

// The share of a slice's table that `share` of its bins `b` make up, on the
// table's own scale; empty when the share holds nothing.
std::vector<double> share_table(const std::vector<double>& b, const std::vector<double>& share, double volume) {
    double shared = 0.0;
    for (double x : share) shared += x;
    if (!(shared > 0.0)) return {};
    return cumulative_table(share, table_scale(b, volume));
}

// Port areas of the shapes met last. A finocyl's area is a sum of 8192 polar
// samples, and an untapered section repeats one shape along all its slices.
class PortAreaMemo {
public:
    double operator()(const SectionShape& s) {
        if (has_ && s == last_) return area_;
        last_ = s;
        area_ = port_area(s);
        has_ = true;
        return area_;
    }

private:
    bool has_ = false;
    SectionShape last_;
    double area_ = 0.0;
};

double slice_mean_port_area(const Grain& grain, double zs, double hz, PortAreaMemo& memo) {
    double sum = 0.0;
    for (double f : {0.1, 0.3, 0.5, 0.7, 0.9}) sum += memo(grain_shape_at(grain, zs + f * hz));
    return sum / 5.0;
}

// Everything known about a grain before any work: its grid numbers and the
// length of its tables.
struct GrainPlan {
    bool axisymmetric = false;
    size_t across = 0;
    size_t nz = 0;
    double cell = 0.0;
    double max_web = 0.0;
    uint64_t bins = 0;
    size_t reuse_of = SIZE_MAX;  // an earlier equal grain
};

double grain_max_web(const Grain& grain, bool axisymmetric) {
    const double r = grain.od / 2.0;
    double w = r;
    if (!axisymmetric) {
        double off = 0.0;
        for (const auto& s : grain.sections) {
            if (s.kind != CoreShape::moon && s.kind != CoreShape::d_grain && s.kind != CoreShape::c_slot) continue;
            off = std::max(off, std::fabs(s.start.offset));
            if (s.end) off = std::max(off, std::fabs(s.end->offset));
        }
        w = off + r;
    }
    if (starts_without_core(grain)) w = std::max(w, grain.length);
    return w;
}

struct BuiltGrain {
    std::vector<BurnSlice> slices;
    std::vector<std::vector<double>> tables;
    std::vector<std::vector<double>> face_tables;  // empty where no end face reaches
};

// Unfinished slices: grain-relative positions, areas from the five-sample mean.
std::vector<BurnSlice> plain_slices(const Grain& grain, size_t nz, double hz) {
    std::vector<BurnSlice> out(nz);
    const double r = grain.od * 0.5;
    PortAreaMemo memo;
    for (size_t k = 0; k < nz; ++k) {
        BurnSlice& s = out[k];
        s.z_start = static_cast<double>(k) * hz;
        s.slice_length = hz;
        s.initial_port_area = slice_mean_port_area(grain, s.z_start, hz, memo);
        s.propellant_area = r * r * std::numbers::pi - s.initial_port_area;
    }
    return out;
}

// ---- axisymmetric grains: annular cells against the exact (z, r) profile ----

struct ProfileSegment {
    double z0, r0, z1, r1;
};

// The projection of the point (zq, ri) onto a segment as a cell takes it,
// from the axial and radial terms of its numerator: the offsets from the
// nearest point.
struct Projection {
    double pz, pr;
};

inline Projection project(const ProfileSegment& sg, double zq, double ri, double axial, double radial) {
    const double ez = sg.z1 - sg.z0, er = sg.r1 - sg.r0;
    const double len2 = ez * ez + er * er;
    double t = len2 == 0.0 ? 0.0 : (axial + radial) / len2;
    t = std::clamp(t, 0.0, 1.0);
    const double qz = sg.z0 + t * ez, qr = sg.r0 + t * er;
    return {zq - qz, ri - qr};
}

// A grain's grid and what depends on the ring alone, shared by the workers.
// On a segment square to the axis (an end face, ez = +0.0) or along it (a
// straight core, er = +0.0) the projection's other term is ±0.0, which moves
// neither the nearest point's z (face) nor its r (core): the offset pz then
// depends on the sub-slice alone and pr on the ring alone, and both and
// their squares are worked out once. A tapered segment takes the whole
// projection per cell.
struct AxisymmetricGrid {
    size_t n_cells = 0, n_profile = 0, n_segs = 0, n_bins = 0;
    double dr = 0.0, dzs = 0.0, step = 0.0;
    std::vector<ProfileSegment> segs;
    std::vector<uint8_t> separable;  // per segment
    // The profile (the segments but the end faces) is there and all
    // separable, so that its part of a sub-slice can be kept.
    bool profile_kept = false;
    std::vector<double> ring_r, ring_vol;
    std::vector<double> radial, pr, pr2;  // per segment and ring, [si * n_cells + i]
};

// The web bins that the band of width D centred on E overlaps, with their
// overlaps, as for_each_band_share finds them: the share of a piece of
// volume H is H itself for a band too thin to spread (`whole`), and
// overlap · H / D otherwise. Kept for the last band met: the rings of a
// sub-slice nearest to an end face mostly meet the same one.
struct BandParts {
    uint64_t e_bits = ~uint64_t{0}, band_bits = ~uint64_t{0};
    bool whole = false;
    size_t count = 0;
    std::vector<size_t> bin;
    std::vector<double> overlap;
};


// The bin shares a ring of cells gave last off the core, kept while its
// distance and band repeat bit for bit (a ring mostly lies at the same
// distance from a straight core in one sub-slice as in the last). The first
// key, a NaN, has no shares, as a NaN distance gives none.
struct RingShares {
    uint64_t e_bits = ~uint64_t{0}, band_bits = ~uint64_t{0};
    size_t count = 0;
    std::vector<std::pair<size_t, double>> shares;
};

void find_band_parts(size_t n, double step, double e, double d, BandParts& out) {
    out.e_bits = std::bit_cast<uint64_t>(e);
    out.band_bits = std::bit_cast<uint64_t>(d);
    out.whole = false;
    out.count = 0;
    auto put = [&out](size_t j, double overlap) {
        if (out.count == out.bin.size()) {
            out.bin.push_back(j);
            out.overlap.push_back(overlap);
        } else {
            out.bin[out.count] = j;
            out.overlap[out.count] = overlap;
        }
        ++out.count;
    };
    for_each_band_bin(
        n, step, e, d,
        [&](size_t j) {
            out.whole = true;
            put(j, 0.0);
        },
        put);
}

// The shares of a piece of volume `vol` whose front crosses it over the band
// of width d centred on e, bin by bin among n, into `ring`.
void find_ring_shares(size_t n, double step, double e, double d, double vol, RingShares& ring) {
    ring.e_bits = std::bit_cast<uint64_t>(e);
    ring.band_bits = std::bit_cast<uint64_t>(d);
    ring.count = 0;
    auto put = [&ring](size_t j, double share) {
        if (ring.count == ring.shares.size())
            ring.shares.emplace_back(j, share);
        else
            ring.shares[ring.count] = {j, share};
        ++ring.count;
    };
    for_each_band_share(n, step, e, d, vol, put);
}

// What the rings of a sub-slice take from the grain's profile (its segments
// other than the end faces), for one set of the numbers that decides it: the
// core radius w and, on a profile of separable segments only, each segment's
// offset in z. A straight core's offset is the sub-slice's z less its
// rounded projection, a handful of values along a grain, so these repeat:
// kept, they spare the profile pass, and the shares of the rings that no end
// face reaches first are worked out once and laid out bin by bin.
struct ProfileState {
    std::vector<uint64_t> key;  // w, then each profile segment's offset in z, as bits
    size_t first = 0;           // the first ring that takes part
    std::vector<double> best, nz, nr;  // per ring from `first`: the nearest profile segment
    // Per ring from `first`: the first and last bin of its shares (SIZE_MAX
    // and 0 for none); per ring r in [first, n]: the first ring from r with
    // shares (n for none), and the last one before r (SIZE_MAX for none).
    std::vector<size_t> first_bin, last_bin, next_sharing, prev_sharing;
    bool in_order = false;  // neither the first nor the last bins fall from ring to ring
    bool by_bin = false;    // the shares are laid out bin by bin, in order (or there are none)
    // Bin j's shares in ring order: slot s at [s * width + j - bin_lo] holds
    // the s-th, its ring (SIZE_MAX past the last) and share (+0.0 past the
    // last). No slots where a bin takes more shares than kMaxSlots.
    size_t slots = 0, bin_lo = 0, width = 0;
    std::vector<size_t> slot_ring;
    std::vector<double> slot_share;
};

constexpr size_t kMaxProfileStates = 32, kMaxSeenKeys = 64, kMaxSlots = 8;

// What a worker keeps from slice to slice. Its bins are +0.0 outside the
// range a slice touches, and only that range is cleared after the slice.
struct AxisymmetricWork {
    std::vector<double> bins, face_bins;
    std::vector<RingShares> rings;
    BandParts band;
    std::vector<ProfileState> states;
    std::vector<uint64_t> key, seen;  // the sub-slice's key; the keys met once so far, one after another
    RingShares scratch;
    std::vector<double> axial, pz, pz2, plane;  // per segment, for the sub-slice at hand
    std::vector<double> ring_e, ring_band;      // per ring, for the sub-slice at hand
    std::vector<double> best, normal_z, normal_r, face_bits;  // per ring: the nearest segment so far
};

// A slice's bins as they fill: the touched range [lo, hi] and whether the
// face's bins are kept apart. Until a piece off the end faces lands, the
// face's bins are the slice's own and are not kept apart.
struct SliceFill {
    size_t lo = SIZE_MAX, hi = 0;
    bool face_apart = false;
};

// Per ring of a sub-slice, the nearest segment met so far: its distance, the
// unit normal towards the cell, and whether it is an end face (all bits set)
// or not (+0.0).
struct NearestSoFar {
    double *best, *nz, *nr, *face;

    // Takes a segment at offsets (pz, pr), d2 = pz² + pr², if it is nearer.
    void consider(size_t i, double pz, double pr, double d2, bool on_face) {
        const double d = d2 == 0.0 ? 0.0 : std::sqrt(d2);
        if (!(d < best[i])) return;
        best[i] = d;
        face[i] = on_face ? std::bit_cast<double>(~uint64_t{0}) : 0.0;
        if (d2 == 0.0) {
            nz[i] = 0.0;
            nr[i] = 1.0;
        } else {
            nz[i] = pz / d;
            nr[i] = pr / d;
        }
    }
};

// The rings [from, to) against a separable segment whose offset in z is pz
// for all of them and in r is pr[i]. Two rings at a time where the processor
// has them: the vector forms of +, ÷ and √ round as the single ones, and the
// choices are made bit by bit.
void nearer_on_separable(double pz, double pz2, const double* pr, const double* pr2, bool face, double plane,
                         size_t from, size_t to, NearestSoFar& n) {
    size_t i = from;
#if defined(__SSE2__)
    const __m128d pz_v = _mm_set1_pd(pz), pz2_v = _mm_set1_pd(pz2), plane_v = _mm_set1_pd(plane);
    const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0), tiny = _mm_set1_pd(1e-100);
    const __m128d face_v = face ? _mm_castsi128_pd(_mm_set1_epi32(-1)) : zero;
    auto pick = [](__m128d take, __m128d a, __m128d b) {
        return _mm_or_pd(_mm_and_pd(take, a), _mm_andnot_pd(take, b));
    };
    for (; i + 2 <= to; i += 2) {
        const __m128d best = _mm_loadu_pd(n.best + i);
        const __m128d d2 = _mm_add_pd(pz2_v, _mm_loadu_pd(pr2 + i));
        const __m128d d = _mm_sqrt_pd(d2);  // √(+0.0) is +0.0
        __m128d take = _mm_cmplt_pd(d, best);
        // An end face lies no nearer than its plane.
        if (face) take = _mm_andnot_pd(_mm_and_pd(_mm_cmpgt_pd(best, tiny), _mm_cmpge_pd(plane_v, best)), take);
        const __m128d flat = _mm_cmpeq_pd(d2, zero);
        const __m128d nz = _mm_andnot_pd(flat, _mm_div_pd(pz_v, d));
        const __m128d nr = pick(flat, one, _mm_div_pd(_mm_loadu_pd(pr + i), d));
        _mm_storeu_pd(n.best + i, pick(take, d, best));
        _mm_storeu_pd(n.nz + i, pick(take, nz, _mm_loadu_pd(n.nz + i)));
        _mm_storeu_pd(n.nr + i, pick(take, nr, _mm_loadu_pd(n.nr + i)));
        _mm_storeu_pd(n.face + i, pick(take, face_v, _mm_loadu_pd(n.face + i)));
    }
#endif
    for (; i < to; ++i) {
        // An end face lies no nearer than its plane.
        if (face && n.best[i] > 1e-100 && plane >= n.best[i]) continue;
        n.consider(i, pz, pr[i], pz2 + pr2[i], face);
    }
}

// Each ring's signed distance (negative inside the port) and band, from the
// nearest segment: e = ±best and band = |nz|·dzs + |nr|·dr, two rings at a
// time where the processor has them.
[[gnu::always_inline]] inline void distances_and_bands(const NearestSoFar& n, const double* ring_r, double w,
                                                       double dzs, double dr, size_t from, size_t to, double* e,
                                                       double* band) {
    const double *n_best = n.best, *n_nz = n.nz, *n_nr = n.nr;
    size_t i = from;
#if defined(__SSE2__)
    const __m128d w_v = _mm_set1_pd(w), dzs_v = _mm_set1_pd(dzs), dr_v = _mm_set1_pd(dr);
    const __m128d sign = _mm_set1_pd(-0.0);
    for (; i + 2 <= to; i += 2) {
        const __m128d best = _mm_loadu_pd(n_best + i);
        const __m128d inside = _mm_cmplt_pd(_mm_loadu_pd(ring_r + i), w_v);
        _mm_storeu_pd(e + i, _mm_xor_pd(_mm_and_pd(inside, sign), best));
        const __m128d nz = _mm_andnot_pd(sign, _mm_loadu_pd(n_nz + i));
        const __m128d nr = _mm_andnot_pd(sign, _mm_loadu_pd(n_nr + i));
        _mm_storeu_pd(band + i, _mm_add_pd(_mm_mul_pd(nz, dzs_v), _mm_mul_pd(nr, dr_v)));
    }
#endif
    for (; i < to; ++i) {
        e[i] = ring_r[i] < w ? -n_best[i] : n_best[i];
        band[i] = std::fabs(n_nz[i]) * dzs + std::fabs(n_nr[i]) * dr;
    }
}

// Keeps the profile's part of a sub-slice: the nearest profile segment of
// each ring from `first` in `n`, and the shares each ring gives with it.
void keep_profile_state(const AxisymmetricGrid& g, double w, size_t first, const NearestSoFar& n,
                        AxisymmetricWork& work, ProfileState& s) {
    const size_t n_cells = g.n_cells;
    s.key = work.key;
    s.first = first;
    s.best.assign(n.best, n.best + n_cells);
    s.nz.assign(n.nz, n.nz + n_cells);
    s.nr.assign(n.nr, n.nr + n_cells);
    // The rings' distances and bands as the sub-slice gives them where no
    // end face is nearer; the sub-slice works them out again after the faces.
    double *e = work.ring_e.data(), *band = work.ring_band.data();
    distances_and_bands(n, g.ring_r.data(), w, g.dzs, g.dr, first, n_cells, e, band);

    s.first_bin.assign(n_cells, SIZE_MAX);
    s.last_bin.assign(n_cells, 0);
    s.next_sharing.assign(n_cells + 1, n_cells);
    s.prev_sharing.assign(n_cells + 1, SIZE_MAX);
    std::vector<size_t> at(n_cells + 1, 0);  // ring r's shares are [at[r], at[r + 1]) of the lists
    std::vector<std::pair<size_t, double>> shares;
    RingShares& found = work.scratch;
    s.in_order = true;
    size_t last_first = 0, last_last = 0, bin_lo = SIZE_MAX, bin_hi = 0;
    for (size_t r = first; r < n_cells; ++r) {
        at[r] = shares.size();
        find_ring_shares(g.n_bins, g.step, e[r], band[r], g.ring_vol[r], found);
        if (found.count == 0) continue;
        shares.insert(shares.end(), found.shares.begin(), found.shares.begin() + static_cast<ptrdiff_t>(found.count));
        s.first_bin[r] = found.shares[0].first;
        s.last_bin[r] = found.shares[found.count - 1].first;
        if (s.first_bin[r] < last_first || s.last_bin[r] < last_last) s.in_order = false;
        last_first = s.first_bin[r];
        last_last = s.last_bin[r];
        bin_lo = std::min(bin_lo, s.first_bin[r]);
        bin_hi = std::max(bin_hi, s.last_bin[r]);
    }
    at[n_cells] = shares.size();
    for (size_t r = n_cells; r-- > first;)
        s.next_sharing[r] = s.first_bin[r] != SIZE_MAX ? r : s.next_sharing[r + 1];
    for (size_t r = first; r < n_cells; ++r)
        s.prev_sharing[r + 1] = s.first_bin[r] != SIZE_MAX ? r : s.prev_sharing[r];

    s.slots = 0;
    s.by_bin = shares.empty();
    if (shares.empty()) return;
    s.bin_lo = bin_lo;
    s.width = bin_hi - bin_lo + 1;
    std::vector<size_t> count(s.width, 0);
    size_t slots = 0;
    for (const auto& [j, share] : shares) slots = std::max(slots, ++count[j - bin_lo]);
    if (slots > kMaxSlots || !s.in_order) return;
    s.by_bin = true;
    s.slots = slots;
    s.slot_ring.assign(slots * s.width, SIZE_MAX);
    s.slot_share.assign(slots * s.width, 0.0);
    std::fill(count.begin(), count.end(), 0);
    for (size_t r = first; r < n_cells; ++r)
        for (size_t p = at[r]; p < at[r + 1]; ++p) {
            const size_t j = shares[p].first - bin_lo;
            const size_t slot = count[j]++ * s.width + j;
            s.slot_ring[slot] = r;
            s.slot_share[slot] = shares[p].second;
        }
}

// The profile state for the sub-slice's key in work.key, or null. A key met
// a second time gets its state kept from the profile pass at hand, `keep`.
ProfileState* known_profile_state(AxisymmetricWork& work, bool& keep) {
    keep = false;
    for (ProfileState& s : work.states)
        if (s.key == work.key) return &s;
    const size_t len = work.key.size();
    for (size_t at = 0; at < work.seen.size(); at += len)
        if (std::equal(work.key.begin(), work.key.end(), work.seen.begin() + static_cast<ptrdiff_t>(at))) {
            keep = work.states.size() < kMaxProfileStates;
            return nullptr;
        }
    if (work.seen.size() < kMaxSeenKeys * len) work.seen.insert(work.seen.end(), work.key.begin(), work.key.end());
    return nullptr;
}

// Adds two slots of shares to bins [from, to), two bins at a time where the
// processor has them; gives the first bin left.
size_t add_two_slots(double* bins, const double* share, size_t width, size_t bin_lo, size_t from, size_t to) {
    size_t j = from;
#if defined(__SSE2__)
    for (; j + 2 <= to; j += 2) {
        const double* at = share + (j - bin_lo);
        const __m128d sum = _mm_add_pd(_mm_loadu_pd(bins + j), _mm_loadu_pd(at));
        _mm_storeu_pd(bins + j, _mm_add_pd(sum, _mm_loadu_pd(at + width)));
    }
#endif
    for (; j < to; ++j) {
        const double* at = share + (j - bin_lo);
        bins[j] = bins[j] + at[0] + at[width];
    }
    return j;
}

// Deposits the rings [s.first, b) of a sub-slice, none of which an end face
// reaches first, from their kept shares: each bin adds its shares in ring
// order, as ring by ring. A bin whose shares all come from rings before b
// adds all its slots, those past its last adding +0.0, which leaves a bin as
// it is: a bin starts at +0.0 and never turns −0.0, since only −0.0 plus
// −0.0 gives −0.0.
void deposit_profile_run(const ProfileState& s, size_t n_cells, size_t b, double* bins, double* face_bins,
                         size_t& lo, size_t& hi, bool& face_apart) {
    const size_t from = s.next_sharing[s.first];
    if (from >= b) return;
    if (!face_apart) {
        // The face's bins so far are the slice's own.
        if (lo <= hi) std::copy(bins + lo, bins + hi + 1, face_bins + lo);
        face_apart = true;
    }
    const size_t j0 = s.first_bin[from], j1 = s.last_bin[s.prev_sharing[b]];
    lo = std::min(lo, j0);
    hi = std::max(hi, j1);
    // With the bins in ring order, a ring from b on reaches no bin before
    // the first one of the first ring with shares from b.
    const size_t after = s.next_sharing[b];
    const size_t whole_to = after == n_cells ? j1 + 1 : std::clamp(s.first_bin[after], j0, j1 + 1);
    const size_t slots = s.slots, width = s.width, bin_lo = s.bin_lo;
    const size_t* ring = s.slot_ring.data();
    const double* share = s.slot_share.data();
    // Rings a cell or more apart, with bins of half a cell at most, give a
    // bin two shares at most.
    size_t j = j0;
    if (slots == 2) j = add_two_slots(bins, share, width, bin_lo, j, whole_to);
    for (; j < whole_to; ++j) {
        double sum = bins[j];
        for (size_t k = 0; k < slots; ++k) sum += share[k * width + j - bin_lo];
        bins[j] = sum;
    }
    for (; j <= j1; ++j) {
        double sum = bins[j];
        for (size_t k = 0; k < slots; ++k)
            if (ring[k * width + j - bin_lo] < b) sum += share[k * width + j - bin_lo];
        bins[j] = sum;
    }
}

// Deposits every ring of the sub-slice at zq, whose core radius is w: first
// each ring's distance and band, then the deposits in ring order. Rings in a
// row whose nearest point lies inside one end face mostly share distance and
// band, so their shares go bin by bin, each bin adding them in ring order.
void deposit_sub_slice(const AxisymmetricGrid& g, double zq, double w, AxisymmetricWork& work, SliceFill& fill) {
    const size_t n_cells = g.n_cells, n_profile = g.n_profile, n_segs = g.n_segs, n_bins = g.n_bins;
    const double dr = g.dr, dzs = g.dzs, step = g.step;
    const ProfileSegment* segs = g.segs.data();
    const uint8_t* separable = g.separable.data();
    const double *ring_r = g.ring_r.data(), *ring_vol = g.ring_vol.data();
    const double *radial = g.radial.data(), *pr_ring = g.pr.data(), *pr2_ring = g.pr2.data();
    double *axial = work.axial.data(), *pz_sub = work.pz.data(), *pz2_sub = work.pz2.data();
    double* plane = work.plane.data();
    double *ring_e = work.ring_e.data(), *ring_band = work.ring_band.data();
    const double* ring_face = work.face_bits.data();  // all bits set for an end face

    for (size_t si = 0; si < n_segs; ++si) {
        const ProfileSegment& sg = segs[si];
        axial[si] = (zq - sg.z0) * (sg.z1 - sg.z0);
        plane[si] = std::fabs(zq - sg.z0);
        if (separable[si]) {
            // Any radial term gives this sub-slice's z on the segment.
            const double pz = project(sg, zq, sg.r0, axial[si], 0.0).pz;
            pz_sub[si] = pz;
            pz2_sub[si] = pz * pz;
        }
    }
    // The rings deep in the port, more than two cells from the core, take no
    // part; with ri rising, w − ri falls, so they come first. The rings
    // inside the port after them meet the profile only, not the end faces.
    const double reach = 2.0 * (dzs + dr);
    const size_t first = static_cast<size_t>(
        std::partition_point(ring_r, ring_r + n_cells, [w, reach](double ri) { return w > ri && w - ri > reach; }) -
        ring_r);
    const size_t past_port =
        static_cast<size_t>(std::partition_point(ring_r + first, ring_r + n_cells, [w](double ri) { return w > ri; }) -
                            ring_r);
    NearestSoFar nearest{work.best.data(), work.normal_z.data(), work.normal_r.data(), work.face_bits.data()};
    ProfileState* known = nullptr;
    bool keep = false;
    if (g.profile_kept) {
        work.key.clear();
        work.key.push_back(std::bit_cast<uint64_t>(w));
        for (size_t si = 0; si < n_profile; ++si) work.key.push_back(std::bit_cast<uint64_t>(pz_sub[si]));
        known = known_profile_state(work, keep);
    }
    std::fill(nearest.face + first, nearest.face + n_cells, 0.0);
    if (known) {
        // The faces read the distances; the normals of the rings they do not
        // reach are taken from the state once they have passed.
        std::copy(known->best.begin() + static_cast<ptrdiff_t>(first), known->best.end(), nearest.best + first);
    } else {
        std::fill(nearest.best + first, nearest.best + n_cells, kInf);
        std::fill(nearest.nz + first, nearest.nz + n_cells, 0.0);
        std::fill(nearest.nr + first, nearest.nr + n_cells, 1.0);
    }
    // Segment by segment, each ring meets them in the same order as alone:
    // the profile's first (unless kept), then the end faces. No face reaches
    // a ring before face_from.
    size_t face_from = n_cells;
    for (size_t si = known ? n_profile : 0; si <= n_segs; ++si) {
        if (si == n_profile && keep) {
            work.states.emplace_back();
            keep_profile_state(g, w, first, nearest, work, work.states.back());
            known = &work.states.back();
        }
        if (si == n_segs) break;
        const bool face = si >= n_profile;
        size_t from = face ? past_port : first, to = n_cells;
        if (face) {
            // The rings at either end of the range to which the face's plane
            // lies no nearer than what they have met are left out at once.
            const double at = plane[si];
            auto beyond = [&](size_t i) { return nearest.best[i] > 1e-100 && at >= nearest.best[i]; };
#if defined(__SSE2__)
            const __m128d tiny = _mm_set1_pd(1e-100), at_v = _mm_set1_pd(at);
            auto both_beyond = [&](size_t i) {
                const __m128d best = _mm_loadu_pd(nearest.best + i);
                return _mm_movemask_pd(_mm_and_pd(_mm_cmpgt_pd(best, tiny), _mm_cmpge_pd(at_v, best))) == 3;
            };
            while (from + 2 <= to && both_beyond(from)) from += 2;
#endif
            while (from < to && beyond(from)) ++from;
#if defined(__SSE2__)
            while (to >= from + 2 && both_beyond(to - 2)) to -= 2;
#endif
            while (to > from && beyond(to - 1)) --to;
            if (from < to) face_from = std::min(face_from, from);
        }
        if (separable[si]) {
            nearer_on_separable(pz_sub[si], pz2_sub[si], pr_ring + si * n_cells, pr2_ring + si * n_cells, face,
                                plane[si], from, to, nearest);
            continue;
        }
        for (size_t i = from; i < to; ++i) {
            // An end face lies no nearer than its plane.
            if (face && nearest.best[i] > 1e-100 && plane[si] >= nearest.best[i]) continue;
            const Projection p = project(segs[si], zq, ring_r[i], axial[si], radial[si * n_cells + i]);
            nearest.consider(i, p.pz, p.pr, p.pz * p.pz + p.pr * p.pr, face);
        }
    }
    double *bins = work.bins.data(), *face_bins = work.face_bins.data();
    RingShares* rings = work.rings.data();
    BandParts& parts = work.band;
    size_t lo = fill.lo, hi = fill.hi;
    bool face_apart = fill.face_apart;
    size_t i = first;
    if (known && known->by_bin) {
        // The rings up to the first that an end face reaches first take
        // their kept shares.
        i = std::max(first, face_from);
        while (i < n_cells && std::bit_cast<uint64_t>(ring_face[i]) == 0) ++i;
        deposit_profile_run(*known, n_cells, i, bins, face_bins, lo, hi, face_apart);
    }
    if (known)
        for (size_t r = i; r < n_cells; ++r)
            if (std::bit_cast<uint64_t>(ring_face[r]) == 0) {
                nearest.nz[r] = known->nz[r];
                nearest.nr[r] = known->nr[r];
            }
    distances_and_bands(nearest, ring_r, w, dzs, dr, i, n_cells, ring_e, ring_band);
    while (i < n_cells) {
        const double e = ring_e[i], band = ring_band[i];
        const uint64_t e_bits = std::bit_cast<uint64_t>(e), band_bits = std::bit_cast<uint64_t>(band);
        if (std::bit_cast<uint64_t>(ring_face[i]) != 0) {
            size_t end = i + 1;
            while (end < n_cells && std::bit_cast<uint64_t>(ring_face[end]) != 0 &&
                   std::bit_cast<uint64_t>(ring_e[end]) == e_bits &&
                   std::bit_cast<uint64_t>(ring_band[end]) == band_bits)
                ++end;
            if (e_bits != parts.e_bits || band_bits != parts.band_bits) find_band_parts(n_bins, step, e, band, parts);
            const size_t n_parts = parts.count;
            if (n_parts > 0) {
                const size_t* bin = parts.bin.data();
                const double* overlap = parts.overlap.data();
                lo = std::min(lo, bin[0]);
                hi = std::max(hi, bin[n_parts - 1]);
                if (parts.whole) {
                    double sum = bins[bin[0]];
                    for (size_t r = i; r < end; ++r) sum += ring_vol[r];
                    bins[bin[0]] = sum;
                    if (face_apart) {
                        double face_sum = face_bins[bin[0]];
                        for (size_t r = i; r < end; ++r) face_sum += ring_vol[r];
                        face_bins[bin[0]] = face_sum;
                    }
                } else {
                    for (size_t p = 0; p < n_parts; ++p) {
                        const double part = overlap[p];
                        double sum = bins[bin[p]];
                        if (!face_apart) {
                            for (size_t r = i; r < end; ++r) sum += part * ring_vol[r] / band;
                        } else {
                            double face_sum = face_bins[bin[p]];
                            for (size_t r = i; r < end; ++r) {
                                const double share = part * ring_vol[r] / band;
                                sum += share;
                                face_sum += share;
                            }
                            face_bins[bin[p]] = face_sum;
                        }
                        bins[bin[p]] = sum;
                    }
                }
            }
            i = end;
            continue;
        }
        RingShares& ring = rings[i];
        if (e_bits != ring.e_bits || band_bits != ring.band_bits)
            find_ring_shares(n_bins, step, e, band, ring_vol[i], ring);
        const size_t n_shares = ring.count;
        ++i;
        if (n_shares == 0) continue;
        const std::pair<size_t, double>* shares = ring.shares.data();
        if (!face_apart) {
            // The face's bins so far are the slice's own.
            if (lo <= hi) std::copy(bins + lo, bins + hi + 1, face_bins + lo);
            face_apart = true;
        }
        lo = std::min(lo, shares[0].first);
        hi = std::max(hi, shares[n_shares - 1].first);
        for (size_t p = 0; p < n_shares; ++p) bins[shares[p].first] += shares[p].second;
    }
    fill.lo = lo;
    fill.hi = hi;
    fill.face_apart = face_apart;
}

// T[0] = 0 and T[j+1] = T[j] + b[j]·scale over `length` entries, the last
// repeated, for bins b that are +0.0 outside [lo, end). With a finite scale
// an entry before lo stays +0.0 and one past end adds ±0.0 to a sum that is
// never −0.0, so only the range is worked out.
std::vector<double> cumulative_over(const std::vector<double>& b, size_t lo, size_t end, double scale,
                                    size_t length) {
    std::vector<double> t;
    t.reserve(length);
    t.resize(lo + 1, 0.0);
    double sum = 0.0;
    for (size_t j = lo; j < end; ++j) {
        sum = sum + b[j] * scale;
        t.push_back(sum);
    }
    t.resize(length, sum);
    return t;
}

BuiltGrain build_axisymmetric(const Grain& grain, const GrainPlan& plan, double step, size_t table_length,
                              const CancelToken* stop) {
    const double big_r = grain.od / 2.0, len = grain.length;
    const size_t n_cells = plan.across, nz = plan.nz;
    const double dr = big_r / static_cast<double>(n_cells);
    const double hz = len / static_cast<double>(nz);
    const size_t ks = static_cast<size_t>(std::clamp<uint64_t>(saturating_count(std::ceil(hz / dr)), 1, 8));
    const double dzs = hz / static_cast<double>(ks);

    std::vector<std::pair<double, double>> pts;  // (z, r)
    double z = 0.0;
    for (const auto& s : grain.sections) {
        const double ra = s.kind == CoreShape::solid ? 0.0 : s.start.core_d / 2.0;
        const double rb = s.kind == CoreShape::solid ? 0.0 : (s.end ? s.end->core_d / 2.0 : ra);
        if (pts.empty() || !(std::fabs(pts.back().second - ra) <= 1e-12 && std::fabs(pts.back().first - z) <= 1e-12))
            pts.emplace_back(z, ra);
        z += s.length;
        pts.emplace_back(z, rb);
    }
    AxisymmetricGrid g;
    std::vector<ProfileSegment>& segs = g.segs;
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        if (pts[i].second > 0 || pts[i + 1].second > 0)
            segs.push_back({pts[i].first, pts[i].second, pts[i + 1].first, pts[i + 1].second});
    g.n_profile = segs.size();
    if (!grain.inhibit_top) segs.push_back({0.0, pts.front().second, 0.0, big_r});
    if (!grain.inhibit_bottom) segs.push_back({len, pts.back().second, len, big_r});
    g.n_segs = segs.size();
    g.n_cells = n_cells;
    g.n_bins = plan.bins;
    g.dr = dr;
    g.dzs = dzs;
    g.step = step;

    g.ring_r.resize(n_cells);
    g.ring_vol.resize(n_cells);
    for (size_t i = 0; i < n_cells; ++i) {
        const double ri = (static_cast<double>(i) + 0.5) * dr;
        g.ring_r[i] = ri;
        g.ring_vol[i] = dr * (2.0 * std::numbers::pi * ri) * dzs;
    }
    g.separable.resize(g.n_segs);
    g.radial.resize(g.n_segs * n_cells);
    g.pr.resize(g.n_segs * n_cells);
    g.pr2.resize(g.n_segs * n_cells);
    for (size_t si = 0; si < g.n_segs; ++si) {
        const ProfileSegment& sg = segs[si];
        const double ez = sg.z1 - sg.z0, er = sg.r1 - sg.r0;
        g.separable[si] = std::bit_cast<uint64_t>(ez) == 0 || std::bit_cast<uint64_t>(er) == 0;
        for (size_t i = 0; i < n_cells; ++i) {
            const size_t at = si * n_cells + i;
            g.radial[at] = (g.ring_r[i] - sg.r0) * er;
            // Any axial term gives this ring's r on a separable segment.
            const double pr = project(sg, sg.z0, g.ring_r[i], 0.0, g.radial[at]).pr;
            g.pr[at] = pr;
            g.pr2[at] = pr * pr;
        }
    }

    g.profile_kept = g.n_profile > 0 && std::all_of(g.separable.begin(),
                                                    g.separable.begin() + static_cast<ptrdiff_t>(g.n_profile),
                                                    [](uint8_t x) { return x != 0; });

    BuiltGrain out;
    out.slices = plain_slices(grain, nz, hz);
    out.tables.resize(nz);
    out.face_tables.resize(nz);
    tbb::enumerable_thread_specific<AxisymmetricWork> workers;
    tbb::parallel_for(tbb::blocked_range<size_t>(0, nz, 1), [&](const tbb::blocked_range<size_t>& br) {
        AxisymmetricWork& work = workers.local();
        const size_t n_bins = g.n_bins;
        if (work.bins.size() != n_bins) {
            work.bins.assign(n_bins, 0.0);
            work.face_bins.assign(n_bins, 0.0);
            work.rings.assign(n_cells, RingShares{});
            work.axial.assign(g.n_segs, 0.0);
            work.pz.assign(g.n_segs, 0.0);
            work.pz2.assign(g.n_segs, 0.0);
            work.plane.assign(g.n_segs, 0.0);
            work.ring_e.assign(n_cells, 0.0);
            work.ring_band.assign(n_cells, 0.0);
            work.best.assign(n_cells, 0.0);
            work.normal_z.assign(n_cells, 0.0);
            work.normal_r.assign(n_cells, 0.0);
            work.face_bits.assign(n_cells, 0.0);
        }
        std::vector<double>& bins = work.bins;
        std::vector<double>& face_bins = work.face_bins;
        for (size_t k = br.begin(); k != br.end(); ++k) {
            if (stop_requested(stop)) return;
            SliceFill fill;
            const double zs = static_cast<double>(k) * hz;
            for (size_t m = 0; m < ks; ++m) {
                const double zq = zs + (static_cast<double>(m) + 0.5) * dzs;
                const double w = core_radius_at_angle(grain_shape_at(grain, zq), 0.0);
                deposit_sub_slice(g, zq, w, work, fill);
            }
            // The bins outside [lo, hi] are +0.0, which leave a sum from +0.0
            // as it is.
            const size_t lo = fill.lo, hi = fill.hi;
            size_t begin = lo <= hi ? lo : 0, end = lo <= hi ? hi + 1 : 0;
            const double volume = out.slices[k].propellant_area * hz;
            double sum = 0.0;
            for (size_t j = begin; j < end; ++j) sum += bins[j];
            const double scale = sum > 0 ? volume / sum : 0.0;
            if (!std::isfinite(scale)) {
                begin = 0;
                end = n_bins;
            }
            out.tables[k] = cumulative_over(bins, begin, end, scale, table_length);
            double shared = sum;
            if (fill.face_apart) {
                shared = 0.0;
                for (size_t j = begin; j < end; ++j) shared += face_bins[j];
            }
            if (shared > 0.0)
                out.face_tables[k] =
                    cumulative_over(fill.face_apart ? face_bins : bins, begin, end, scale, table_length);
            if (lo <= hi) {
                std::fill(bins.begin() + lo, bins.begin() + hi + 1, 0.0);
                if (fill.face_apart) std::fill(face_bins.begin() + lo, face_bins.begin() + hi + 1, 0.0);
            }
        }
    });
    return out;
}

// ---- other grains: the raster with its exact distance transforms ----

// The fraction of a box lying below a plane that sits t past the box's first
// corner, measured along the plane's normal, for a box whose n = 2 or 3
// extents along the normal are w[0..n): the distribution of a sum of
// independent uniform variables of those widths, exactly 1 at their sum.
class BoxProfile {
public:
    BoxProfile(const double* w, size_t n) : n_(n) {
        double den = 1.0;
        for (size_t i = 0; i < n; ++i) {
            total_ += w[i];
            den *= w[i] * static_cast<double>(i + 1);
        }
        inv_den_ = 1.0 / den;
        // Inclusion-exclusion over the corners: sum of (-1)^|S| (t - sum_S w)_+^n.
        for (unsigned mask = 0; mask < (1u << n); ++mask) {
            double at = 0.0;
            double sign = 1.0;
            for (size_t i = 0; i < n; ++i)
                if (mask & (1u << i)) {
                    at += w[i];
                    sign = -sign;
                }
            corner_[mask] = at;
            sign_[mask] = sign;
        }
    }
    double total() const { return total_; }
    double below(double t) const {
        if (t <= 0.0) return 0.0;
        if (t >= total_) return 1.0;
        const double sum = n_ == 2 ? corner_sum<2>(t) : corner_sum<3>(t);
        return std::clamp(sum * inv_den_, 0.0, 1.0);
    }

private:
    // The corners' terms in mask order. A corner the plane has not passed
    // adds zero, which leaves the sum as it was (it starts at the first
    // corner's positive term), so no branch waits on the comparison.
    template <size_t N>
    double corner_sum(double t) const {
        double sum = 0.0;
        for (size_t m = 0; m < (size_t{1} << N); ++m) {
            const double u = t - corner_[m];
            const double term = sign_[m] * (N == 2 ? u * u : u * u * u);
            sum += u > 0 ? term : 0.0;
        }
        return sum;
    }

    size_t n_;
    double total_ = 0.0, inv_den_ = 1.0;
    double corner_[8] = {}, sign_[8] = {};
};

// The extents of a cell across a flat front with the given normal.
struct CellExtent {
    double w[3] = {0.0, 0.0, 0.0};
};

// Bins the volume of a box-shaped cell whose burn front, a plane, reaches its
// centre at web e: each bin gets the part of the box between the bin's two
// positions of the front. Across a straight front the cells of a lattice then
// add up to an exact ramp, where binning a fixed-width band left a sawtooth.
void deposit_box(std::vector<double>& b, double step, double e, const CellExtent& extent, double vol) {
    double w[3];
    size_t n = 0;
    double total = extent.w[0] + extent.w[1] + extent.w[2];
    // Extents far below the others change nothing but the numbers' accuracy.
    for (double x : extent.w)
        if (x > 1e-4 * total) w[n++] = x;
    if (n <= 1) return deposit(b, step, e, total, vol);
    const BoxProfile box(w, n);
    const size_t nb = b.size();
    const double lo = e - box.total() / 2.0, hi = e + box.total() / 2.0;
    if (nb == 0 || !(hi > 0)) return;
    const size_t j0 = floor_index(std::max(lo, 0.0) / step);
    const size_t j1 = std::min(nb - 1, floor_index(hi / step));
    double below = box.below(std::max(lo, 0.0) - lo);
    for (size_t j = j0; j <= j1; ++j) {
        const double top = std::min(static_cast<double>(j + 1) * step, hi);
        const double next = box.below(top - lo);
        if (next > below) b[j] += (next - below) * vol;
        below = next;
    }
}

// A cell's neighbours along the three axes: their distances (NaN where there
// is none) and spacings (0 for an axis the cell does not extend along).
struct CellNeighbours {
    double before[3] = {0.0, 0.0, 0.0};
    double after[3] = {0.0, 0.0, 0.0};
    double spacing[3] = {0.0, 0.0, 0.0};
};

// Bins a cell's volume by where its front crosses it. The distance field is
// taken as linear across the cell along each axis, with its slope from the
// neighbours; along an axis where the cell is a ridge (both neighbours nearer
// the port: two fronts meet inside the cell) each half of the cell keeps the
// slope of its own side. Each piece is binned as a box crossed by a flat front.
void deposit_cell(std::vector<double>& b, double step, double d, const CellNeighbours& nb, double vol) {
    struct Piece {
        double offset = 0.0, slope = 0.0, width = 0.0, share = 1.0;
    };
    Piece pieces[3][2];
    size_t count[3] = {1, 1, 1};
    for (size_t a = 0; a < 3; ++a) {
        const double s = nb.spacing[a];
        if (!(s > 0)) continue;
        const double before = nb.before[a], after = nb.after[a];
        const double drop_before = std::isnan(before) ? -kInf : d - before;
        const double drop_after = std::isnan(after) ? -kInf : d - after;
        if (drop_before > 0 && drop_after > 0) {
            pieces[a][0] = {-s / 4.0, drop_before / s, s / 2.0, 0.5};
            pieces[a][1] = {s / 4.0, -drop_after / s, s / 2.0, 0.5};
            count[a] = 2;
            continue;
        }
        double slope = std::max({0.0, drop_before, drop_after}) / s;
        // A lone neighbour farther from the port, the other side taking no
        // part (deep in the port, or past the grain), still gives the slope.
        if (std::isnan(before) != std::isnan(after) && slope == 0.0)
            slope = -(std::isnan(before) ? drop_after : drop_before) / s;
        // Where the field runs straight through the cell, the centred difference.
        if (!std::isnan(before) && !std::isnan(after) && drop_before * -drop_after > 0)
            slope = std::fabs(after - before) / (2.0 * s);
        pieces[a][0] = {0.0, slope, s, 1.0};
    }
    for (size_t p = 0; p < count[0]; ++p)
        for (size_t q = 0; q < count[1]; ++q)
            for (size_t r = 0; r < count[2]; ++r) {
                const Piece* piece[3] = {&pieces[0][p], &pieces[1][q], &pieces[2][r]};
                double e = d, g2 = 0.0, share = 1.0;
                for (const Piece* x : piece) {
                    e += x->offset * x->slope;
                    g2 += x->slope * x->slope;
                    share *= x->share;
                }
                const double g = std::sqrt(g2);
                CellExtent extent{{piece[0]->width, 0.0, 0.0}};  // no slope: one cell's width
                if (g > 0 && !std::isinf(g))
                    for (size_t a = 0; a < 3; ++a) extent.w[a] = piece[a]->width * std::fabs(piece[a]->slope) / g;
                deposit_box(b, step, e, extent, vol * share);
            }
}

// What a worker keeps from slice to slice for slice_distances.
struct SliceWork {
    ScanCache cache;
    BurnDistanceWork searches;
    std::vector<size_t> cells;
    std::vector<double> found;
};

// The refined distances of rows j0 to j1 of rasterised slice k (NaN where a
// cell takes no part) into `out`, the slice's plane, a row's searches
// together. Cells just outside the outer circle are kept too, as neighbours
// for the gradients of those inside.
void slice_distances(const GrainRaster& raster, size_t k, double z, size_t j0, size_t j1, SliceWork& work,
                     double* out) {
    const GrainGrid& g = raster.grid;
    const double reach = g.radius + 1.5 * g.h;
    for (size_t j = j0; j < j1; ++j) {
        work.cells.clear();
        for (size_t i = 0; i < g.nx; ++i) {
            const double x = g.x_of(i), y = g.y_of(j);
            out[i + g.nx * j] = std::numeric_limits<double>::quiet_NaN();
            if (x * x + y * y > reach * reach) continue;
            work.cells.push_back(i + g.nx * j);
        }
        work.found.resize(work.cells.size());
        cell_burn_distances(raster, k, z, work.cells, work.cache, work.searches, work.found.data());
        for (size_t n = 0; n < work.cells.size(); ++n) out[work.cells[n]] = work.found[n];
    }
}

// The in-plane neighbours of cell (i, j) of a slice of distances; the half
// plane's mirror makes row 0 its own neighbour below.
CellNeighbours plane_neighbours(const GrainGrid& g, const double* d, size_t i, size_t j) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const size_t c = i + g.nx * j;
    CellNeighbours nb;
    nb.before[0] = i > 0 ? d[c - 1] : nan;
    nb.after[0] = i + 1 < g.nx ? d[c + 1] : nan;
    nb.before[1] = j > 0 ? d[c - g.nx] : d[c];
    nb.after[1] = j + 1 < g.ny ? d[c + g.nx] : nan;
    nb.spacing[0] = nb.spacing[1] = g.h;
    return nb;
}

std::vector<double> plane_coverage(const GrainGrid& grid) {
    std::vector<double> coverage(grid.plane());
    for (size_t j = 0; j < grid.ny; ++j)
        for (size_t i = 0; i < grid.nx; ++i)
            coverage[i + grid.nx * j] = circle_cell_coverage(grid.x_of(i), grid.y_of(j), grid.h, grid.radius);
    return coverage;
}

// The distance from slice k's centre to the nearer burning end face.
double end_face_distance(const Grain& grain, double hz, size_t k) {
    const double zc = (static_cast<double>(k) + 0.5) * hz;
    return std::min(grain.inhibit_top ? kInf : zc, grain.inhibit_bottom ? kInf : grain.length - zc);
}

// An extruded grain: every slice has the same cells, and a slice differs from
// the others only in the cells its end faces reach first, which all burn at
// the same web. So the cells are binned once, nearest first, and each slice
// takes the bins of the cells its faces do not reach, plus the rest of the
// volume at the faces' web.
BuiltGrain build_extruded(const Grain& grain, const GrainPlan& plan, double step, const CancelToken* stop) {
    const GrainGrid grid = make_grain_grid(grain, plan.across, plan.nz);
    const double hz = grid.hz, h = grid.h;
    const GrainRaster raster = build_grain_raster(grain, grid, hz / 2.0, stop);
    if (stop_requested(stop)) return {};
    const size_t plane = grid.plane();
    const std::vector<double> coverage = plane_coverage(grid);

    std::vector<double> dist(plane);
    tbb::enumerable_thread_specific<SliceWork> workers;
    tbb::parallel_for(tbb::blocked_range<size_t>(0, grid.ny, 4), [&](const tbb::blocked_range<size_t>& br) {
        slice_distances(raster, 0, hz / 2.0, br.begin(), br.end(), workers.local(), dist.data());
    });

    struct Cell {
        double d;
        double vol;
        CellNeighbours neighbours;
    };
    std::vector<Cell> cells;
    for (size_t j = 0; j < grid.ny; ++j)
        for (size_t i = 0; i < grid.nx; ++i) {
            const size_t c = i + grid.nx * j;
            if (coverage[c] <= 0 || std::isnan(dist[c])) continue;
            cells.push_back({dist[c], coverage[c] * 2.0 * h * h * hz, plane_neighbours(grid, dist.data(), i, j)});
        }
    std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.d < b.d; });
    // Volume of the cells from each position on, for the faces' share.
    std::vector<double> rest(cells.size() + 1, 0.0);
    for (size_t c = cells.size(); c-- > 0;) rest[c] = rest[c + 1] + cells[c].vol;

    std::vector<size_t> order(plan.nz);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return end_face_distance(grain, hz, a) < end_face_distance(grain, hz, b);
    });

    BuiltGrain out;
    out.slices = plain_slices(grain, plan.nz, hz);
    out.tables.resize(plan.nz);
    out.face_tables.resize(plan.nz);
    std::vector<double> running(plan.bins, 0.0);
    size_t next = 0;
    for (size_t k : order) {
        if (stop_requested(stop)) return {};
        const double d_end = end_face_distance(grain, hz, k);
        for (; next < cells.size() && cells[next].d <= d_end; ++next)
            if (!std::isinf(cells[next].d)) deposit_cell(running, step, cells[next].d, cells[next].neighbours, cells[next].vol);
        std::vector<double> bins = running;
        if (!std::isinf(d_end) && !std::isnan(d_end) && rest[next] > 0) {
            deposit(bins, step, d_end, hz, rest[next]);
            std::vector<double> face_bins(plan.bins, 0.0);
            deposit(face_bins, step, d_end, hz, rest[next]);
            out.face_tables[k] = share_table(bins, face_bins, out.slices[k].propellant_area * hz);
        }
        out.tables[k] = cumulative_volume_table(bins, out.slices[k].propellant_area * hz);
    }
    return out;
}

// Cell c's nearest source, c's own slice k holding it, as an index in the
// plane; SIZE_MAX when the source lies in another slice, kNoSource when there is none.
size_t source_in_plane(uint32_t source, size_t k, size_t plane) {
    if (source == kNoSource) return kNoSource;
    return source / plane == k ? source % plane : SIZE_MAX;
}

// Whether slice b's refined distances are bit for bit those of slice a: the
// same cross-section, and every cell's nearest port or propellant cell at the
// same place in its own slice (a boundary search reads only the source's
// slice then, at no axial offset), or, for a port cell, both too far from
// propellant to take part. D grains measure to their flats along the grain,
// so their slices never share.
bool same_slice_distances(const GrainRaster& r, size_t a, size_t b) {
    const GrainGrid& g = r.grid;
    if (!r.flats.empty() || !(r.shapes[a] == r.shapes[b])) return false;
    const size_t plane = g.plane();
    const double near2 = 4.0 * g.h * g.h;
    for (size_t c = 0; c < plane; ++c) {
        const size_t ca = c + a * plane, cb = c + b * plane;
        if (r.port_mask[ca] != r.port_mask[cb]) return false;
        if (r.port_mask[ca] != 0.0f) {
            const size_t sa = source_in_plane(r.port_nearest[ca], a, plane);
            if (sa == SIZE_MAX || sa != source_in_plane(r.port_nearest[cb], b, plane)) return false;
            continue;
        }
        const bool far_a = r.propellant_mask[ca] > near2, far_b = r.propellant_mask[cb] > near2;
        if (far_a != far_b) return false;
        if (far_a) continue;
        const size_t qa = source_in_plane(r.propellant_nearest[ca], a, plane);
        if (qa == SIZE_MAX || qa != source_in_plane(r.propellant_nearest[cb], b, plane)) return false;
    }
    return true;
}

// Per slice, whether its tables are bit for bit those of the slice before:
// everything its cells are binned from is the same. That is its distances
// and those of the slices on either side (the four slices from k − 2 to
// k + 1 share their distances: an untapered run away from its ends), its
// propellant area, and no end face reaching any of its cells first, in
// either slice, so that every cell burns at its own distance.
std::vector<uint8_t> tables_as_previous(const Grain& grain, const GrainGrid& grid, const std::vector<double>& coverage,
                                        const std::vector<uint8_t>& same_as_previous,
                                        const std::vector<BurnSlice>& slices, const std::vector<double>& dist) {
    const size_t nz = same_as_previous.size(), plane = grid.plane();
    std::vector<uint8_t> copies(nz, 0);
    for (size_t k = 2; k + 1 < nz; ++k) {
        if (!same_as_previous[k - 1] || !same_as_previous[k] || !same_as_previous[k + 1]) continue;
        if (std::bit_cast<uint64_t>(slices[k].propellant_area) !=
            std::bit_cast<uint64_t>(slices[k - 1].propellant_area))
            continue;
        const double face = std::min(end_face_distance(grain, grid.hz, k - 1), end_face_distance(grain, grid.hz, k));
        const double* d = dist.data() + k * plane;
        bool before_faces = true;
        for (size_t c = 0; c < plane && before_faces; ++c)
            if (coverage[c] > 0 && !std::isnan(d[c])) before_faces = d[c] <= face;
        copies[k] = before_faces;
    }
    return copies;
}

// Stop is looked at between the stages and before each slice of a stage; a
// stopped build answers nothing the caller may use.
BuiltGrain build_rastered(const Grain& grain, const GrainPlan& plan, double step, const CancelToken* stop) {
    const GrainGrid grid = make_grain_grid(grain, plan.across, plan.nz);
    if (grid.extruded) return build_extruded(grain, plan, step, stop);
    const double hz = grid.hz, h = grid.h;
    const GrainRaster raster = build_grain_raster(grain, grid, hz / 2.0, stop);
    if (stop_requested(stop)) return {};
    const size_t plane = grid.plane();
    const std::vector<double> coverage = plane_coverage(grid);

    // Every slice's distances first: a cell's front normal needs its
    // neighbours in the slices on either side. A run of slices with the same
    // distances (an untapered section away from its ends) has them worked
    // out once, in its first slice.
    std::vector<uint8_t> same_as_previous(plan.nz, 0);
    tbb::parallel_for(tbb::blocked_range<size_t>(1, plan.nz, 1), [&](const tbb::blocked_range<size_t>& br) {
        for (size_t k = br.begin(); k != br.end(); ++k)
            if (!stop_requested(stop)) same_as_previous[k] = same_slice_distances(raster, k - 1, k);
    });
    if (stop_requested(stop)) return {};
    std::vector<double> dist(plane * plan.nz);
    tbb::enumerable_thread_specific<SliceWork> workers;
    tbb::parallel_for(tbb::blocked_range<size_t>(0, plan.nz, 1), [&](const tbb::blocked_range<size_t>& br) {
        SliceWork& work = workers.local();
        for (size_t k = br.begin(); k != br.end(); ++k)
            if (!same_as_previous[k] && !stop_requested(stop))
                slice_distances(raster, k, (static_cast<double>(k) + 0.5) * hz, 0, grid.ny, work,
                                dist.data() + k * plane);
    });
    if (stop_requested(stop)) return {};
    for (size_t k = 1; k < plan.nz; ++k)
        if (same_as_previous[k])
            std::copy_n(dist.data() + (k - 1) * plane, plane, dist.data() + k * plane);
    if (stop_requested(stop)) return {};

    BuiltGrain out;
    out.slices = plain_slices(grain, plan.nz, hz);
    out.tables.resize(plan.nz);
    out.face_tables.resize(plan.nz);
    const std::vector<uint8_t> copies_previous =
        tables_as_previous(grain, grid, coverage, same_as_previous, out.slices, dist);
    if (stop_requested(stop)) return {};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    tbb::parallel_for(tbb::blocked_range<size_t>(0, plan.nz, 1), [&](const tbb::blocked_range<size_t>& br) {
        for (size_t k = br.begin(); k != br.end(); ++k) {
            if (copies_previous[k] || stop_requested(stop)) continue;
            std::vector<double> bins(plan.bins, 0.0), face_bins(plan.bins, 0.0);
            const double d_end = end_face_distance(grain, hz, k);
            const double* d = dist.data() + k * plane;
            for (size_t j = 0; j < grid.ny; ++j)
                for (size_t i = 0; i < grid.nx; ++i) {
                    const size_t c = i + grid.nx * j;
                    const double cov = coverage[c];
                    if (cov <= 0) continue;
                    const double dc = d[c];
                    if (std::isnan(dc)) continue;
                    const double e = std::min(d_end, dc);
                    if (std::isinf(e) || std::isnan(e)) continue;
                    const double vol = cov * 2.0 * h * h * hz;
                    if (dc > d_end) {
                        deposit(bins, step, e, hz, vol);  // an end face gets there first
                        deposit(face_bins, step, e, hz, vol);
                        continue;
                    }
                    CellNeighbours nb = plane_neighbours(grid, d, i, j);
                    nb.before[2] = k > 0 ? dist[(k - 1) * plane + c] : nan;
                    nb.after[2] = k + 1 < plan.nz ? dist[(k + 1) * plane + c] : nan;
                    nb.spacing[2] = hz;
                    deposit_cell(bins, step, e, nb, vol);
                }
            out.tables[k] = cumulative_volume_table(bins, out.slices[k].propellant_area * hz);
            out.face_tables[k] = share_table(bins, face_bins, out.slices[k].propellant_area * hz);
        }
    });
    for (size_t k = 1; k < plan.nz; ++k)
        if (copies_previous[k]) {
            out.tables[k] = out.tables[k - 1];
            out.face_tables[k] = out.face_tables[k - 1];
        }
    return out;
}

PerimeterKind perimeter_kind_of(const Grain& grain) {
    if (grain_is_axisymmetric(grain)) return PerimeterKind::axisymmetric;
    for (const auto& s : grain.sections)
        if (s.kind == CoreShape::d_grain) return PerimeterKind::flat;
    for (const auto& s : grain.sections)
        if (s.kind == CoreShape::c_slot) return PerimeterKind::slot;
    return PerimeterKind::general_core;
}

}  // namespace

namespace {
// True when table t has entries m and m + 1.
bool has_step(const std::vector<double>& t, size_t m) { return t.size() >= 2 && m <= t.size() - 2; }
}  // namespace

namespace {
thread_local size_t burn_maps_built = 0;
}  // namespace

size_t burn_maps_built_on_this_thread() { return burn_maps_built; }

Result<BurnMap> build_burn_map(const std::vector<Grain>& grains, Resolution resolution, const CancelToken* stop) {
    ++burn_maps_built;
    BurnMap map;
    double stack = 0.0;
    for (const auto& g : grains) stack += g.length;

    std::vector<GrainPlan> plans(grains.size());
    double step = kInf;
    for (size_t gi = 0; gi < grains.size(); ++gi) {
        GrainPlan& p = plans[gi];
        p.axisymmetric = grain_is_axisymmetric(grains[gi]);
        const GridNumbers nums = grid_numbers(resolution, p.axisymmetric);
        p.across = nums.across;
        p.nz = grain_slice_count(grains[gi].length, stack, nums.axial_budget);
        p.cell = p.axisymmetric ? (grains[gi].od / 2.0) / static_cast<double>(p.across)
                                : grains[gi].od / static_cast<double>(p.across);
        if (!std::isnan(p.cell)) step = std::min(step, 0.5 * p.cell);
    }
    map.web_step = step;
    if (grains.empty()) return map;

    // Sizes first, so that a design too fine to compute is refused before any work.
    uint64_t total_slices = 0, longest = 0, raster_cells = 0;
    double axisymmetric_work = 0.0;
    for (size_t gi = 0; gi < grains.size(); ++gi) {
        GrainPlan& p = plans[gi];
        const Grain& g = grains[gi];
        if (g.sections.empty()) return fail("Each grain needs at least one core section.");
        p.max_web = grain_max_web(g, p.axisymmetric);
        const uint64_t bins = saturating_count(std::ceil((2.0 * p.cell + p.max_web) / step));
        if (bins >= kMaxTableLength) return too_fine("a grain's burn-back would need more than 1000000 web steps");
        p.bins = bins + 1;
        longest = std::max<uint64_t>(longest, p.bins + 1);
        total_slices += p.nz;
        if (total_slices > kMaxSlices) return too_fine("its burn map would need more than 20000 slices");
        for (size_t e = 0; e < gi; ++e)
            if (plans[e].nz == p.nz && grains[e] == g) {
                p.reuse_of = e;
                break;
            }
        if (p.reuse_of != SIZE_MAX) continue;
        if (p.axisymmetric) {
            const double ks = std::clamp(std::ceil(g.length / static_cast<double>(p.nz) / p.cell), 1.0, 8.0);
            axisymmetric_work += static_cast<double>(p.nz) * ks * static_cast<double>(p.across) *
                                 static_cast<double>(g.sections.size() * 2 + 2);
        } else {
            const uint64_t nzr = grain_is_extruded(g) ? 1 : p.nz;
            raster_cells += static_cast<uint64_t>(p.across) * (p.across / 2) * nzr;
        }
    }
    if (total_slices * longest > kMaxTableEntries)
        return too_fine("its burn-back tables would need more than 20000000 entries");
    if (raster_cells > kMaxRasterCells) return too_fine("its raster would need more than 50000000 cells");
    if (axisymmetric_work > kMaxAxisymmetricWork) return too_fine("its burn-back would take too many steps");

    // A grain equal to an earlier one takes copies of that grain's tables,
    // which the map holds from its first slice on.
    std::vector<BuiltGrain> built(grains.size());
    std::vector<size_t> first_slice(grains.size(), 0);
    double z0 = 0.0;
    for (size_t gi = 0; gi < grains.size(); ++gi) {
        const Grain& g = grains[gi];
        const GrainPlan& p = plans[gi];
        first_slice[gi] = map.slices.size();
        BuiltGrain b;
        if (p.reuse_of != SIZE_MAX) {
            const size_t from = first_slice[p.reuse_of], n = built[p.reuse_of].slices.size();
            b.slices = built[p.reuse_of].slices;
            b.tables.assign(map.tables.begin() + from, map.tables.begin() + from + n);
            b.face_tables.assign(map.face_tables.begin() + from, map.face_tables.begin() + from + n);
        } else {
            b = p.axisymmetric ? build_axisymmetric(g, p, step, longest, stop) : build_rastered(g, p, step, stop);
            if (stop_requested(stop)) return fail(std::string(kRunStoppedText));
        }
        const PerimeterKind kind = perimeter_kind_of(g);
        // Each burning end face crosses the slices nearer to it than to the
        // other face, from the face inward.
        const size_t first = map.slices.size(), count = b.slices.size();
        const double hz = count > 0 ? g.length / static_cast<double>(count) : 0.0;
        EndFace top{{}, hz}, bottom{{}, hz};
        for (size_t k = 0; k < count; ++k) {
            const double d = end_face_distance(g, hz, k);
            if (std::isinf(d) || std::isnan(d)) continue;
            const double zc = (static_cast<double>(k) + 0.5) * hz;
            (!g.inhibit_top && d == zc ? top : bottom).slices.push_back(first + k);
        }
        std::reverse(bottom.slices.begin(), bottom.slices.end());
        for (EndFace* face : {&top, &bottom})
            if (!face->slices.empty()) map.end_faces.push_back(std::move(*face));
        for (size_t k = 0; k < b.slices.size(); ++k) {
            BurnSlice s = b.slices[k];
            s.grain_index = gi;
            s.perimeter_kind = kind;
            if (kind == PerimeterKind::flat || kind == PerimeterKind::slot) {
                const SectionShape shape = grain_shape_at(g, s.z_start + s.slice_length / 2.0);
                s.outer_radius = g.od / 2.0;
                s.shape_param = kind == PerimeterKind::flat ? shape.offset : shape.width;
            }
            s.exposed_faces = static_cast<uint8_t>((k == 0 && !g.inhibit_top ? 1 : 0) +
                                                   (k + 1 == b.slices.size() && !g.inhibit_bottom ? 1 : 0));
            s.z_start += z0;
            map.slices.push_back(s);
            map.tables.push_back(std::move(b.tables[k]));
            map.face_tables.push_back(k < b.face_tables.size() ? std::move(b.face_tables[k]) : std::vector<double>{});
        }
        built[gi].slices = std::move(b.slices);
        z0 += g.length;
    }
    size_t m = 0;
    for (const auto& t : map.tables) m = std::max(m, t.size());
    for (auto& t : map.tables) t.resize(m, t.empty() ? 0.0 : t.back());
    for (auto& t : map.face_tables)
        if (!t.empty()) t.resize(m, t.back());
    return map;
}

namespace {

// A web as a position in the tables, in web steps.
double web_position(const BurnMap& map, double w) {
    double x = w / map.web_step;
    if (std::isnan(x) || x < 0) x = 0.0;
    return x;
}

double port_area_at_position(const BurnMap& map, size_t i, double x) {
    const size_t m = floor_index(x);
    const auto& t = map.tables[i];
    double v = 0.0;
    if (has_step(t, m))
        v = t[m] + (t[m + 1] - t[m]) * (x - static_cast<double>(m));
    else if (!t.empty())
        v = t.back();
    return map.slices[i].initial_port_area + v / map.slices[i].slice_length;
}

}  // namespace

double port_area_at_web(const BurnMap& map, size_t i, double w) {
    return port_area_at_position(map, i, web_position(map, w));
}

void port_areas_at_webs(const BurnMap& map, const std::vector<double>& webs, std::vector<double>& out) {
    const size_t n = map.slices.size();
    out.resize(n);
    uint64_t web_bits = 0;
    double x = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const uint64_t bits = std::bit_cast<uint64_t>(webs[i]);
        if (i == 0 || bits != web_bits) {
            web_bits = bits;
            x = web_position(map, webs[i]);
        }
        out[i] = port_area_at_position(map, i, x);
    }
}

double burning_area_at_step(const BurnMap& map, size_t i, size_t m) {
    const auto& t = map.tables[i];
    if (!has_step(t, m)) return 0.0;
    return (t[m + 1] - t[m]) / map.web_step;
}

double port_perimeter_at_web(const BurnMap& map, size_t i, double w, double area) {
    const BurnSlice& s = map.slices[i];
    const double b = std::sqrt(std::max(4.0 * std::numbers::pi * area, 0.0));
    switch (s.perimeter_kind) {
        case PerimeterKind::axisymmetric: return b;
        case PerimeterKind::flat: {
            const double r = s.outer_radius;
            if (r <= 0) return 0.0;
            const double f = std::clamp(s.shape_param - w, -r, r);
            return 2.0 * r * std::acos(std::clamp(f / r, -1.0, 1.0)) + 2.0 * std::sqrt(std::max(r * r - f * f, 0.0));
        }
        case PerimeterKind::slot:
        case PerimeterKind::general_core: break;
    }
    // End slices read the burning perimeter of the nearest inner slice of their grain.
    size_t j = i;
    if (s.exposed_faces != 0) {
        size_t best = SIZE_MAX, best_gap = SIZE_MAX;
        for (size_t k = 0; k < map.slices.size(); ++k) {
            if (map.slices[k].grain_index != s.grain_index || map.slices[k].exposed_faces != 0) continue;
            const size_t gap = k > i ? k - i : i - k;
            if (gap < best_gap) {
                best_gap = gap;
                best = k;
            }
        }
        if (best != SIZE_MAX) j = best;
    }
    double x = w / map.web_step;
    if (std::isnan(x) || x < 0) x = 0.0;
    const size_t m = floor_index(x);
    const auto& t = map.tables[j];
    const double a = has_step(t, m) ? (t[m + 1] - t[m]) / map.web_step : 0.0;
    const double p = std::max(a / map.slices[j].slice_length, 0.0);
    if (s.perimeter_kind == PerimeterKind::slot) {
        const double r = s.outer_radius;
        const double perim = 2.0 * r * std::asin(std::clamp((w + s.shape_param / 2.0) / r, 0.0, 1.0)) + p;
        return std::isnan(b) ? perim : std::max(perim, b);
    }
    return std::fmax(b, p);
}

}  // namespace ketterly
