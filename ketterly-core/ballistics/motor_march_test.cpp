/*
 * Marches several motors twice, once at the default rates and once under a model whose ratio is
 * exactly 1.0, and demands the same bits from both. An observer copies out the station lists while
 * a march runs; the outcome with its steps arrives at the end, and both are then compared index by
 * index. With no tolerance, a difference in rounding between the two paths fails the test once it
 * reaches a compared value.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "ballistics/motor_march.hpp"
#include "ballistics/run_motor_test_support.hpp"
#include "ballistics/test_motors.hpp"

namespace ketterly {
namespace {

// A model that never erodes: the march takes its general path, reading
// every station at every step, and must land where the base law does.
class RatioOfOne final : public ErosiveModel {
public:
    const MethodDescriptor& descriptor() const override { return base_law_model().descriptor(); }
    // A rate multiplied by exactly 1.0 keeps its bits, which is what makes a comparison without
    // tolerance possible.
    RatioResult erosive_ratio(const StationInputs&) const override { return 1.0; }
};

struct Marched {
    MarchOutcome outcome;
    std::vector<std::vector<double>> stations;  // per step: flux, rate, start and middle webs, end to end
};

Marched march(const Motor& motor, const BurnMap& map, ThroatGrowth growth, const MarchRates& rates) {
    Marched m;
    auto run = march_motor(motor, map, motor.nozzle.throat_d, growth, rates,
                           [&m](const MarchStep&, const MarchStations& at) {
                               std::vector<double> row = at.profile.flux;
                               // d_h closes the row, after the two webs. With 10 values in each
                               // list, station value 23 in a failure message is entry 3 of
                               // start_web: flux fills 0 to 9, rate 10 to 19.
                               for (const auto* list : {&at.rate, &at.start_web, &at.middle_web, &at.profile.d_h})
                                   row.insert(row.end(), list->begin(), list->end());
                               m.stations.push_back(std::move(row));
                           });
    // A gtest ASSERT does not compile in a function that returns a value. A failed march returns
    // without steps instead, and the caller's check of the step count ends the test before rows
    // are indexed.
    EXPECT_TRUE(run.ok());
    if (run.ok()) m.outcome = std::move(*run);
    return m;
}

// Stricter than ==: 0.0 and -0.0 differ here, while two NaNs with equal bits match.
bool same_bits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

TEST(MotorMarch, BaseLawLandsBitForBitWhereANonErodingModelReadingEveryStationDoes) {
    using namespace test_motors;
    struct Case {
        const char* name;
        std::vector<Grain> grains;
        ThroatGrowth growth;
    };
    const Case cases[] = {
        {"end burner", end_burner_motor().grains, {}},
        {"end burner, eroding throat", end_burner_motor().grains, {1e-5, 1e-12}},
        {"two-grain BATES", bates_motor(2).grains, {}},
        {"star and finocyl", {star_grain(), finocyl_grain()}, {}},
        {"solid head then a core", {solid_head_cored_grain(), bates_grain()}, {}},
    };
    const RatioOfOne never_erodes;
    const ModelInputs inputs;
    const ParamValues params;
    for (const Case& c : cases) {
        // Supplies all but the grains and the resolution, replaced below: star and finocyl, being
        // two grains, run with the nozzle and propellant of the one-grain BATES motor.
        Motor motor = c.grains.size() == 1 ? end_burner_motor() : bates_motor(1);
        motor.grains = c.grains;
        motor.limits.resolution = Resolution::draft;
        const Result<BurnMap> built = validated_map(motor);
        ASSERT_TRUE(built.ok()) << c.name << ": " << (built.ok() ? "" : built.error());
        const Marched base = march(motor, *built, c.growth, MarchRates{});
        MarchRates general;
        general.model = &never_erodes;
        general.inputs = &inputs;
        general.params = &params;
        const Marched read_all = march(motor, *built, c.growth, general);

        // Two marches that stopped at once would agree without proving much.
        ASSERT_GT(base.outcome.steps.size(), 20u) << c.name;
        ASSERT_EQ(base.outcome.steps.size(), read_all.outcome.steps.size()) << c.name;
        EXPECT_EQ(base.outcome.end, read_all.outcome.end) << c.name;
        EXPECT_TRUE(same_bits(base.outcome.end_t, read_all.outcome.end_t)) << c.name;
        EXPECT_TRUE(same_bits(base.outcome.throat_d_end, read_all.outcome.throat_d_end)) << c.name;
        for (size_t i = 0; i < base.outcome.steps.size(); ++i) {
            const MarchStep& a = base.outcome.steps[i];
            const MarchStep& b = read_all.outcome.steps[i];
            const std::string where = std::string(c.name) + ", step " + std::to_string(i);
            // Both arrays must keep the same order. The failure message counts from 0, so field 5
            // is kn.
            const double fields_a[] = {a.t,        a.dt,         a.web,         a.pressure,  a.thrust,
                                       a.kn,       a.burn_area,  a.mass_flow,   a.max_flux,  a.max_flux_z,
                                       a.port_throat, a.prop_mass, a.throat_d, a.max_eps,   a.max_eps_z};
            const double fields_b[] = {b.t,        b.dt,         b.web,         b.pressure,  b.thrust,
                                       b.kn,       b.burn_area,  b.mass_flow,   b.max_flux,  b.max_flux_z,
                                       b.port_throat, b.prop_mass, b.throat_d, b.max_eps,   b.max_eps_z};
            for (size_t f = 0; f < std::size(fields_a); ++f)
                ASSERT_TRUE(same_bits(fields_a[f], fields_b[f])) << where << ", field " << f;
            const auto& sa = base.stations[i];
            const auto& sb = read_all.stations[i];
            ASSERT_EQ(sa.size(), sb.size()) << where;
            for (size_t k = 0; k < sa.size(); ++k)
                ASSERT_TRUE(same_bits(sa[k], sb[k])) << where << ", station value " << k;
        }
    }
}

}  // namespace
}  // namespace ketterly
