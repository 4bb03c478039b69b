#include <gtest/gtest.h>

#include <oneapi/tbb/global_control.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>

#include "ballistics/simulate_command.hpp"
#include "ballistics/run_motor_test_support.hpp"
#include "ballistics/test_motors.hpp"
#include "burn_map/burn_map.hpp"
#include "propellant/burn_law.hpp"
#include "support/bit_hash_test_support.hpp"
#include "support/cancel_token_test_support.hpp"

namespace ketterly {
namespace {

using namespace test_motors;

SimResult simulate(const Motor& m) {
    auto r = standard_result(m);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
    return r.ok() ? *r : SimResult{};
}

TEST(SimulateMotor, TwoGrainBatesConservesMassAndIsConsistent) {
    Motor m = bates_motor(2);
    const SimResult r = simulate(m);
    const SimSummary& s = r.summary;
    ASSERT_FALSE(r.steps.empty());

    // The burn map's propellant matches the grains' geometry, and all of it burns.
    const double volume = 2 * std::numbers::pi / 4 * (0.054 * 0.054 - 0.02 * 0.02) * 0.1;
    EXPECT_NEAR(s.propellant_mass, 1841.0 * volume, 1e-6 * s.propellant_mass);
    double burned = 0, impulse = 0;
    for (const auto& st : r.steps) {
        burned += st.mass_flow * st.dt;
        impulse += st.thrust * st.dt;
    }
    EXPECT_NEAR(burned, s.propellant_mass, 0.01 * s.propellant_mass);
    EXPECT_DOUBLE_EQ(impulse, s.total_impulse);
    EXPECT_NEAR(s.isp, s.total_impulse / (9.80665 * s.propellant_mass), 1e-9);
    EXPECT_GT(s.isp, 80.0);
    EXPECT_LT(s.isp, 200.0);
    EXPECT_EQ(s.designation, motor_designation(s.total_impulse, s.avg_thrust));
    EXPECT_DOUBLE_EQ(s.throat_d, 0.0085);
    EXPECT_DOUBLE_EQ(s.throat_d_end, 0.0085);
    EXPECT_NEAR(s.volume_loading, 1 - (0.02 * 0.02) / (0.054 * 0.054), 1e-6);

    // Times are step middles; the pressure follows the burn-rate law.
    EXPECT_DOUBLE_EQ(r.steps[0].t, r.steps[0].dt / 2);
    for (size_t i = 1; i < r.steps.size(); ++i)
        EXPECT_NEAR(r.steps[i].t, r.steps[i - 1].t + (r.steps[i - 1].dt + r.steps[i].dt) / 2, 1e-12);
    const SimStep& mid = r.steps[r.steps.size() / 2];
    EXPECT_NEAR(mid.pressure, *equilibrium_pressure(m.propellant, mid.kn), 1e-6 * mid.pressure);

    // One station per slice, and every snapshot has one entry per station.
    auto map = build_burn_map(m.grains, Resolution::normal);
    ASSERT_TRUE(map.ok());
    ASSERT_EQ(r.stations.size(), map->slices.size());
    EXPECT_NEAR(r.stations.back(), 0.2, 1e-12);
    for (const auto& snap : r.snapshots) {
        EXPECT_EQ(snap.flux.size(), r.stations.size());
        EXPECT_EQ(snap.port_d.size(), r.stations.size());
        EXPECT_EQ(snap.d_h.size(), r.stations.size());
    }
    // The largest flux stands at the aft end of a BATES stack.
    EXPECT_NEAR(s.peak_flux_z, 0.2, 1e-9);
    double top_flow = 0;
    for (const auto& st : r.steps) {
        top_flow = std::max(top_flow, st.mass_flow);
        EXPECT_LE(st.max_flux, s.peak_flux);
        if (st.t == s.peak_flux_t) {
            EXPECT_EQ(st.max_flux, s.peak_flux);
        }
    }
    // An aft port of that diameter carries the peak mass flow at exactly the flux limit.
    EXPECT_NEAR(top_flow / (std::numbers::pi / 4 * s.min_aft_port_d * s.min_aft_port_d), m.limits.max_mass_flux, 1e-9 * m.limits.max_mass_flux);
}

// A BATES stack worked by hand: the burning area of N grains with burning
// ends, the steady pressure of one burn-rate law, the ideal thrust
// coefficient, and the impulse and burn time integrated over the web.
TEST(SimulateMotor, BatesStackMatchesItsClosedForm) {
    Motor m = bates_motor(2);
    m.nozzle.div_half_angle = 12.0;
    const SimResult r = simulate(m);
    ASSERT_FALSE(r.steps.empty());

    const double pi = std::numbers::pi;
    const double n_grains = 2, od = 0.054, length = 0.1, core = 0.02;
    const double rho = 1841.0, a = 1.0e-4, n = 0.319, gamma = 1.1361, pa = 101325.0, eta = 0.95;
    const double throat_area = pi / 4 * 0.0085 * 0.0085;
    const double eps = (0.022 / 0.0085) * (0.022 / 0.0085);
    const double lambda = (1 + std::cos(12.0 * pi / 180)) / 2;
    // c* = sqrt(R T / M) / Gamma, Gamma = sqrt(gamma) (2 / (gamma + 1))^((gamma + 1) / (2 (gamma - 1))).
    const double vdk = std::sqrt(gamma) * std::pow(2 / (gamma + 1), (gamma + 1) / (2 * (gamma - 1)));
    const double cstar = 0.95 * std::sqrt(8314.462618 / 39.9 * 1600.0) / vdk;

    // Exit pressure ratio: the supersonic Mach number of the area ratio by bisection.
    auto area_ratio = [&](double mach) {
        return std::pow(2 / (gamma + 1) * (1 + (gamma - 1) / 2 * mach * mach), (gamma + 1) / (2 * (gamma - 1))) / mach;
    };
    double lo = 1, hi = 10;
    for (int k = 0; k < 200; ++k) (area_ratio((lo + hi) / 2) < eps ? lo : hi) = (lo + hi) / 2;
    const double exit_ratio = std::pow(1 + (gamma - 1) / 2 * lo * lo, -gamma / (gamma - 1));
    const double cf_momentum = std::sqrt(2 * gamma * gamma / (gamma - 1) *
                                         std::pow(2 / (gamma + 1), (gamma + 1) / (gamma - 1)) *
                                         (1 - std::pow(exit_ratio, (gamma - 1) / gamma)));

    auto area = [&](double x) {
        const double d = core + 2 * x;
        return n_grains * (pi * d * (length - 2 * x) + 2 * (pi / 4) * (od * od - d * d));
    };
    auto pressure = [&](double x) { return std::pow(area(x) / throat_area * rho * a * cstar, 1 / (1 - n)); };
    auto thrust = [&](double x) {
        const double p = pressure(x);
        return eta * lambda * (cf_momentum + eps * (exit_ratio * p - pa) / p) * p * throat_area;
    };
    auto rate = [&](double x) { return a * std::pow(pressure(x), n); };

    // The pressure stays far above where the flow would separate, so the ideal
    // coefficient holds at every step.
    ASSERT_GT(exit_ratio * pressure(0), 0.35 * pa);
    for (double share : {0.05, 0.3, 0.5, 0.7, 0.95}) {
        const SimStep& st = r.steps[static_cast<size_t>(share * static_cast<double>(r.steps.size()))];
        EXPECT_NEAR(st.kn, area(st.web) / throat_area, 2e-3 * st.kn) << st.web;
        EXPECT_NEAR(st.pressure, pressure(st.web), 3e-3 * st.pressure) << st.web;
        EXPECT_NEAR(st.thrust, thrust(st.web), 3e-3 * st.thrust) << st.web;
    }

    // Impulse = integral of F dx / r over the web, time = integral of dx / r (Simpson).
    const double web = (od - core) / 2;
    const int parts = 2000;
    double impulse = 0, time = 0;
    for (int k = 0; k <= parts; ++k) {
        const double x = web * k / parts, weight = k == 0 || k == parts ? 1 : (k % 2 ? 4 : 2);
        impulse += weight * thrust(x) / rate(x);
        time += weight * 1 / rate(x);
    }
    impulse *= web / parts / 3;
    time *= web / parts / 3;
    const SimSummary& s = r.summary;
    EXPECT_NEAR(s.total_impulse, impulse, 5e-3 * impulse);
    EXPECT_NEAR(s.burn_time, time, 5e-3 * time);  // a neutral motor burns wholly above 5 % of its peak
    EXPECT_NEAR(s.avg_thrust, impulse / time, 5e-3 * impulse / time);
    EXPECT_NEAR(s.propellant_mass, n_grains * rho * pi / 4 * (od * od - core * core) * length, 1e-9);
    EXPECT_NEAR(s.isp, impulse / (9.80665 * s.propellant_mass), 5e-3 * s.isp);
}

TEST(SimulateMotor, SizedThroatMeetsItsTarget) {
    struct Case { ThroatSizingMode mode; double value; double SimSummary::*field; double tolerance; };
    const Case cases[] = {
        {ThroatSizingMode::initial_kn, 250.0, &SimSummary::initial_kn, 1e-9},
        {ThroatSizingMode::peak_kn, 310.0, &SimSummary::peak_kn, 1e-9},
        {ThroatSizingMode::peak_pressure, 4.5e6, &SimSummary::peak_pressure, 1e-9},
    };
    for (const auto& c : cases) {
        Motor m = bates_motor(2);
        m.nozzle.throat_d = 0;  // not used when sized
        m.nozzle.sizing = {c.mode, c.value};
        const SimResult r = simulate(m);
        EXPECT_NEAR(r.summary.*(c.field), c.value, c.tolerance * c.value) << int(c.mode);
        EXPECT_GT(r.summary.throat_d, 0.0);
    }
}

TEST(SimulateMotor, ProgressiveGrainSizesLargerThroatForPeakKn) {
    Motor m = bates_motor(1);
    m.grains[0].inhibit_top = m.grains[0].inhibit_bottom = true;  // a pure round core is progressive
    auto map = build_burn_map(m.grains, Resolution::draft);
    ASSERT_TRUE(map.ok());
    m.nozzle.sizing = {ThroatSizingMode::initial_kn, 200};
    const double initial = sized_throat_diameter(m, *map);
    m.nozzle.sizing = {ThroatSizingMode::peak_kn, 200};
    EXPECT_GT(sized_throat_diameter(m, *map), initial * 1.2);
}

TEST(SimulateMotor, EveryCoreShapeGivesFiniteFigures) {
    auto grain_of = [](CoreShape kind, Dims dims, uint32_t count, bool end_burner = false) {
        Grain g = bates_grain();
        g.sections[0].kind = kind;
        g.sections[0].start = dims;
        g.sections[0].count = count;
        g.inhibit_top = end_burner;
        return g;
    };
    struct Case { const char* name; Grain grain; };
    const Case cases[] = {
        {"round", bates_grain()},
        {"star", star_grain()},
        {"finocyl", finocyl_grain()},
        {"moon", grain_of(CoreShape::moon, {0.016, 0, 0, 0.006}, 0)},
        {"d grain", grain_of(CoreShape::d_grain, {0, 0, 0, 0.012}, 0)},
        {"c-slot", grain_of(CoreShape::c_slot, {0, 0, 0.006, 0.004}, 0)},
        {"end burner", grain_of(CoreShape::solid, {}, 0, true)},
    };
    for (const auto& c : cases) {
        Motor m = bates_motor(1);
        m.grains = {c.grain};
        m.limits.resolution = Resolution::draft;
        m.nozzle.throat_d = 0;
        m.nozzle.sizing = {ThroatSizingMode::peak_pressure, 3e6};
        const SimResult r = simulate(m);
        ASSERT_FALSE(r.steps.empty()) << c.name;
        const SimSummary& s = r.summary;
        for (double v : {s.throat_d, s.burn_time, s.total_impulse, s.avg_thrust, s.peak_pressure, s.isp,
                         s.propellant_mass, s.volume_loading, s.peak_flux, s.initial_port_throat, s.initial_burn_area,
                         s.min_aft_port_d})
            EXPECT_TRUE(std::isfinite(v) && v > 0) << c.name << " " << v;
        EXPECT_NEAR(s.peak_pressure, 3e6, 1e-6 * 3e6) << c.name;
        for (const auto& st : r.steps) EXPECT_TRUE(std::isfinite(st.max_flux) && std::isfinite(st.thrust)) << c.name;
        for (const auto& snap : r.snapshots)
            for (float d : snap.d_h) EXPECT_TRUE(std::isfinite(d) && d >= 0) << c.name;
    }
}

TEST(SimulateMotor, RefusesInvalidDesignWithItsMessage) {
    Motor m = bates_motor(1);
    m.grains.clear();
    auto r = simulate_command(m);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Add at least one grain.");
}

TEST(SimulateMotor, SameAnswerWhateverTheThreadCount) {
    Motor m = bates_motor(2);
    m.grains[1] = star_grain(0.054, 0.1);
    m.limits.resolution = Resolution::draft;
    std::string one, many;
    {
        tbb::global_control c(tbb::global_control::max_allowed_parallelism, 1);
        one = *simulate_command(m);
    }
    {
        tbb::global_control c(tbb::global_control::max_allowed_parallelism, 4);
        many = *simulate_command(m);
    }
    EXPECT_EQ(one, many);
    EXPECT_EQ(one.rfind(R"({"summary":{"throat_d":0.0085,)", 0), 0u);
}

// The whole answer of four typical designs, held by its length and a hash of
// its text: work on the speed of the burn map, the simulation or the writer
// must leave every byte as it was. A deliberate change of results updates
// these figures.
TEST(SimulateMotor, AnswerTextOfTypicalDesignsIsUnchanged) {
    auto single = [](Grain grain) {
        Motor m = bates_motor(1);
        m.grains = {grain};
        m.nozzle.throat_d = 0.0;
        m.nozzle.sizing = {ThroatSizingMode::peak_kn, 300};
        return m;
    };
    struct Case { const char* name; Motor motor; size_t size; uint64_t hash; };
    const Case cases[] = {
        {"two-grain BATES", bates_motor(2), 1786761, 2307271482482537869ull},
        {"star", single(star_grain()), 477354, 7223668679021511567ull},
        {"finocyl", single(finocyl_grain()), 368448, 7504253082463000726ull},
        {"end burner", end_burner_motor(), 1336035, 13272726570529294530ull},
    };
    for (const auto& c : cases) {
        auto text = simulate_command(c.motor);
        ASSERT_TRUE(text.ok()) << c.name;
        BitHash hash;
        hash.add(std::string_view(*text));
        EXPECT_EQ(text->size(), c.size) << c.name;
        EXPECT_EQ(hash.value, c.hash) << c.name;
    }
}

TEST(SimulateMotor, NozzleWarnings) {
    {
        Motor m = bates_motor(1);
        m.nozzle.exit_d = 0.006;  // narrower than the throat
        const SimResult r = simulate(m);
        ASSERT_EQ(r.warnings.size(), 1u);
        EXPECT_EQ(r.warnings[0], "The nozzle exit is smaller than the throat.");
    }
    {
        Motor m = bates_motor(1);
        m.nozzle.exit_d = 0.2;  // far too large
        const SimResult r = simulate(m);
        ASSERT_EQ(r.warnings.size(), 1u);
        EXPECT_EQ(r.warnings[0].rfind("The nozzle overexpands enough at peak pressure that the flow may separate from "
                                      "the wall. For this throat, an exit of about ",
                                      0),
                  0u)
            << r.warnings[0];
        EXPECT_TRUE(r.warnings[0].ends_with(" mm suits the average pressure."));
        // No ambient pressure: no separation and no warning.
        m.limits.ambient_pressure = 0;
        EXPECT_TRUE(simulate(m).warnings.empty());
    }
}

TEST(SimulateMotor, ThroatErosion) {
    {
        // Eroding to the exit: the throat stops at 0.999 of it, warned once.
        Motor m = bates_motor(1);
        m.limits.resolution = Resolution::draft;
        m.nozzle.erosion = {ThroatErosionMode::rate, 0.02};
        const SimResult r = simulate(m);
        EXPECT_DOUBLE_EQ(r.summary.throat_d_end, 0.999 * m.nozzle.exit_d);
        ASSERT_EQ(r.warnings.size(), 1u);
        EXPECT_EQ(r.warnings[0],
                  "The throat erodes until it is as wide as the nozzle exit before burnout: there is no nozzle left. "
                  "Check the erosion rate.");
        EXPECT_DOUBLE_EQ(r.steps[0].throat_d, 0.0085);  // a step keeps the diameter it was computed with
    }
    {
        Motor m = bates_motor(1);
        m.limits.resolution = Resolution::draft;
        auto map = build_burn_map(m.grains, m.limits.resolution);
        ASSERT_TRUE(map.ok());
        m.nozzle.erosion = {ThroatErosionMode::rate, -1.0};
        EXPECT_EQ(resolve_throat_erosion(m, *map, 0.0085).rate, 0.0);
        m.nozzle.erosion = {ThroatErosionMode::measured, 0.0085};
        auto g = resolve_throat_erosion(m, *map, 0.0085);
        EXPECT_EQ(g.rate, 0.0);
        EXPECT_EQ(g.coefficient, 0.0);
        // A measured end diameter is met closely by the fitted pressure coefficient.
        m.nozzle.erosion = {ThroatErosionMode::measured, 0.0095};
        g = resolve_throat_erosion(m, *map, 0.0085);
        EXPECT_EQ(g.rate, 0.0);
        EXPECT_GT(g.coefficient, 0.0);
        const SimResult r = standard_result_on(m, *map, g);
        EXPECT_NEAR(r.summary.throat_d_end, 0.0095, 0.00005);
    }
}

TEST(StandardSimulation, EmptyBurnMapGivesEmptyResult) {
    Motor m = bates_motor(1);
    m.nozzle.exit_d = 0.005;
    BurnMap map;
    map.web_step = INFINITY;
    const SimResult r = standard_result_on(m, map, {});
    EXPECT_TRUE(r.steps.empty());
    EXPECT_TRUE(r.stations.empty());
    EXPECT_TRUE(r.snapshots.empty());
    EXPECT_EQ(r.summary.total_impulse, 0.0);
    EXPECT_EQ(r.summary.burn_time, 0.0);
    EXPECT_EQ(r.summary.initial_kn, 0.0);
    EXPECT_EQ(r.summary.designation, "");
    EXPECT_TRUE(r.summary.flux_ok);
    EXPECT_TRUE(r.summary.pressure_ok);
    EXPECT_FALSE(r.summary.port_throat_ok);  // 0 does not reach the minimum of 1
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0], "The nozzle exit is smaller than the throat.");
    // Sizing on a map without web steps gives no throat.
    m.nozzle.sizing = {ThroatSizingMode::peak_kn, 300};
    EXPECT_EQ(sized_throat_diameter(m, map), 0.0);
    // Computing on with that throat would answer nulls: refused instead.
    auto usable = usable_throat_diameter(m, map);
    ASSERT_FALSE(usable.ok());
    EXPECT_EQ(usable.error().rfind("The throat can't be sized: ", 0), 0u);
    m.nozzle.sizing = {ThroatSizingMode::fixed, 0};
    EXPECT_EQ(sized_throat_diameter(m, map), 0.0085);
    EXPECT_EQ(*usable_throat_diameter(m, map), 0.0085);
}

// A stopped run has no answer, whatever the kind of run: a standard run whose
// stop was asked for refuses with the stop's sentence rather than answer the
// empty result of a design that never takes a step, while that design, given
// a stop nobody asked for, still answers its empty result.
TEST(StandardSimulation, AStoppedRunRefusesWithTheStopsSentence) {
    const Motor m = bates_motor(1);
    auto burning = validated_map(m);
    ASSERT_TRUE(burning.ok()) << burning.error();
    BurnMap empty;
    empty.web_step = INFINITY;
    const SimResult whole = standard_result_on(m, *burning);
    ASSERT_GT(whole.steps.size(), 10u);
    CancelToken asked, unasked;
    asked.cancel();
    struct Case {
        const char* name;
        const BurnMap* map;
        const CancelToken* stop;
        std::optional<std::string> refusal;
        size_t steps;
    };
    const Case cases[] = {
        {"burning, stopped", &*burning, &asked, "the run was stopped before it finished", 0},
        {"burning, not stopped", &*burning, &unasked, std::nullopt, whole.steps.size()},
        {"never burns, stopped", &empty, &asked, "the run was stopped before it finished", 0},
        {"never burns, not stopped", &empty, &unasked, std::nullopt, 0},
        {"never burns, no stop", &empty, nullptr, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        RunRequest request{.from = {.map = c.map}, .throat = SizedThroat{0.0085, {}}};
        request.rates.stop = c.stop;
        auto run = run_motor(m, request);
        ASSERT_EQ(run.ok(), !c.refusal) << c.name;
        if (c.refusal) {
            EXPECT_EQ(run.error(), *c.refusal) << c.name;
            continue;
        }
        EXPECT_EQ(run->result.steps.size(), c.steps) << c.name;
    }
}

// A stop reaches every part of a run that takes time: the burn map a run
// builds for itself, the marches of a measured throat's fit and the run's own
// march, each looking at it between its steps. A stop raised at the first
// look, the march's first or the last ends the run with the stop's sentence;
// a token that is never raised gives the run as it is without one.
TEST(StandardSimulation, EveryMapAndMarchOfARunLooksAtItsStop) {
    Motor plain = bates_motor(1);
    plain.limits.resolution = Resolution::draft;
    Motor measured = plain;
    measured.nozzle.erosion = {ThroatErosionMode::measured, 0.0095};
    auto map = validated_map(plain);
    ASSERT_TRUE(map.ok()) << map.error();
    const size_t steps = standard_result_on(plain, *map).steps.size();
    ASSERT_GT(steps, 50u);
    const std::int64_t map_looks = looks_at_stop(
        [&](const CancelToken& stop) { return build_burn_map(plain.grains, Resolution::draft, &stop).ok(); });
    ASSERT_GT(map_looks, 0);
    struct Case {
        const char* name;
        const Motor* motor;
        const BurnMap* lent;        // null: the run builds its own map
        std::int64_t marches;       // each looks once a step
        std::int64_t before_march;  // looks before the first march
    };
    const Case cases[] = {
        {"a lent map", &plain, &*map, 1, 0},
        {"its own map", &plain, nullptr, 1, map_looks},
        {"a measured throat fitted on a lent map", &measured, &*map, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run_on = [&](const CancelToken* stop) {
            RunRequest request{.from = {.map = c.lent}};
            request.rates.stop = stop;
            return run_motor(*c.motor, request);
        };
        auto unstopped = run_on(nullptr);
        ASSERT_TRUE(unstopped.ok()) << unstopped.error();
        const std::int64_t looks = looks_at_stop([&](const CancelToken& stop) { return run_on(&stop).ok(); });
        // Every march steps through the same burning web steps, give or take
        // the tail the end of the burn cuts.
        EXPECT_GE(looks - c.before_march, c.marches * static_cast<std::int64_t>(steps * 9 / 10));
        EXPECT_LE(looks - c.before_march, c.marches * static_cast<std::int64_t>(steps * 11 / 10));
        for (std::int64_t at : {std::int64_t{1}, c.before_march + 1, looks}) {
            const CancelToken stop = CancelToken::raised_at_poll(at);
            auto stopped = run_on(&stop);
            ASSERT_FALSE(stopped.ok()) << at;
            EXPECT_EQ(stopped.error(), kRunStoppedText) << at;
        }
        const CancelToken never;
        auto polled = run_on(&never);
        ASSERT_TRUE(polled.ok()) << polled.error();
        EXPECT_EQ(polled->throat.growth.coefficient, unstopped->throat.growth.coefficient);
        EXPECT_EQ(sim_result_json_text(polled->result), sim_result_json_text(unstopped->result));
    }
}

}  // namespace
}  // namespace ketterly
