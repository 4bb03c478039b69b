#include "burn_map/burn_map.hpp"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>

#include "burn_map/raster.hpp"
#include "geometry/section_shape.hpp"
#include "support/bit_hash_test_support.hpp"

namespace ketterly {
namespace {

constexpr double kPi = std::numbers::pi;

Section straight(CoreShape kind, double length, Dims start, uint32_t count = 0) {
    return {length, kind, count, start, std::nullopt};
}

Grain grain(double od, double length, std::vector<Section> sections, bool top = false, bool bottom = false) {
    return {od, length, top, bottom, std::move(sections)};
}

Grain bates(double length = 0.1) { return grain(0.05, length, {straight(CoreShape::round, length, {0.02})}); }

Grain star(double od, double length, double core_d, double tip_d, uint32_t n) {
    return grain(od, length, {straight(CoreShape::star, length, {core_d, tip_d}, n)}, true, true);
}

double first_step_area(const BurnMap& map) {
    double a = 0.0;
    for (size_t i = 0; i < map.slices.size(); ++i) a += burning_area_at_step(map, i, 0);
    return a;
}

TEST(BurnMap, NoGrains) {
    auto map = build_burn_map({}, Resolution::normal);
    ASSERT_TRUE(map.ok());
    EXPECT_TRUE(map->slices.empty());
    EXPECT_TRUE(std::isinf(map->web_step));
}

TEST(BurnMap, TablesStartAtZeroAndEndAtSliceVolume) {
    const std::vector<Grain> stack{bates(), star(0.05, 0.1, 0.015, 0.03, 5)};
    auto map = build_burn_map(stack, Resolution::draft);
    ASSERT_TRUE(map.ok()) << map.error();
    ASSERT_EQ(map->slices.size(), map->tables.size());
    for (size_t i = 0; i < map->slices.size(); ++i) {
        const auto& t = map->tables[i];
        const auto& s = map->slices[i];
        EXPECT_EQ(t.front(), 0.0);
        EXPECT_NEAR(t.back(), s.propellant_area * s.slice_length, 1e-12 * (1 + t.back()));
        EXPECT_EQ(t.size(), map->tables[0].size());
        EXPECT_EQ(port_area_at_web(*map, i, -1.0), s.initial_port_area);
        EXPECT_EQ(port_area_at_web(*map, i, 0.0), s.initial_port_area);
        EXPECT_NEAR(port_area_at_web(*map, i, 1.0), kPi * 0.025 * 0.025, 1e-12);
    }
    EXPECT_EQ(map->slices.front().perimeter_kind, PerimeterKind::axisymmetric);
    EXPECT_EQ(map->slices.back().perimeter_kind, PerimeterKind::general_core);
}

TEST(BurnMap, EqualGrainsShareTablesAndFacesCount) {
    const std::vector<Grain> stack{bates(), bates(), grain(0.05, 0.1, {straight(CoreShape::round, 0.1, {0.02})}, true, true)};
    auto map = build_burn_map(stack, Resolution::draft);
    ASSERT_TRUE(map.ok());
    const size_t nz = 40;  // each grain gets a third of the draft budget of 120
    ASSERT_EQ(map->slices.size(), 3 * nz);
    for (size_t k = 0; k < nz; ++k) {
        EXPECT_EQ(map->tables[k], map->tables[nz + k]);
        BurnSlice a = map->slices[k], b = map->slices[nz + k];
        EXPECT_EQ(b.grain_index, 1u);
        EXPECT_NEAR(b.z_start - a.z_start, 0.1, 1e-15);
        a.grain_index = b.grain_index;
        a.z_start = b.z_start;
        EXPECT_EQ(a, b);
        EXPECT_EQ(map->slices[k].exposed_faces, (k == 0 || k + 1 == nz) ? 1 : 0);
        EXPECT_EQ(map->slices[2 * nz + k].exposed_faces, 0);
    }
}

TEST(BurnMap, ShortGrainGetsFourSlices) {
    const std::vector<Grain> stack{bates(0.001), bates(2.0)};
    auto map = build_burn_map(stack, Resolution::draft);
    ASSERT_TRUE(map.ok());
    size_t first = 0;
    for (const auto& s : map->slices) first += s.grain_index == 0;
    EXPECT_EQ(first, 4u);
}

TEST(BurnMap, FlatPerimeterQuery) {
    const double r = 0.025;
    auto map = build_burn_map({grain(0.05, 0.1, {straight(CoreShape::d_grain, 0.1, {0, 0, 0, 0.0})})},
                              Resolution::draft);
    ASSERT_TRUE(map.ok());
    const size_t mid = map->slices.size() / 2;
    EXPECT_EQ(map->slices[mid].perimeter_kind, PerimeterKind::flat);
    EXPECT_NEAR(port_perimeter_at_web(*map, mid, 0.0, 0.0), kPi * r + 2 * r, 1e-12);
    EXPECT_NEAR(port_perimeter_at_web(*map, mid, r + 1e-6, 0.0), 2 * kPi * r, 1e-12);
}

// A grain whose burning perimeter starts at the closed form of a star:
// straight sides translate, each tip grows an arc and each valley shortens.
TEST(BurnMap, StarFirstStepAreaMatchesClosedFormAndConverges) {
    const double od = 0.1, len = 0.2, rv = 0.015, rt = 0.035;
    const uint32_t n = 5;
    const double hsec = kPi / n;
    // Outline T0 -> V0 -> T1 ... with the turning angle at each corner.
    const double tx = rt, ty = 0, vx = rv * std::cos(hsec), vy = rv * std::sin(hsec);
    const double side = std::hypot(tx - vx, ty - vy);
    const double p0 = 2 * n * side;
    const double into_tip = std::atan2(ty - (-vy), tx - vx);  // from the valley below up to the tip
    const double out_tip = std::atan2(vy - ty, vx - tx);
    const double turn_tip = out_tip - into_tip;              // convex: arc of w·turn
    const double turn_valley = (turn_tip * n - 2 * kPi) / n;  // concave: loses 2w·tan(turn/2)
    const double growth = n * turn_tip - n * 2 * std::tan(turn_valley / 2);
    // The first step spans half a cell, so the binning's bias does not shrink
    // with the cell: the star stays within the bound at every level.
    for (Resolution res : {Resolution::draft, Resolution::normal, Resolution::fine}) {
        auto map = build_burn_map({star(od, len, 2 * rv, 2 * rt, n)}, res);
        ASSERT_TRUE(map.ok());
        const double exact = len * (p0 + 0.5 * map->web_step * growth);
        EXPECT_NEAR(first_step_area(*map), exact, 0.005 * exact) << static_cast<int>(res);
    }
}

// A flat that burns back parallel to itself: only the chord's ends are
// approximated, so the error falls as the cells shrink.
TEST(BurnMap, DGrainFirstStepAreaConverges) {
    const double od = 0.1, len = 0.1, e = 0.01, r = od / 2;
    double previous_error = 1.0;
    for (Resolution res : {Resolution::draft, Resolution::normal, Resolution::fine}) {
        auto map = build_burn_map({grain(od, len, {straight(CoreShape::d_grain, len, {0, 0, 0, e})}, true, true)}, res);
        ASSERT_TRUE(map.ok());
        const double s = map->web_step;
        // The flat moves to x = e − w: the mean chord over the first step.
        double chord = 0;
        for (int k = 0; k < 100; ++k) {
            const double w = (k + 0.5) / 100 * s;
            chord += 2 * std::sqrt(r * r - (e - w) * (e - w)) / 100;
        }
        const double error = std::fabs(first_step_area(*map) - chord * len) / (chord * len);
        if (res == Resolution::normal) {
            EXPECT_LT(error, 0.005);
        }
        EXPECT_LT(error, previous_error) << static_cast<int>(res);
        previous_error = error;
    }
}

// The library's star and taper-plus-finocyl designs, in inches.
constexpr double kInch = 0.0254;

Grain star_template() {
    return star(2 * kInch, 6 * kInch, 0.5 * kInch, 1.2 * kInch, 6);
}

Grain finocyl_template() {
    Section taper = straight(CoreShape::round, 10 * kInch, {1.1 * kInch});
    taper.end = Dims{1.5 * kInch};
    const Section fins = straight(CoreShape::finocyl, 6 * kInch, {1.5 * kInch, 2.4 * kInch, 0.25 * kInch, 0.0}, 6);
    return grain(3 * kInch, 16 * kInch, {taper, fins}, true, false);
}

// The largest step-to-step jump of the total burning area against its own
// five-step moving average, over the steps whose average reaches no web in
// `corners` (where the true curve bends sharply) and no web past `until`.
double burn_area_roughness(const BurnMap& map, double h, double until, std::vector<double> corners) {
    const size_t n = map.tables.front().size() - 1;
    std::vector<double> a(n, 0.0);
    for (size_t m = 0; m < n; ++m)
        for (size_t i = 0; i < map.slices.size(); ++i) a[m] += burning_area_at_step(map, i, m);
    corners.push_back(until);
    double worst = 0.0;
    for (size_t m = 2; m + 2 < n; ++m) {
        // A cell spreads its volume over up to a cell either side of its web.
        const double lo = (static_cast<double>(m) - 2) * map.web_step - h, hi = (m + 3.0) * map.web_step + h;
        if (hi > until) break;
        bool near_corner = false;
        for (double c : corners) near_corner = near_corner || (lo < c && c < hi);
        if (near_corner) continue;
        const double average = (a[m - 2] + a[m - 1] + a[m] + a[m + 1] + a[m + 2]) / 5.0;
        worst = std::max(worst, std::fabs(a[m] / average - 1.0));
    }
    return worst;
}

// The burning area of a raster grain follows the front without a sawtooth
// from the cell lattice, up to where the front first meets the case.
TEST(BurnMap, RasterBurnAreaIsSmooth) {
    struct Case {
        const char* name;
        Grain g;
        double until;                 // the front first touches the case
        std::vector<double> corners;  // webs where the true area bends sharply
        double bound;
    };
    const double fin_corner = std::hypot(1.2, 0.125) * kInch;
    const Case cases[] = {
        {"star", star_template(), 0.4 * kInch, {}, 0.005},
        {"finocyl", finocyl_template(), 1.5 * kInch - fin_corner, {0.125 * kInch}, 0.005},
    };
    for (const Case& c : cases) {
        auto map = build_burn_map({c.g}, Resolution::normal);
        ASSERT_TRUE(map.ok()) << c.name;
        const double h = c.g.od / 128;
        EXPECT_LT(burn_area_roughness(*map, h, c.until, c.corners), c.bound) << c.name;
    }
}

// A tapered round core burned on the raster (a moon with next to no offset):
// every early step's area is the cone's, 2π(r + w)·L·√(1 + taper²). A port
// cell deep in the port that took the taper's slight axial slope for its whole
// front would spread its volume over the first steps: 6 % too much at the first.
TEST(BurnMap, TaperedCoreOnTheRasterBurnsLikeItsCone) {
    const double od = 3 * kInch, len = 10 * kInch, d0 = 1.1 * kInch, d1 = 1.5 * kInch;
    Section cone = straight(CoreShape::moon, len, {d0, 0, 0, 1e-9});
    cone.end = Dims{d1, 0, 0, 1e-9};
    auto map = build_burn_map({grain(od, len, {cone}, true, true)}, Resolution::normal);
    ASSERT_TRUE(map.ok());
    const double taper = (d1 - d0) / 2 / len;
    for (size_t m = 0; m < 12; ++m) {
        double area = 0.0;
        for (size_t i = 0; i < map->slices.size(); ++i) area += burning_area_at_step(*map, i, m);
        const double w = (static_cast<double>(m) + 0.5) * map->web_step;
        const double exact = 2 * kPi * ((d0 + d1) / 4 + w) * len * std::sqrt(1 + taper * taper);
        EXPECT_NEAR(area, exact, 0.003 * exact) << "step " << m;
    }
}

// The volume burned by web w is the volume between the initial core and the
// front at w: for a round core, the ring between the two radii. Once as an
// extruded grain, once as a grain of two sections whose raster has every slice.
TEST(BurnMap, BurnedVolumeFollowsTheFront) {
    const double od = 0.06, len = 0.1, r0 = 0.01;
    // A moon whose offset is all but zero burns on the raster like a round core.
    const Section moon = straight(CoreShape::moon, len, {2 * r0, 0, 0, 1e-9});
    Section half_moon = moon, half_round = straight(CoreShape::round, len / 2, {2 * r0});
    half_moon.length = len / 2;
    for (const std::vector<Section>& sections : {std::vector<Section>{moon}, std::vector<Section>{half_moon, half_round}}) {
        const Grain g = grain(od, len, sections, true, true);
        ASSERT_EQ(grain_is_extruded(g), sections.size() == 1);
        auto map = build_burn_map({g}, Resolution::normal);
        ASSERT_TRUE(map.ok());
        for (double w : {0.002, 0.006, 0.012, 0.018}) {
            double burned = 0.0;
            for (size_t i = 0; i < map->slices.size(); ++i) {
                const BurnSlice& s = map->slices[i];
                burned += (port_area_at_web(*map, i, w) - s.initial_port_area) * s.slice_length;
            }
            const double exact = kPi * ((r0 + w) * (r0 + w) - r0 * r0) * len;
            EXPECT_NEAR(burned, exact, 0.002 * exact) << sections.size() << " sections, web " << w;
        }
    }
}

TEST(BurnMap, SameTablesWithOneOrManyThreads) {
    Grain tapered = star(0.05, 0.1, 0.012, 0.03, 6);
    tapered.sections[0].end = Dims{0.02, 0.034};
    tapered.inhibit_bottom = false;
    const std::vector<Grain> stack{tapered, bates(), grain(0.05, 0.08, {straight(CoreShape::c_slot, 0.08, {0, 0, 0.006, 0.005})})};
    auto run = [&](int threads) {
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        return build_burn_map(stack, Resolution::draft);
    };
    auto one = run(1), many = run(8);
    ASSERT_TRUE(one.ok() && many.ok());
    EXPECT_EQ(one->tables, many->tables);
    EXPECT_EQ(one->slices, many->slices);
}

// Stop raised at any point of a build ends it there, on the raster, on a body
// of revolution and on an extruded grain; a token never raised changes
// nothing in the tables.
TEST(BurnMap, AStopEndsTheBuildWhereverItComes) {
    struct Case {
        const char* name;
        Grain grain;
        std::vector<std::int64_t> polls;  // the looks at the stop after which it is raised
    };
    const Case cases[] = {
        {"taper and finocyl", finocyl_template(), {1, 40, 300}},
        {"BATES", bates(), {1, 40, 100}},
        {"extruded star", star_template(), {1, 40, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Grain> stack{c.grain};
        auto plain = build_burn_map(stack, Resolution::draft);
        ASSERT_TRUE(plain.ok()) << plain.error();
        const CancelToken never;
        auto polled = build_burn_map(stack, Resolution::draft, &never);
        ASSERT_TRUE(polled.ok()) << polled.error();
        EXPECT_EQ(polled->tables, plain->tables);
        EXPECT_EQ(polled->face_tables, plain->face_tables);
        for (std::int64_t n : c.polls) {
            const CancelToken stop = CancelToken::raised_at_poll(n);
            auto stopped = build_burn_map(stack, Resolution::draft, &stop);
            ASSERT_FALSE(stopped.ok()) << n;
            EXPECT_EQ(stopped.error(), kRunStoppedText) << n;
        }
    }
}

// The port areas of all slices at once, which share one web's position in
// the tables, read bit for bit as each slice's own port_area_at_web: on an
// end burner, a BATES pair and a star, at every web step and between steps,
// below the first and past the last; and on tables holding a negative zero,
// a number that is not a number, or nothing that ever changes.
TEST(BurnMap, PortAreasOfAllSlicesReadAsEachSlicesOwn) {
    Grain end_burner = grain(0.054, 0.05, {straight(CoreShape::solid, 0.05, {})}, true, false);
    std::vector<std::pair<std::string, BurnMap>> maps;
    for (const auto& [name, grains] :
         std::vector<std::pair<std::string, std::vector<Grain>>>{{"end burner", {end_burner}},
                                                                 {"BATES pair", {bates(), bates()}},
                                                                 {"star", {star(0.05, 0.1, 0.012, 0.03, 5)}}}) {
        auto map = build_burn_map(grains, Resolution::draft);
        ASSERT_TRUE(map.ok()) << name;
        maps.emplace_back(name, std::move(*map));
    }
    BurnMap crafted;
    crafted.web_step = 0.001;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const std::vector<double>& table : std::vector<std::vector<double>>{
             {-0.0, -0.0, 1e-6, 2e-6, 2e-6}, {0.0, 0.0, nan, 2e-6, 2e-6}, {3e-6, 3e-6, 3e-6, 3e-6, 3e-6},
             {0.0, 0.0, 0.0, 1e-6, 1e-6}}) {
        BurnSlice slice;
        slice.slice_length = 0.01;
        slice.initial_port_area = 1e-4;
        crafted.slices.push_back(slice);
        crafted.tables.push_back(table);
    }
    maps.emplace_back("crafted tables", std::move(crafted));
    for (const auto& [name, map] : maps) {
        const size_t n = map.slices.size(), entries = map.tables.front().size();
        std::vector<double> webs(n), areas;
        for (size_t k = 0; k < entries + 2; ++k)
            for (double fraction : {0.0, 0.25, 0.5}) {
                for (size_t i = 0; i < n; ++i)  // every third slice a little behind the others
                    webs[i] = (static_cast<double>(k) + fraction - (i % 3 == 0 ? 0.125 : 0.0)) * map.web_step;
                port_areas_at_webs(map, webs, areas);
                for (size_t i = 0; i < n; ++i)
                    ASSERT_EQ(std::bit_cast<uint64_t>(areas[i]),
                              std::bit_cast<uint64_t>(port_area_at_web(map, i, webs[i])))
                        << name << ", slice " << i << ", web step " << k << " + " << fraction;
            }
    }
}

// A 64-bit FNV-1a hash of every bit of a map's tables and face tables, with
// their lengths.
uint64_t table_bits_hash(const BurnMap& map) {
    BitHash hash;
    hash.add(map.web_step);
    for (const auto* tables : {&map.tables, &map.face_tables}) {
        hash.add(uint64_t{tables->size()});
        for (const auto& t : *tables) {
            hash.add(uint64_t{t.size()});
            for (double x : t) hash.add(x);
        }
    }
    return hash.value;
}

// The tables of bodies of revolution, held bit for bit by a hash: work on
// the speed of their build must leave every bit as it was. The cases cover an
// end burner and a BATES pair as simulated, faces burning at one, both or no
// end, a solid head before a core, tapers either way, a moon without offset,
// and slices far longer than a cell (many bins per ring).
TEST(BurnMap, AxisymmetricTablesAreUnchanged) {
    Section taper_out = straight(CoreShape::round, 0.06, {0.012});
    taper_out.end = Dims{0.02};
    Section taper_in = straight(CoreShape::round, 0.04, {0.02});
    taper_in.end = Dims{0.008};
    Section moon = straight(CoreShape::moon, 0.05, {0.016, 0, 0, 0});
    moon.end = Dims{0.01, 0, 0, 0};
    struct Case {
        const char* name;
        std::vector<Grain> grains;
        Resolution resolution;
        uint64_t hash;
    };
    const Grain solid = grain(0.04, 0.03, {straight(CoreShape::solid, 0.03, {})});
    Grain solid_inhibited = solid;
    solid_inhibited.inhibit_top = solid_inhibited.inhibit_bottom = true;
    const Grain bates_54 = grain(0.054, 0.1, {straight(CoreShape::round, 0.1, {0.02})});
    const Case cases[] = {
        {"end burner", {grain(0.054, 0.13, {straight(CoreShape::solid, 0.13, {})}, true, false)}, Resolution::normal,
         9692103081660832948ull},
        {"BATES pair", {bates_54, bates_54}, Resolution::normal, 7207172198319845772ull},
        {"solid burning at both ends", {solid}, Resolution::draft, 15269641985570868132ull},
        {"solid burning nowhere", {solid_inhibited}, Resolution::draft, 9635806249155781020ull},
        {"solid head, then tapers",
         {grain(0.05, 0.1215, {straight(CoreShape::solid, 0.0215, {}), taper_out, taper_in})},
         Resolution::draft,
         15194190007111158674ull},
        {"moon without offset, head inhibited", {grain(0.04, 0.05, {moon}, true, false)}, Resolution::fine,
         15963924885778203214ull},
        {"long thin slices", {grain(0.02, 1.5, {straight(CoreShape::round, 1.5, {0.008})}, false, true)},
         Resolution::draft, 17543009067204479131ull},
        // Straight cores whose rings share bins with more rings, burn from
        // one end only, or run through two sections of one diameter.
        {"BATES beside a smaller grain",
         {bates_54, grain(0.03, 0.05, {straight(CoreShape::round, 0.05, {0.012})})},
         Resolution::normal,
         12297955529663945701ull},
        {"straight core, head inhibited", {grain(0.04, 0.08, {straight(CoreShape::round, 0.08, {0.015})}, true, false)},
         Resolution::fine, 8769217409834891827ull},
        {"one core in two sections",
         {grain(0.05, 0.1, {straight(CoreShape::round, 0.04, {0.02}), straight(CoreShape::round, 0.06, {0.02})})},
         Resolution::normal,
         7434614665398470257ull},
    };
    for (const Case& c : cases) {
        auto map = build_burn_map(c.grains, c.resolution);
        ASSERT_TRUE(map.ok()) << c.name;
        EXPECT_EQ(table_bits_hash(*map), c.hash) << c.name;
    }
}

// The tables of rastered grains whose slices run through an untapered
// section beside a tapered one, held bit for bit: slices that share their
// distances take them from their run's first slice, and must come out as if
// each had been worked out on its own. A D grain (measured to its flats
// along the grain) and a face burning at one end only are among them.
TEST(BurnMap, RasteredTablesAreUnchanged) {
    auto tapered = [](CoreShape kind, double length, Dims start, Dims end, uint32_t count = 0) {
        Section s = straight(kind, length, start, count);
        s.end = end;
        return s;
    };
    struct Case {
        const char* name;
        Grain grain;
        uint64_t hash;
    };
    const Case cases[] = {
        {"a tapered round core, then fins",
         grain(0.0762, 0.4064,
               {tapered(CoreShape::round, 0.254, {0.02794}, {0.0381}),
                straight(CoreShape::finocyl, 0.1524, {0.0381, 0.06096, 0.00635}, 6)}),
         13235236729570770680ull},
        {"a straight star, then tapering, head inhibited",
         grain(0.054, 0.1,
               {straight(CoreShape::star, 0.05, {0.012, 0.03}, 6),
                tapered(CoreShape::star, 0.05, {0.012, 0.03}, {0.016, 0.034}, 6)},
               true, false),
         3664539584659451855ull},
        {"a D grain tapering, then straight",
         grain(0.05, 0.1,
               {tapered(CoreShape::d_grain, 0.04, {0, 0, 0, 0.01}, {0, 0, 0, 0.005}),
                straight(CoreShape::d_grain, 0.06, {0, 0, 0, 0.005})}),
         11889711092759552101ull},
        {"an offset moon, then fins",
         grain(0.05, 0.1,
               {straight(CoreShape::moon, 0.05, {0.02, 0, 0, 0.005}),
                straight(CoreShape::finocyl, 0.05, {0.02, 0.036, 0.004}, 6)}),
         11148478653952247914ull},
    };
    for (const Case& c : cases) {
        auto map = build_burn_map({c.grain}, Resolution::draft);
        ASSERT_TRUE(map.ok()) << c.name;
        EXPECT_EQ(table_bits_hash(*map), c.hash) << c.name;
    }
    // The library's taper-plus-finocyl design at the resolution the page
    // simulates it at: a hundred tapered round slices, then a run of fins.
    auto normal = build_burn_map({finocyl_template()}, Resolution::normal);
    ASSERT_TRUE(normal.ok());
    EXPECT_EQ(table_bits_hash(*normal), 9281306970039604322ull);
}

TEST(BurnMap, CraftedStacksAreRefusedNotComputed) {
    // A tiny grain beside a long end burner: the web step follows the tiny one.
    const std::vector<Grain> mixed{grain(1e-4, 1e-3, {straight(CoreShape::round, 1e-3, {5e-5})}),
                                   grain(0.1, 50.0, {straight(CoreShape::solid, 50.0, {0})})};
    auto a = build_burn_map(mixed, Resolution::fine);
    ASSERT_FALSE(a.ok());
    EXPECT_TRUE(a.error().starts_with("This design is too fine to compute")) << a.error();
    // Thousands of grains.
    std::vector<Grain> many;
    for (int i = 0; i < 6000; ++i) many.push_back(bates(0.01 + i * 1e-6));
    auto b = build_burn_map(many, Resolution::draft);
    ASSERT_FALSE(b.ok());
    EXPECT_TRUE(b.error().starts_with("This design is too fine to compute")) << b.error();
}

TEST(Raster, CellCoverageExactCases) {
    const double h = 0.001, x = 0.003, y = 0.004;  // d = 0.005
    EXPECT_EQ(circle_cell_coverage(x, y, h, 0.005 + 0.7071067811865476 * h), 1.0);
    EXPECT_EQ(circle_cell_coverage(x, y, h, 0.005 - 0.7071067811865476 * h), 0.0);
    EXPECT_EQ(circle_cell_coverage(0.0, 0.0005, 0.001, 1.0), 1.0);
    const double half = circle_cell_coverage(0.01, 0.0, 0.001, 0.01);  // circle through the centre
    EXPECT_GT(half, 0.4);
    EXPECT_LT(half, 0.6);
}

TEST(Raster, ClassesAndExtrusion) {
    Grain moon = grain(0.05, 0.1, {straight(CoreShape::moon, 0.1, {0.02, 0, 0, 0.0})});
    EXPECT_TRUE(grain_is_axisymmetric(moon));
    moon.sections[0].start.offset = 1e-9;
    EXPECT_FALSE(grain_is_axisymmetric(moon));
    Grain s = grain(0.05, 0.1, {straight(CoreShape::star, 0.05, {0.01, 0.03}, 5), straight(CoreShape::star, 0.05, {0.01, 0.03}, 5)});
    EXPECT_TRUE(grain_is_extruded(s));
    s.sections[1].end = Dims{0.012, 0.03};
    EXPECT_FALSE(grain_is_extruded(s));
}

// Port cells one and two cells from propellant take part; three cells away do not.
TEST(Raster, PortCellsNearPropellantTakePart) {
    const Grain g = grain(0.1, 0.1, {straight(CoreShape::c_slot, 0.1, {0, 0, 0.04, 0.0})}, true, true);
    const GrainGrid grid = make_grain_grid(g, 100, 4);
    const GrainRaster r = build_grain_raster(g, grid, 0.0125);
    // The slot is |y| < 0.02: rows j = 0..19 are port for x > 0, row 20 propellant.
    const size_t i = 75;  // x = 0.0255
    EXPECT_TRUE(cell_burn_distance(r, i, 19, 0, 0.0125).has_value());
    EXPECT_TRUE(cell_burn_distance(r, i, 18, 0, 0.0125).has_value());
    EXPECT_FALSE(cell_burn_distance(r, i, 17, 0, 0.0125).has_value());
    EXPECT_LT(*cell_burn_distance(r, i, 19, 0, 0.0125), 0.0);
    EXPECT_NEAR(*cell_burn_distance(r, i, 22, 0, 0.0125), 0.0025, 1e-12);  // exact distance to the slot side
}

// A worker's cache of outline scans, small enough to be overwritten often
// here, gives every cell exactly the distance worked out afresh.
TEST(Raster, ScanCacheChangesNoDistance) {
    Grain g = star(0.05, 0.06, 0.012, 0.03, 5);
    g.sections[0].end = Dims{0.016, 0.034};
    const GrainGrid grid = make_grain_grid(g, 48, 12);
    const GrainRaster r = build_grain_raster(g, grid, 0.03);
    ScanCache cache;
    size_t compared = 0;
    for (size_t k = 0; k < grid.nz_raster; ++k)
        for (size_t j = 0; j < grid.ny; ++j)
            for (size_t i = 0; i < grid.nx; ++i) {
                const double z = (static_cast<double>(k) + 0.5) * grid.hz;
                const std::optional<double> fresh = cell_burn_distance(r, i, j, k, z);
                const std::optional<double> cached = cell_burn_distance(r, i, j, k, z, &cache);
                ASSERT_EQ(fresh.has_value(), cached.has_value());
                if (!fresh) continue;
                ASSERT_EQ(*fresh, *cached) << i << ' ' << j << ' ' << k;
                ++compared;
            }
    EXPECT_GT(compared, grid.nx * grid.ny);
}

}  // namespace
}  // namespace ketterly
