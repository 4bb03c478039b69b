#include "burn_map/burn_map.hpp"

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "burn_map/raster.hpp"
#include "geometry/section_shape.hpp"
#include "validation/motor_validation.hpp"

namespace ketterly {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.141592653589793;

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

// Slice count from a web quotient: saturating floor.
size_t floor_index(double x) { return static_cast<size_t>(std::min<uint64_t>(saturating_count(std::floor(x)), SIZE_MAX)); }

// Bins the volume H of a piece of propellant whose burn front crosses it over
// the web band of width D centred on E; the part below web 0 is not binned.
void deposit(std::vector<double>& b, double step, double e, double d, double vol) {
    const size_t n = b.size();
    if (n == 0) return;
    if (d < 1e-6 * step) {
        if (e >= 0) b[std::min(n - 1, floor_index(e / step))] += vol;
        return;
    }
    const double hi = e + d / 2.0;
    if (!(hi > 0)) return;
    const double lo = e - d / 2.0;
    const size_t j0 = floor_index(std::max(lo, 0.0) / step);
    const size_t j1 = std::min(n - 1, floor_index(hi / step));
    for (size_t j = j0; j <= j1; ++j) {
        const double overlap = std::min((j + 1) * step, hi) - std::max(j * step, lo);
        if (overlap > 0) b[j] += overlap * vol / d;
    }
}

// T[0] = 0 and T[j+1] = T[j] + b[j]·scale, scaled to end at the slice's volume.
std::vector<double> cumulative_volume_table(const std::vector<double>& b, double volume) {
    double sum = 0.0;
    for (double x : b) sum += x;
    const double scale = sum > 0 ? volume / sum : 0.0;
    std::vector<double> t(b.size() + 1, 0.0);
    for (size_t j = 0; j < b.size(); ++j) t[j + 1] = t[j] + b[j] * scale;
    return t;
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
        s.propellant_area = r * r * kPi - s.initial_port_area;
    }
    return out;
}

// ---- axisymmetric grains: annular cells against the exact (z, r) profile ----

struct ProfileSegment {
    double z0, r0, z1, r1;
};

BuiltGrain build_axisymmetric(const Grain& grain, const GrainPlan& plan, double step) {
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
    std::vector<ProfileSegment> segs;
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        if (pts[i].second > 0 || pts[i + 1].second > 0)
            segs.push_back({pts[i].first, pts[i].second, pts[i + 1].first, pts[i + 1].second});
    const size_t n_profile = segs.size();
    if (!grain.inhibit_top) segs.push_back({0.0, pts.front().second, 0.0, big_r});
    if (!grain.inhibit_bottom) segs.push_back({len, pts.back().second, len, big_r});

    BuiltGrain out;
    out.slices = plain_slices(grain, nz, hz);
    out.tables.resize(nz);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, nz, 1), [&](const tbb::blocked_range<size_t>& br) {
        for (size_t k = br.begin(); k != br.end(); ++k) {
            std::vector<double> bins(plan.bins, 0.0);
            const double zs = static_cast<double>(k) * hz;
            for (size_t m = 0; m < ks; ++m) {
                const double zq = zs + (static_cast<double>(m) + 0.5) * dzs;
                const double w = core_radius_at_angle(grain_shape_at(grain, zq), 0.0);
                for (size_t i = 0; i < n_cells; ++i) {
                    const double ri = (static_cast<double>(i) + 0.5) * dr;
                    size_t count = segs.size();
                    if (w > ri) {
                        if (w - ri > 2.0 * (dzs + dr)) continue;
                        count = n_profile;
                    }
                    double best = kInf, nz_ = 0.0, nr_ = 1.0;
                    for (size_t si = 0; si < count; ++si) {
                        const ProfileSegment& sg = segs[si];
                        const double ez = sg.z1 - sg.z0, er = sg.r1 - sg.r0;
                        const double len2 = ez * ez + er * er;
                        double t = len2 == 0.0 ? 0.0 : ((zq - sg.z0) * ez + (ri - sg.r0) * er) / len2;
                        t = std::clamp(t, 0.0, 1.0);
                        const double qz = sg.z0 + t * ez, qr = sg.r0 + t * er;
                        const double pz = zq - qz, pr = ri - qr;
                        const double d2 = pz * pz + pr * pr;
                        const double d = d2 == 0.0 ? 0.0 : std::sqrt(d2);
                        if (d < best) {
                            best = d;
                            if (d2 == 0.0) {
                                nz_ = 0.0;
                                nr_ = 1.0;
                            } else {
                                nz_ = pz / d;
                                nr_ = pr / d;
                            }
                        }
                    }
                    const double e = ri < w ? -best : best;
                    const double band = std::fabs(nz_) * dzs + std::fabs(nr_) * dr;
                    const double vol = dr * (6.283185307179586 * ri) * dzs;
                    deposit(bins, step, e, band, vol);
                }
            }
            out.tables[k] = cumulative_volume_table(bins, out.slices[k].propellant_area * hz);
        }
    });
    return out;
}

// ---- other grains: the raster with its exact distance transforms ----

BuiltGrain build_rastered(const Grain& grain, const GrainPlan& plan, double step) {
    const GrainGrid grid = make_grain_grid(grain, plan.across, plan.nz);
    const double hz = grid.hz, h = grid.h, len = grain.length;
    const GrainRaster raster = build_grain_raster(grain, grid, hz / 2.0);
    const size_t plane = grid.plane();

    std::vector<double> coverage(plane);
    for (size_t j = 0; j < grid.ny; ++j)
        for (size_t i = 0; i < grid.nx; ++i)
            coverage[i + grid.nx * j] = circle_cell_coverage(grid.x_of(i), grid.y_of(j), h, grid.radius);

    // An extruded grain's cell distances hold for every slice.
    tbb::enumerable_thread_specific<ScanCache> caches;
    std::vector<std::optional<double>> extruded;
    if (grid.extruded) {
        extruded.resize(plane);
        tbb::parallel_for(tbb::blocked_range<size_t>(0, plane, 512), [&](const tbb::blocked_range<size_t>& br) {
            ScanCache& cache = caches.local();
            for (size_t c = br.begin(); c != br.end(); ++c) {
                if (coverage[c] <= 0) continue;
                extruded[c] = cell_burn_distance(raster, c % grid.nx, c / grid.nx, 0, hz / 2.0, &cache);
            }
        });
    }

    BuiltGrain out;
    out.slices = plain_slices(grain, plan.nz, hz);
    out.tables.resize(plan.nz);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, plan.nz, 1), [&](const tbb::blocked_range<size_t>& br) {
        ScanCache& cache = caches.local();
        for (size_t k = br.begin(); k != br.end(); ++k) {
            std::vector<double> bins(plan.bins, 0.0);
            const double zc = (static_cast<double>(k) + 0.5) * hz;
            const double d_end = std::min(grain.inhibit_top ? kInf : zc, grain.inhibit_bottom ? kInf : len - zc);
            for (size_t j = 0; j < grid.ny; ++j)
                for (size_t i = 0; i < grid.nx; ++i) {
                    const size_t c = i + grid.nx * j;
                    const double cov = coverage[c];
                    if (cov <= 0) continue;
                    const std::optional<double> dc =
                        grid.extruded ? extruded[c] : cell_burn_distance(raster, i, j, k, zc, &cache);
                    if (!dc) continue;
                    const double e = std::min(d_end, *dc);
                    if (std::isinf(e) || std::isnan(e)) continue;
                    const double band = *dc > d_end ? hz : h;
                    deposit(bins, step, e, band, cov * 2.0 * h * h * hz);
                }
            out.tables[k] = cumulative_volume_table(bins, out.slices[k].propellant_area * hz);
        }
    });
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

Result<BurnMap> build_burn_map(const std::vector<Grain>& grains, Resolution resolution) {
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

    std::vector<BuiltGrain> built(grains.size());
    double z0 = 0.0;
    for (size_t gi = 0; gi < grains.size(); ++gi) {
        const Grain& g = grains[gi];
        const GrainPlan& p = plans[gi];
        BuiltGrain b = p.reuse_of != SIZE_MAX ? built[p.reuse_of]
                       : p.axisymmetric       ? build_axisymmetric(g, p, step)
                                              : build_rastered(g, p, step);
        const PerimeterKind kind = perimeter_kind_of(g);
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
            map.tables.push_back(b.tables[k]);
        }
        built[gi] = std::move(b);
        z0 += g.length;
    }
    size_t m = 0;
    for (const auto& t : map.tables) m = std::max(m, t.size());
    for (auto& t : map.tables) t.resize(m, t.empty() ? 0.0 : t.back());
    return map;
}

double port_area_at_web(const BurnMap& map, size_t i, double w) {
    double x = w / map.web_step;
    if (std::isnan(x) || x < 0) x = 0.0;
    const size_t m = floor_index(x);
    const auto& t = map.tables[i];
    double v = 0.0;
    if (has_step(t, m))
        v = t[m] + (t[m + 1] - t[m]) * (x - static_cast<double>(m));
    else if (!t.empty())
        v = t.back();
    return map.slices[i].initial_port_area + v / map.slices[i].slice_length;
}

double burning_area_at_step(const BurnMap& map, size_t i, size_t m) {
    const auto& t = map.tables[i];
    if (!has_step(t, m)) return 0.0;
    return (t[m + 1] - t[m]) / map.web_step;
}

double port_perimeter_at_web(const BurnMap& map, size_t i, double w, double area) {
    const BurnSlice& s = map.slices[i];
    const double b = std::sqrt(std::max(12.566370614359172 * area, 0.0));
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
