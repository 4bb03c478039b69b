#include "ballistics/mass_flux_profile.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <numbers>

#include "validation/motor_validation.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ketterly {

namespace {

constexpr size_t kNone = std::numeric_limits<size_t>::max();

// The larger or smaller of two values, the first one when the other is not a
// number.
double max_unless_nan(double d, double other) { return std::isnan(other) ? d : std::max(d, other); }
double min_unless_nan(double d, double other) { return std::isnan(other) ? d : std::min(d, other); }

// The flow area, diameters and hydraulic diameter of slice j from the port
// areas and burning faces of the slices.
[[gnu::always_inline]] inline void slice_geometry(const BurnMap& map, const std::vector<unsigned char>& coreless,
                                                  const std::vector<double>& port, const std::vector<double>& face,
                                                  const std::vector<double>& webs, size_t j, PortGeometry& g) {
    const auto& slices = map.slices;
    const size_t n = slices.size();
    const BurnSlice& s = slices[j];
    double flow = port[j];
    if (face[j] > 0.0) {
        // The face stands in the port of the slice before it.
        const double before = j > 0 && slices[j - 1].grain_index == s.grain_index ? port[j - 1] : s.initial_port_area;
        flow = min_unless_nan(flow, before);
    } else if (coreless[j]) {
        // No port of its own (or a much smaller one): the gas flows through
        // the port downstream.
        if (j + 1 < n) {
            if (s.initial_port_area <= 0.0 || s.initial_port_area < 0.5 * slices[j + 1].initial_port_area)
                flow = max_unless_nan(flow, port[j + 1]);
        } else if (s.initial_port_area <= 0.0) {
            flow = max_unless_nan(flow, s.initial_port_area + s.propellant_area);
        }
    }
    g.port_d[j] = std::sqrt(port[j] * 4.0 / std::numbers::pi);
    // A round port's perimeter reads its area alone, as the burn map gives it.
    const double perimeter = s.perimeter_kind == PerimeterKind::axisymmetric
                                 ? std::sqrt(std::max(4.0 * std::numbers::pi * flow, 0.0))
                                 : port_perimeter_at_web(map, j, webs[j], flow);
    g.d_h[j] = flow > 0.0 && perimeter > 0.0 ? 4.0 * flow / perimeter : 0.0;
    g.flow_area[j] = flow;
}

// Every slice's port area at table step m and fraction f (inside every
// table), then its geometry, bit for bit as slice_geometry gives it, except
// at slices with a burning face (worked out again by the caller). Two slices
// go together in SSE2 lanes, which round each lane as the scalar code does;
// the coreless slices (`carry.coreless_slices`) take slice_geometry after.
void every_slice_at_step(const BurnMap& map, size_t m, double f, const std::vector<double>& webs,
                         PortGeometryCarry& carry) {
    const auto& slices = map.slices;
    const size_t n = slices.size();
    std::vector<double>& port = carry.port;
    PortGeometry& g = carry.geometry;
    const std::vector<unsigned char>& coreless = carry.coreless_flags;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128d fv = _mm_set1_pd(f);
    for (; i + 2 <= n; i += 2) {
        const double* a = map.tables[i].data() + m;
        const double* b = map.tables[i + 1].data() + m;
        const __m128d low = _mm_set_pd(b[0], a[0]), high = _mm_set_pd(b[1], a[1]);
        const __m128d v = _mm_add_pd(low, _mm_mul_pd(_mm_sub_pd(high, low), fv));
        const __m128d initial = _mm_set_pd(slices[i + 1].initial_port_area, slices[i].initial_port_area);
        const __m128d length = _mm_set_pd(slices[i + 1].slice_length, slices[i].slice_length);
        _mm_storeu_pd(port.data() + i, _mm_add_pd(initial, _mm_div_pd(v, length)));
    }
#endif
    for (; i < n; ++i) {
        const auto& t = map.tables[i];
        port[i] = slices[i].initial_port_area + (t[m] + (t[m + 1] - t[m]) * f) / slices[i].slice_length;
    }
    i = 0;
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd(), four = _mm_set1_pd(4.0), pi = _mm_set1_pd(std::numbers::pi);
    const __m128d four_pi = _mm_set1_pd(4.0 * std::numbers::pi);
    for (; i + 2 <= n; i += 2) {
        // Without a face or a coreless flag the flow area is the port area;
        // max(0, x) keeps x where it is not below zero (a NaN and -0.0
        // included), as std::max(x, 0.0) does.
        const __m128d flow = _mm_loadu_pd(port.data() + i);
        _mm_storeu_pd(g.port_d.data() + i, _mm_sqrt_pd(_mm_div_pd(_mm_mul_pd(flow, four), pi)));
        const __m128d perimeter = _mm_sqrt_pd(_mm_max_pd(zero, _mm_mul_pd(four_pi, flow)));
        const __m128d wetted = _mm_and_pd(_mm_cmpgt_pd(flow, zero), _mm_cmpgt_pd(perimeter, zero));
        _mm_storeu_pd(g.d_h.data() + i, _mm_and_pd(wetted, _mm_div_pd(_mm_mul_pd(four, flow), perimeter)));
        _mm_storeu_pd(g.flow_area.data() + i, flow);
    }
#endif
    for (; i < n; ++i) slice_geometry(map, coreless, port, g.face, webs, i, g);
    for (size_t j : carry.coreless_slices) slice_geometry(map, coreless, port, g.face, webs, j, g);
}

// Every slice's port area with all of them at one web, bit for bit as
// port_areas_at_webs gives it: the web's place in the tables worked out once.
void port_areas_at_one_web(const BurnMap& map, double w, std::vector<double>& out) {
    const size_t n = map.slices.size();
    out.resize(n);
    double x = w / map.web_step;
    if (std::isnan(x) || x < 0) x = 0.0;
    size_t m = 0;
    if (x >= 18446744073709551615.0)
        m = kNone;
    else if (x > 0.0)
        m = static_cast<size_t>(x);
    const double f = x - static_cast<double>(m);
    for (size_t i = 0; i < n; ++i) {
        const auto& t = map.tables[i];
        double v = 0.0;
        if (t.size() >= 2 && m <= t.size() - 2)
            v = t[m] + (t[m + 1] - t[m]) * f;
        else if (!t.empty())
            v = t.back();
        out[i] = map.slices[i].initial_port_area + v / map.slices[i].slice_length;
    }
}

// The table step a web falls in, as the burn map reads it.
size_t table_step(const BurnMap& map, double w) {
    const double x = w / map.web_step;
    if (!(x > 0.0)) return 0;
    if (x >= 18446744073709551615.0) return kNone;
    return static_cast<size_t>(x);
}

uint64_t bits_of(double x) { return std::bit_cast<uint64_t>(x); }

// The first index in [from, end) whose entry is not `bits`, or `end`. Four
// entries are tested at once: most of a table is long flat runs.
size_t first_other(const std::vector<double>& t, size_t from, size_t end, uint64_t bits) {
    size_t i = from;
    for (; i + 4 <= end; i += 4)
        if (((bits_of(t[i]) ^ bits) | (bits_of(t[i + 1]) ^ bits) | (bits_of(t[i + 2]) ^ bits) |
             (bits_of(t[i + 3]) ^ bits)) != 0)
            break;
    while (i < end && bits_of(t[i]) == bits) ++i;
    return i;
}

// The last index in [from, end) whose entry is not `bits`, or `end` when there is none.
size_t last_other(const std::vector<double>& t, size_t from, size_t end, uint64_t bits) {
    size_t i = end;
    for (; i >= from + 4; i -= 4)
        if (((bits_of(t[i - 1]) ^ bits) | (bits_of(t[i - 2]) ^ bits) | (bits_of(t[i - 3]) ^ bits) |
             (bits_of(t[i - 4]) ^ bits)) != 0)
            break;
    while (i > from && bits_of(t[i - 1]) == bits) --i;
    return i > from ? i - 1 : end;
}

}  // namespace

ChangingSteps changing_steps(const std::vector<double>& table) {
    ChangingSteps c;
    const size_t size = table.size();
    if (size < 2) return c;
    // Step m changes when entry m + 1 is not entry m: the first such entry
    // after the opening run, and the last one before the closing run.
    const size_t opening_end = first_other(table, 1, size, bits_of(table.front()));
    if (opening_end == size) return c;
    c.first = opening_end - 1;
    c.last = last_other(table, opening_end, size - 1, bits_of(table.back()));
    if (c.last == size - 1) c.last = opening_end - 1;
    c.any = true;
    return c;
}

std::vector<bool> coreless_section_flags(const BurnMap& map, const std::vector<Grain>& grains) {
    std::vector<bool> flags(map.slices.size(), false);
    for (size_t j = 0; j < map.slices.size(); ++j) {
        const size_t g = map.slices[j].grain_index;
        flags[j] = g < grains.size() && starts_without_core(grains[g]);
    }
    return flags;
}

std::vector<bool> end_face_burn_flags(const std::vector<Grain>& grains) {
    std::vector<bool> flags;
    flags.reserve(grains.size());
    for (const auto& g : grains) flags.push_back(!g.inhibit_bottom && !starts_without_core(g));
    return flags;
}

PortGeometry port_geometry(const BurnMap& map, const std::vector<bool>& coreless, const std::vector<bool>& end_face,
                           size_t grain_count, const std::vector<double>& webs, const std::vector<double>& areas) {
    PortGeometryCarry carry;
    update_port_geometry(map, coreless, end_face, grain_count, webs, areas, carry);
    return std::move(carry.geometry);
}

namespace {

// update_port_geometry, with `one_web` (when set) the web every entry of
// `webs` holds.
void update_every_slice(const BurnMap& map, const std::vector<bool>& coreless, const std::vector<bool>& end_face,
                        size_t grain_count, const std::vector<double>& webs, const std::vector<double>& areas,
                        PortGeometryCarry& carry, const double* one_web) {
    const auto& slices = map.slices;
    const size_t n = slices.size();
    PortGeometry& g = carry.geometry;
    const bool fresh = !carry.filled || g.flow_area.size() != n || carry.port.size() != n ||
                       carry.coreless_flags.size() != n;
    if (fresh) {
        g.flow_area.assign(n, 0.0);
        g.port_d.assign(n, 0.0);
        g.d_h.assign(n, 0.0);
        g.face.assign(n, 0.0);
        carry.coreless_flags.assign(n, 0);
        for (size_t j = 0; j < n && j < coreless.size(); ++j) carry.coreless_flags[j] = coreless[j] ? 1 : 0;
    }

    if (one_web)
        port_areas_at_one_web(map, *one_web, carry.next_port);
    else
        port_areas_at_webs(map, webs, carry.next_port);
    const std::vector<double>& port = carry.next_port;
    std::vector<double>& left = carry.left;
    left.resize(n);

    // The last slice of each grain that still holds propellant: where its
    // nozzle-end face burns.
    std::vector<size_t>& last_with_propellant = carry.last_with_propellant;
    last_with_propellant.assign(grain_count, kNone);
    for (size_t i = 0; i < n; ++i) {
        const BurnSlice& s = slices[i];
        // The propellant cross-section left is what the port has not yet taken.
        left[i] = std::max(s.propellant_area - (port[i] - s.initial_port_area), 0.0);
        if (left[i] > std::max(s.propellant_area, 1e-12) * 1e-9 && s.grain_index < grain_count)
            last_with_propellant[s.grain_index] = i;
    }
    // The face's share of a slice's burning area is what its port wall does not
    // account for.
    std::vector<double>& face = carry.next_face;
    face.assign(n, 0.0);
    for (size_t k = 0; k < grain_count; ++k) {
        const size_t i = last_with_propellant[k];
        if (!end_face[k] || i == kNone) continue;
        const double wall = port_perimeter_at_web(map, i, webs[i], port[i]) * slices[i].slice_length;
        face[i] = std::min(std::max(areas[i] - wall, 0.0), left[i]);
    }

    const auto same = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
    for (size_t j = 0; j < n; ++j) {
        if (!fresh && same(port[j], carry.port[j]) && same(face[j], g.face[j]) &&
            (j == 0 || same(port[j - 1], carry.port[j - 1])) && (j + 1 == n || same(port[j + 1], carry.port[j + 1])) &&
            (slices[j].perimeter_kind == PerimeterKind::axisymmetric || same(webs[j], carry.webs[j])))
            continue;
        slice_geometry(map, carry.coreless_flags, port, face, webs, j, g);
    }
    g.face.swap(face);
    carry.port.swap(carry.next_port);
    carry.webs.assign(webs.begin(), webs.end());
    carry.filled = true;
}

}  // namespace

void update_port_geometry(const BurnMap& map, const std::vector<bool>& coreless, const std::vector<bool>& end_face,
                          size_t grain_count, const std::vector<double>& webs, const std::vector<double>& areas,
                          PortGeometryCarry& carry) {
    update_every_slice(map, coreless, end_face, grain_count, webs, areas, carry, nullptr);
}

namespace {

// Whether slice i still holds propellant at port area `port`, as the full
// road decides it for placing its grain's nozzle-end face.
bool holds_propellant(const BurnSlice& s, double port) {
    const double left = std::max(s.propellant_area - (port - s.initial_port_area), 0.0);
    return left > std::max(s.propellant_area, 1e-12) * 1e-9;
}

// Notes, after the full road, where each grain's burning face stands, for
// the sparse road to go on from.
void note_faces(const std::vector<bool>& end_face, size_t grain_count, PortGeometryCarry& carry) {
    carry.face_slice.assign(grain_count, kNone);
    for (size_t k = 0; k < grain_count; ++k)
        if (end_face[k]) carry.face_slice[k] = carry.last_with_propellant[k];
}

}  // namespace

void update_port_geometry_at_one_web(const BurnMap& map, const std::vector<bool>& coreless,
                                     const std::vector<bool>& end_face, size_t grain_count, double web,
                                     const std::vector<double>& webs, const std::vector<double>& areas,
                                     PortGeometryCarry& carry) {
    const auto& slices = map.slices;
    const size_t n = slices.size();
    if (!carry.one_web_checked) {
        // Between two table entries a port area reads t[m] + (t[m+1] - t[m]) * f:
        // where they are the same finite bits that is t[m] + 0.0 whatever f is,
        // so a slice's port area changes only while the web crosses the steps
        // whose entries differ, and where the web leaves the table.
        carry.one_web_checked = true;
        bool sparse = map.tables.size() == n && coreless.size() == n && end_face.size() >= grain_count;
        carry.has_faces = false;
        for (size_t k = 0; k < grain_count && k < end_face.size(); ++k) carry.has_faces = carry.has_faces || end_face[k];
        // A grain's nozzle-end face stands in the last of its slices holding
        // propellant: looked for from the back of the grain's run of slices,
        // which lie together when the grain numbers never fall along the stack.
        carry.grain_first.assign(grain_count, 0);
        carry.grain_end.assign(grain_count, 0);
        for (size_t i = 0; i < n && sparse; ++i) {
            const uint64_t k = slices[i].grain_index;
            if (i > 0 && k < slices[i - 1].grain_index) sparse = false;
            if (k >= grain_count) continue;
            if (carry.grain_end[k] == 0) carry.grain_first[k] = i;
            carry.grain_end[k] = i + 1;
        }
        carry.rise_first.assign(n, kNone);
        carry.rise_last.assign(n, 0);
        carry.by_rise.clear();
        carry.steady_until = kNone;
        for (size_t i = 0; i < n && sparse; ++i) {
            const auto& t = map.tables[i];
            sparse = slices[i].perimeter_kind == PerimeterKind::axisymmetric;
            if (t.size() >= 2) carry.steady_until = std::min(carry.steady_until, t.size() - 1);
            // Outside its changing steps a table repeats its first or last entry.
            const ChangingSteps changes =
                carry.table_changes.size() == n ? carry.table_changes[i] : changing_steps(t);
            if (!t.empty()) sparse = sparse && std::isfinite(t.front()) && std::isfinite(t.back());
            for (size_t m = changes.first + 1; changes.any && m <= changes.last && sparse; ++m)
                sparse = std::isfinite(t[m]);
            if (changes.any) {
                carry.rise_first[i] = changes.first;
                carry.rise_last[i] = changes.last;
                carry.by_rise.push_back(i);
            }
        }
        // Where the slices rise through most of the steps (a cored grain's
        // core burns from the first step to the last), the list of rising
        // slices costs more than it saves: every slice is worked out.
        bool every_table_has_steps = true;
        for (const auto& t : map.tables) every_table_has_steps = every_table_has_steps && t.size() >= 2;
        double rising_steps = 0.0;
        for (size_t i : carry.by_rise)
            rising_steps += static_cast<double>(std::min(carry.rise_last[i], carry.steady_until) -
                                                std::min(carry.rise_first[i], carry.steady_until) + 1);
        carry.coreless_slices.clear();
        for (size_t i = 0; i < n && i < coreless.size(); ++i)
            if (coreless[i]) carry.coreless_slices.push_back(i);
        carry.one_web_dense = every_table_has_steps && 2.0 * rising_steps >= static_cast<double>(n) * static_cast<double>(carry.steady_until);
        std::stable_sort(carry.by_rise.begin(), carry.by_rise.end(),
                         [&](size_t a, size_t b) { return carry.rise_first[a] < carry.rise_first[b]; });
        carry.one_web_sparse = sparse;
        carry.next_rise = 0;
        carry.rising.clear();
    }
    const size_t m = table_step(map, web);
    if (!carry.one_web_sparse || !carry.filled || carry.port.size() != n || carry.geometry.flow_area.size() != n ||
        m < carry.last_step || m >= carry.steady_until) {
        update_every_slice(map, coreless, end_face, grain_count, webs, areas, carry, &web);
        carry.last_step = m;
        if (carry.one_web_sparse && carry.has_faces) note_faces(end_face, grain_count, carry);
        return;
    }
    // The slices whose differing steps meet the steps from the last update to
    // this one, in slice order.
    if (!carry.one_web_dense) {
        const size_t from = carry.last_step;
        size_t kept = 0;
        for (size_t i : carry.rising)
            if (carry.rise_last[i] >= from) carry.rising[kept++] = i;
        carry.rising.resize(kept);
        bool joined = false;
        for (; carry.next_rise < carry.by_rise.size() && carry.rise_first[carry.by_rise[carry.next_rise]] <= m;
             ++carry.next_rise) {
            const size_t i = carry.by_rise[carry.next_rise];
            if (carry.rise_last[i] >= from) {
                carry.rising.push_back(i);
                joined = true;
            }
        }
        if (joined) std::sort(carry.rising.begin(), carry.rising.end());
    }
    // The web's place in the tables, as port_area_at_web finds it; m stays
    // inside every table here, so each rising slice reads entries m and m + 1.
    double x = web / map.web_step;
    if (std::isnan(x) || x < 0) x = 0.0;
    const double f = x - static_cast<double>(m);
    std::vector<double>& port = carry.port;
    PortGeometry& g = carry.geometry;
    if (carry.one_web_dense) {
        // Nearly every slice rises at every step: each is worked out afresh.
        every_slice_at_step(map, m, f, webs, carry);
    } else {
        for (size_t i : carry.rising) {
            const auto& t = map.tables[i];
            port[i] = slices[i].initial_port_area + (t[m] + (t[m + 1] - t[m]) * f) / slices[i].slice_length;
        }
        // A slice's geometry reads its own port and the one downstream where
        // it has no core.
        size_t done = kNone;
        for (size_t i : carry.rising) {
            if (i > 0 && i - 1 != done && carry.coreless_flags[i - 1])
                slice_geometry(map, carry.coreless_flags, port, g.face, webs, i - 1, g);
            slice_geometry(map, carry.coreless_flags, port, g.face, webs, i, g);
            done = i;
        }
    }
    // Each burning face moves to the last slice of its grain still holding
    // propellant. A face slice also reads the port upstream: the face
    // slices, old and new, are worked out again once every port is in.
    carry.moved.clear();
    if (carry.has_faces) {
        for (size_t k = 0; k < grain_count; ++k) {
            if (!end_face[k]) continue;
            size_t i = carry.grain_end[k];
            while (i > carry.grain_first[k] && !holds_propellant(slices[i - 1], port[i - 1])) --i;
            const size_t now = i > carry.grain_first[k] ? i - 1 : kNone;
            const size_t before = carry.face_slice[k];
            if (before != kNone) {
                g.face[before] = 0.0;
                carry.moved.push_back(before);
            }
            if (now != kNone) {
                const BurnSlice& s = slices[now];
                const double left = std::max(s.propellant_area - (port[now] - s.initial_port_area), 0.0);
                const double wall = port_perimeter_at_web(map, now, webs[now], port[now]) * s.slice_length;
                g.face[now] = std::min(std::max(areas[now] - wall, 0.0), left);
                carry.moved.push_back(now);
            }
            carry.face_slice[k] = now;
        }
    }
    for (size_t j : carry.moved) slice_geometry(map, carry.coreless_flags, port, g.face, webs, j, g);
    carry.last_step = m;
}

void fill_mass_flux(double density, const BurnMap& map, const PortGeometry& geometry,
                    const std::vector<double>& areas, const std::vector<double>& rates, FluxProfile& p) {
    const auto& slices = map.slices;
    const size_t n = slices.size();
    p.flux.resize(n);
    p.port_d = geometry.port_d;
    p.d_h = geometry.d_h;
    p.flow_area = geometry.flow_area;
    p.max_flux = 0.0;
    p.max_flux_z = 0.0;
    double generated = 0.0;
    size_t j = 0;
    // Ahead of the first burning slice nothing is generated: with finite,
    // non-negative rates and faces the flux there is +0.0 whatever the flow
    // area (an end burner's unburned length, most of the stack early on).
    // As bits: an area of ±0.0, and a rate and face whose bits, or'd, stay
    // below those of +infinity (so both are finite and not negative).
    constexpr uint64_t kInfinity = 0x7ff0000000000000;
    if (bits_of(density) < kInfinity) {
        for (; j < n; ++j) {
            const uint64_t zero_area = bits_of(areas[j]) << 1;
            const bool finite = (bits_of(rates[j]) | bits_of(geometry.face[j])) < kInfinity;
            if (zero_area != 0 || !finite) break;
            p.flux[j] = 0.0;
        }
    }
    for (; j < n; ++j) {
        const double flow = geometry.flow_area[j];
        generated += density * areas[j] * rates[j];
        // The face's own gas leaves this slice; it is not yet counted here.
        const double flux =
            flow > 0.0 ? std::max(generated - rates[j] * geometry.face[j] * density, 0.0) / flow : 0.0;
        if (flux > p.max_flux) {
            p.max_flux = flux;
            p.max_flux_z = slices[j].z_start + slices[j].slice_length;
        }
        p.flux[j] = flux;
        // A run of slices generating nothing (areas ±0.0, finite rates not
        // negative) and without a face passes the same gas on: the sum
        // stays as it is and the face takes +0.0 from it. Such runs are
        // looked for after a slice that generated nothing itself.
        if ((bits_of(areas[j]) << 1) != 0 || bits_of(density) >= kInfinity) continue;
        const double passing = std::max(generated, 0.0);
        for (; j + 1 < n; ++j) {
            const size_t k = j + 1;
            if (((bits_of(areas[k]) << 1) | bits_of(geometry.face[k])) != 0 || bits_of(rates[k]) >= kInfinity) break;
            const double flow_k = geometry.flow_area[k];
            const double flux_k = flow_k > 0.0 ? passing / flow_k : 0.0;
            if (flux_k > p.max_flux) {
                p.max_flux = flux_k;
                p.max_flux_z = slices[k].z_start + slices[k].slice_length;
            }
            p.flux[k] = flux_k;
        }
    }
    p.aft_flow_area = n > 0 ? geometry.flow_area[n - 1] : 0.0;
}

FluxProfile mass_flux_profile(double density, const BurnMap& map, const std::vector<bool>& coreless,
                              const std::vector<bool>& end_face, size_t grain_count, const std::vector<double>& webs,
                              const std::vector<double>& areas, const std::vector<double>& rates) {
    FluxProfile p;
    fill_mass_flux(density, map, port_geometry(map, coreless, end_face, grain_count, webs, areas), areas, rates, p);
    return p;
}

}  // namespace ketterly
