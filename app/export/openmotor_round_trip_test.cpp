// What a .ric export carries of each template: the file read back by
// Ketterly's own openMotor import and simulated again must be the design's
// motor, within the few per cent the steps between grains cost. A gap that
// openMotor shows beyond that is openMotor's own model, not the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ballistics/run_motor_test_support.hpp"
#include "interop/openmotor_import.hpp"
#include "interop/openmotor_write.hpp"
#include "library/templates.hpp"

namespace ketterly {
namespace {

// The free volume of the stack at ignition, m³.
double port_volume(const Motor& motor) {
    auto map = validated_map(motor);
    EXPECT_TRUE(map.ok()) << map.error();
    double volume = 0.0;
    if (map)
        for (const BurnSlice& s : map->slices) volume += s.initial_port_area * s.slice_length;
    return volume;
}

// The geometric burning area when the web has burned back by `web`, read off
// a run's steps (0 past its end).
double burn_area_at(const SimResult& run, double web) {
    for (size_t i = 1; i < run.steps.size(); ++i) {
        const SimStep &a = run.steps[i - 1], &b = run.steps[i];
        if (a.web <= web && web <= b.web && b.web > a.web)
            return a.burn_area + (b.burn_area - a.burn_area) * (web - a.web) / (b.web - a.web);
    }
    return 0.0;
}

double share(double exported, double design) { return exported / design - 1.0; }

// The templates whose grains openMotor can hold one by one. The end burner's
// grain is a solid plug and a cone in one, which openMotor holds as two
// grains; read back, the cone is a grain of its own that starts closed, which
// Ketterly does not burn.
TEST(OpenMotorRoundTrip, EveryTemplateReadsBackAsTheSameMotor) {
    struct Case {
        std::string id;
        double area;  // the most the burning area may differ by, as a share
    };
    // The taper + finocyl grain's step into the fins bares a ring that the
    // file inhibits: its burn starts about 1% lower in area, and, with the
    // fins kept whole where Ketterly's burning face ate into them, runs up to
    // 6% higher late in the burn; its impulse comes out 0.05% lower.
    const Case cases[] = {{"double-taper", 0.001}, {"bates", 0.001}, {"taper-finocyl", 0.07}, {"star", 0.001}};
    const std::vector<TemplateEntry> entries = template_entries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const TemplateEntry& e) { return e.id == c.id; });
        ASSERT_NE(entry, entries.end());
        const Motor& design = entry->motor;
        auto original = standard_result(design);
        ASSERT_TRUE(original.ok()) << original.error();
        auto written = write_ric_motor(design, original->summary.throat_d);
        ASSERT_TRUE(written.ok()) << written.error();
        auto imported = import_openmotor_motor(written->text);
        ASSERT_TRUE(imported.ok()) << imported.error();
        auto exported = standard_result(*imported);
        ASSERT_TRUE(exported.ok()) << exported.error();

        const SimSummary& a = original->summary;
        const SimSummary& b = exported->summary;
        EXPECT_NEAR(share(b.propellant_mass, a.propellant_mass), 0.0, 1e-6);
        EXPECT_NEAR(share(port_volume(*imported), port_volume(design)), 0.0, 1e-6);
        EXPECT_NEAR(b.throat_d, a.throat_d, 1e-12);
        EXPECT_NEAR(share(b.total_impulse, a.total_impulse), 0.0, 0.005);
        EXPECT_NEAR(share(b.burn_time, a.burn_time), 0.0, 0.01);
        EXPECT_NEAR(b.web, a.web, 0.01 * a.web);
        // The burning area through the burn, up to the last of its tail.
        const double burned = original->steps.back().web;
        for (double f : {0.05, 0.2, 0.4, 0.6, 0.7, 0.8, 0.95}) {
            const double area = burn_area_at(*original, f * burned);
            EXPECT_GT(area, 0.0) << f;
            EXPECT_NEAR(burn_area_at(*exported, f * burned), area, c.area * area) << f;
        }
    }
}

}  // namespace
}  // namespace ketterly
