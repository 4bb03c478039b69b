#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <tbb/global_control.h>

#include "ballistics/test_motors.hpp"
#include "ballistics/run_motor.hpp"
#include "ballistics/run_motor_test_support.hpp"
#include "ballistics/throat_sizing.hpp"
#include "burn_map/burn_map.hpp"
#include "studies/flux_taper.hpp"
#include "studies/point_evaluation.hpp"
#include "support/cancel_token_test_support.hpp"

namespace ketterly {
namespace {

constexpr double kGrow = 1.2746;    // 2^0.35
constexpr double kShrink = 0.7846;  // 0.5^0.35

SimResult profile(std::vector<double> stations, std::vector<std::vector<float>> snapshots) {
    SimResult r;
    r.stations = std::move(stations);
    for (auto& flux : snapshots) {
        FluxSnapshot s;
        s.flux = std::move(flux);
        r.snapshots.push_back(std::move(s));
    }
    return r;
}

FluxTaperRequest taper_of(Motor motor, uint64_t grain = 0, double target = 300.0, double min_core_d = 0.01,
                          uint64_t points = 5) {
    return {std::move(motor), grain, target, min_core_d, points};
}

CancelToken cancelled() {
    CancelToken t;
    t.cancel();
    return t;
}

TEST(FluxTaper, StationCount) {
    const std::pair<uint64_t, size_t> cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 3}, {40, 40}, {100, 40}};
    for (auto [points, m] : cases) EXPECT_EQ(taper_station_count(points), m) << points;
}

// Two stations of a 0.1 m grain at the head of the stack, radius 10 mm,
// bounds 2 to 20 mm, target 100.
TEST(FluxTaper, RescalingOfTheRadii) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<std::vector<float>> flux;
        double target;
        std::vector<double> radii;
        std::vector<double> expected;
        double change;
    };
    const Case cases[] = {
        {"on target", {{100, 100}}, 100, {0.01, 0.01}, {0.01, 0.01}, 0.0},
        {"twice the target", {{200, 200}}, 100, {0.01, 0.01}, {0.01 * kGrow, 0.01 * kGrow}, kGrow - 1},
        {"far above", {{5000, 200}}, 100, {0.01, 0.01}, {0.01 * kGrow, 0.01 * kGrow}, kGrow - 1},
        {"half", {{50, 50}}, 100, {0.01, 0.01}, {0.01 * kShrink, 0.01 * kShrink}, 1 - kShrink},
        {"no flux reached", {{}}, 100, {0.01, 0.01}, {0.01 * kShrink, 0.01 * kShrink}, 1 - kShrink},
        {"peak over snapshots, NaN skipped", {{nan, 50}, {100, nan}, {20}}, 100, {0.01, 0.01},
         {0.01, 0.01 * kShrink}, 1 - kShrink},
        {"target 0", {{1, 1}}, 0, {0.01, 0.01}, {0.01 * kGrow, 0.01 * kGrow}, kGrow - 1},
        {"negative target", {{100, 100}}, -100, {0.01, 0.01}, {0.01 * kShrink, 0.01 * kShrink}, 1 - kShrink},
        {"held at the largest", {{200, 200}}, 100, {0.02, 0.018}, {0.02, 0.02}, (0.02 - 0.018) / 0.018},
        {"held at the smallest", {{10, 10}}, 100, {0.002, 0.0025}, {0.002, 0.002}, 0.2},
        {"a station with no core opens to the smallest", {{100, 100}}, 100, {0.0, 0.01}, {0.002, 0.01}, 1.0},
    };
    for (const auto& c : cases) {
        const auto step = rescale_taper_radii(profile({0.05, 0.1}, c.flux), 0.0, 0.1, c.radii, c.target, 0.002, 0.02);
        ASSERT_EQ(step.radii.size(), 2u) << c.name;
        for (size_t k = 0; k < 2; ++k) EXPECT_NEAR(step.radii[k], c.expected[k], 1e-6) << c.name << " " << k;
        EXPECT_NEAR(step.change, c.change, 1e-4) << c.name;
    }
    // With no smallest core a station without a core stays closed and
    // does not count as moving.
    const auto closed = rescale_taper_radii(profile({0.05, 0.1}, {{100, 100}}), 0.0, 0.1, {0.0, 0.01}, 100, 0.0, 0.02);
    EXPECT_EQ(closed.radii, (std::vector<double>{0.0, 0.01}));
    EXPECT_EQ(closed.change, 0.0);
}

// Each station reads the simulation slice that holds it within its grain;
// the head of the second grain reads that grain's first slice, not the
// first grain's last one, which ends at the same place.
TEST(FluxTaper, StationsOfALaterGrain) {
    const SimResult r = profile({0.05, 0.1, 0.15, 0.2}, {{100, 400, 50, 200}});
    const auto first = rescale_taper_radii(r, 0.0, 0.1, {0.01, 0.01}, 100, 0.002, 0.02);
    EXPECT_NEAR(first.radii[0], 0.01, 1e-12);
    EXPECT_NEAR(first.radii[1], 0.01 * kGrow, 1e-6);
    const auto second = rescale_taper_radii(r, 0.1, 0.1, {0.01, 0.01}, 100, 0.002, 0.02);
    EXPECT_NEAR(second.radii[0], 0.01 * kShrink, 1e-6);
    EXPECT_NEAR(second.radii[1], 0.01 * kGrow, 1e-6);
    // A station past the last simulation station reads the last.
    const auto beyond = rescale_taper_radii(r, 0.15, 0.1, {0.01, 0.01}, 100, 0.002, 0.02);
    EXPECT_NEAR(beyond.radii[0], 0.01 * kGrow, 1e-6);
    EXPECT_NEAR(beyond.radii[1], 0.01 * kGrow, 1e-6);
}

TEST(FluxTaper, RoundGrainsAndTheirRadii) {
    using test_motors::round_section;
    Grain g = test_motors::bates_grain(0.054, 0.1, 0.02);
    Section solid = round_section(0.05, 0.01);
    solid.kind = CoreShape::solid;
    g.sections = {round_section(0.05, 0.02), solid};
    EXPECT_TRUE(is_round_grain(g));
    // A station on a boundary belongs to the later section.
    EXPECT_EQ(initial_taper_radii(g, 5), (std::vector<double>{0.01, 0.01, 0.005, 0.005, 0.005}));

    Section cone = round_section(0.1, 0.02);
    cone.end = Dims{0.03, 0, 0, 0};
    g.sections = {cone};
    const auto radii = initial_taper_radii(g, 3);
    EXPECT_NEAR(radii[1], 0.0125, 1e-12);
    EXPECT_NEAR(radii[2], 0.015, 1e-12);

    struct Case { const char* name; CoreShape kind; double start_offset; std::optional<double> end_offset; bool round; };
    const Case cases[] = {
        {"round", CoreShape::round, 0, std::nullopt, true},
        {"solid", CoreShape::solid, 0, std::nullopt, true},
        {"centred moon", CoreShape::moon, 0, 0.0, true},
        {"straight centred moon", CoreShape::moon, 0, std::nullopt, true},
        {"moon offset at its end", CoreShape::moon, 0, 0.001, false},
        {"moon offset", CoreShape::moon, 0.002, std::nullopt, false},
        {"star", CoreShape::star, 0, std::nullopt, false},
        {"finocyl", CoreShape::finocyl, 0, std::nullopt, false},
        {"c-slot", CoreShape::c_slot, 0, std::nullopt, false},
        {"d grain", CoreShape::d_grain, 0, std::nullopt, false},
    };
    for (const auto& c : cases) {
        Section s = round_section(0.05, 0.02);
        s.kind = c.kind;
        s.start.offset = c.start_offset;
        if (c.end_offset) s.end = Dims{0.02, 0, 0, *c.end_offset};
        g.sections = {round_section(0.05, 0.02), s};
        EXPECT_EQ(is_round_grain(g), c.round) << c.name;
    }
}

TEST(FluxTaper, BuildsEqualCones) {
    const Motor motor = test_motors::bates_motor(2);
    const Motor tapered = build_taper_core(motor, 1, 0.1, 4, {0.01, 0.011, 0.012, 0.013});
    EXPECT_EQ(tapered.grains[0], motor.grains[0]);
    const auto& sections = tapered.grains[1].sections;
    ASSERT_EQ(sections.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(sections[k].kind, CoreShape::round);
        EXPECT_EQ(sections[k].count, 0u);
        EXPECT_DOUBLE_EQ(sections[k].length, 0.1 / 3);
        EXPECT_EQ(sections[k].start, (Dims{0.02 + 0.002 * static_cast<double>(k), 0, 0, 0}));
        ASSERT_TRUE(sections[k].end);
        EXPECT_EQ(*sections[k].end, (Dims{0.022 + 0.002 * static_cast<double>(k), 0, 0, 0}));
    }
    EXPECT_EQ(tapered.nozzle, motor.nozzle);
}

TEST(FluxTaper, Refusals) {
    Motor star = test_motors::bates_motor(2);
    star.grains[1] = test_motors::star_grain();
    Motor moon = test_motors::bates_motor(1);
    moon.grains[0].sections[0].kind = CoreShape::moon;
    moon.grains[0].sections[0].end = Dims{0.02, 0, 0, 0.001};
    struct Case { const char* name; FluxTaperRequest request; const char* error; };
    const Case cases[] = {
        {"no grains", taper_of(test_motors::bates_motor(0)), "Add at least one grain."},
        {"grain past the stack", taper_of(test_motors::bates_motor(2), 2), "No such grain."},
        {"star section", taper_of(star, 1),
         "The constant-flux taper works on round cores; set every section of this grain to Round first."},
        {"moon off the axis", taper_of(moon),
         "The constant-flux taper works on round cores; set every section of this grain to Round first."},
        {"smallest core above 95 % of the outside", taper_of(test_motors::bates_motor(2), 0, 300, 0.95 * 0.054 * 1.001),
         "The smallest core diameter must be at most 95% of the grain's outside diameter."},
    };
    for (const auto& c : cases) {
        auto r = flux_taper(c.request, {});
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.error) << c.name;
    }
    // 0.95 of the outside diameter exactly is allowed.
    EXPECT_TRUE(flux_taper(taper_of(test_motors::bates_motor(1), 0, 300, 0.95 * 0.054), cancelled()));
}

// Cancelled before the first pass: the grain's own core comes back as equal
// straight cones, even outside the bounds; the answer says it stopped, and
// has no figures, as the design's own run would end at once.
TEST(FluxTaper, StoppedBeforeAnyPass) {
    Motor motor = test_motors::bates_motor(2);
    auto r = flux_taper(taper_of(motor, 1, 300, 0.03, 5), cancelled());
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->stopped);
    EXPECT_FALSE(r->converged);
    EXPECT_EQ(r->passes, 0u);
    EXPECT_FALSE(r->last_change);
    const auto& sections = r->motor.grains[1].sections;
    ASSERT_EQ(sections.size(), 4u);
    for (const auto& s : sections) {
        EXPECT_DOUBLE_EQ(s.length, 0.025);
        EXPECT_EQ(s.start.core_d, 0.02);
        EXPECT_EQ(s.end->core_d, 0.02);
    }
    EXPECT_EQ(r->motor.grains[0], motor.grains[0]);
    EXPECT_FALSE(r->summary);
    const std::string text = flux_taper_json_text(*r);
    EXPECT_NE(text.find(R"(,"summary":null,"passes":0,"converged":false,"stopped":true,"last_change":null})"),
              std::string::npos);
}

// Stopped while its first pass simulates, in the burn map or in the march:
// the taper ends there, rescaling nothing from the run it cut short, and
// answers the grain's own core as equal cones with their whole simulation.
TEST(FluxTaper, StoppedDuringTheFirstPassRescalesNothing) {
    Motor motor = test_motors::bates_motor(2);
    motor.limits.resolution = Resolution::draft;
    const FluxTaperRequest request = taper_of(motor, 1, 300, 0.03, 5);
    auto before = flux_taper(request, cancelled());
    ASSERT_TRUE(before) << before.error();
    const Motor cones = build_taper_core(motor, 1, motor.grains[1].length, 5, initial_taper_radii(motor.grains[1], 5));
    auto first_pass = run_motor(cones, {.from = {.resolution = Resolution::draft}});
    ASSERT_TRUE(first_pass) << first_pass.error();
    const auto steps = static_cast<std::int64_t>(first_pass->result.steps.size());
    const std::int64_t map_looks = looks_at_stop(
        [&](const CancelToken& stop) { return build_burn_map(cones.grains, Resolution::draft, &stop).ok(); });
    // The taper looks once before the pass; then come the pass's map and march.
    for (std::int64_t at : {std::int64_t{2}, 1 + map_looks + 1, 1 + map_looks + steps / 2, 1 + map_looks + steps}) {
        SCOPED_TRACE(at);
        auto r = flux_taper(request, CancelToken::raised_at_poll(at));
        ASSERT_TRUE(r) << r.error();
        EXPECT_TRUE(r->stopped);
        EXPECT_EQ(r->passes, 0u);
        EXPECT_FALSE(r->last_change);
        EXPECT_EQ(flux_taper_json_text(*r), flux_taper_json_text(*before));
    }
}

// The taper of the nozzle-end grain of a two-grain BATES at 70 % of the
// untapered grain's peak flux, over six stations: it settles.
FluxTaperRequest settling_taper(Resolution resolution) {
    Motor motor = test_motors::bates_motor(2);
    motor.limits.resolution = resolution;
    double peak = 0.0;
    if (auto map = build_burn_map(motor.grains, Resolution::draft))
        if (auto untapered = evaluate_design(motor, *map, nullptr, {})) peak = untapered->summary.peak_flux;
    EXPECT_GT(peak, 0.0);
    return taper_of(motor, 1, 0.7 * peak, 0.012, 6);
}

// A real taper of the nozzle-end grain of a two-grain BATES: it opens the
// core towards the nozzle, says how it ended, answers the design it
// simulated, and gives the same answer on one thread and on many.
TEST(FluxTaper, RealTaperSameOnOneAndManyThreads) {
    const FluxTaperRequest request = settling_taper(Resolution::draft);
    const double target = request.target;
    auto run = [&](size_t threads) {
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        auto r = flux_taper(request, {});
        EXPECT_TRUE(r);
        return r ? flux_taper_json_text(*r) : r.error();
    };
    const std::string one = run(1);
    EXPECT_EQ(one, run(8));

    auto r = flux_taper(request, {});
    ASSERT_TRUE(r) << r.error();
    EXPECT_FALSE(r->stopped);
    EXPECT_GE(r->passes, 1u);
    EXPECT_LE(r->passes, kMaxTaperPasses);
    ASSERT_TRUE(r->last_change);
    EXPECT_EQ(r->converged, *r->last_change < kTaperSettled);
    if (!r->converged) { EXPECT_EQ(r->passes, kMaxTaperPasses); }
    const auto& sections = r->motor.grains[1].sections;
    ASSERT_EQ(sections.size(), 5u);
    EXPECT_GT(sections.back().end->core_d, sections.front().start.core_d);
    for (const auto& s : sections) {
        EXPECT_GE(s.start.core_d, 0.012 - 1e-12);
        EXPECT_LE(s.start.core_d, 0.95 * 0.054 + 1e-12);
    }
    EXPECT_TRUE(r->converged);
    auto map = build_burn_map(r->motor.grains, Resolution::draft);
    ASSERT_TRUE(map);
    const SimResult own = standard_result_on(
        r->motor, *map, resolve_throat_erosion(r->motor, *map, sized_throat_diameter(r->motor, *map)));
    ASSERT_TRUE(r->summary);
    EXPECT_EQ(r->summary->peak_flux, own.summary.peak_flux);
    // At each of its stations the tapered grain's peak flux now sits on the
    // target (it began 30 % above it at the nozzle end).
    for (size_t k = 0; k < 6; ++k) {
        const double z = 0.1 + 0.02 * static_cast<double>(k);
        size_t c = 0;
        while (c + 1 < own.stations.size() && !(own.stations[c] > 0.1 + 1e-9 && own.stations[c] >= z - 1e-9)) ++c;
        double peak = 0.0;
        for (const auto& snapshot : own.snapshots)
            if (c < snapshot.flux.size()) peak = std::max(peak, static_cast<double>(snapshot.flux[c]));
        EXPECT_NEAR(peak, target, 0.01 * target) << k;
    }
}

// The tapered design's own run at the design's resolution comes after the
// passes, and at fine it is the longest of them: Stop pressed while it runs,
// at its first look or its last, ends it, and the taper answers the settled
// shape as stopped and without figures, never the figures of a run cut short.
TEST(FluxTaper, StopDuringTheDesignsOwnRunEndsIt) {
    const FluxTaperRequest request = settling_taper(Resolution::normal);
    auto whole = flux_taper(request, {});
    ASSERT_TRUE(whole) << whole.error();
    ASSERT_TRUE(whole->converged);
    ASSERT_TRUE(whole->summary);

    const std::int64_t all = looks_at_stop([&](const CancelToken& stop) {
        auto r = flux_taper(request, stop);
        return r && !r->stopped;
    });
    const std::int64_t own_run = looks_at_stop([&](const CancelToken& stop) {
        return run_motor(whole->motor, {.rates = {.stop = &stop}}).ok();
    });
    ASSERT_GT(all, own_run);
    for (std::int64_t at : {all - own_run + 1, all}) {
        SCOPED_TRACE(at);
        auto r = flux_taper(request, CancelToken::raised_at_poll(at));
        ASSERT_TRUE(r) << r.error();
        EXPECT_TRUE(r->stopped);
        EXPECT_FALSE(r->summary);
        EXPECT_EQ(r->passes, whole->passes);
        EXPECT_TRUE(r->converged);
        EXPECT_EQ(r->motor, whole->motor);
    }
}

}  // namespace
}  // namespace ketterly
