// What a .ric export carries of each template: the file read back by
// Ketterly's own openMotor import and simulated again must be the design's
// motor, within what the faces the file inhibits between grains cost. A gap
// that openMotor shows beyond that is openMotor's own model, not the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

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

// The sections of a stack, head end first, each with the diameter of its grain.
std::vector<std::pair<double, Section>> sections_of(const std::vector<Grain>& grains) {
    std::vector<std::pair<double, Section>> out;
    for (const Grain& g : grains)
        for (const Section& s : g.sections) out.emplace_back(g.od, s);
    return out;
}

void expect_dims_near(const Dims& a, const Dims& b, double tolerance) {
    EXPECT_NEAR(a.core_d, b.core_d, tolerance);
    EXPECT_NEAR(a.tip_d, b.tip_d, tolerance);
    EXPECT_NEAR(a.width, b.width, tolerance);
    EXPECT_NEAR(a.offset, b.offset, tolerance);
}

// Every template, exported and opened again, is the motor the file holds:
// openMotor holds one cross-section per grain, so each section of a design
// grain comes back a grain of its own (the faces between them inhibited as
// the file has them), except an end burner's solid end, which stays one grain
// with the core behind it, as Ketterly burns it.
TEST(OpenMotorRoundTrip, EveryTemplateReadsBackAsTheSameMotor) {
    struct Case {
        std::string id;
        std::vector<size_t> sections;  // per grain read back
        double area;     // the most the burning area may differ by, as a share
        double impulse;  // the most the total impulse may differ by, as a share
        double dims;     // m, the most a section's sizes may differ by
    };
    // The taper + finocyl grain's step into the fins bares a ring that the
    // file inhibits: its burn starts about 1% lower in area, and, with the
    // fins kept whole where Ketterly's burning face ate into them, runs up to
    // 6% higher late in the burn; its impulse comes out 0.05% lower. The star
    // comes back as the straight-sided star of the same port area and tips.
    const Case cases[] = {
        {"double-taper", {1, 1}, 0.001, 1e-4, 1e-15},
        {"bates", {1, 1, 1, 1}, 0.001, 1e-4, 1e-15},
        {"taper-finocyl", {1, 1}, 0.07, 0.001, 1e-15},
        {"end-burner", {2}, 0.001, 1e-4, 1e-15},
        {"star", {1}, 0.001, 1e-4, 1e-4},
    };
    const std::vector<TemplateEntry> entries = template_entries();
    ASSERT_EQ(std::size(cases), entries.size());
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

        // The grains and their sections, in order.
        std::vector<size_t> counts;
        for (const Grain& g : imported->grains) counts.push_back(g.sections.size());
        EXPECT_EQ(counts, c.sections);
        const auto want = sections_of(design.grains), got = sections_of(imported->grains);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            const Section &a = want[i].second, &b = got[i].second;
            EXPECT_EQ(got[i].first, want[i].first);
            EXPECT_EQ(b.kind, a.kind);
            EXPECT_EQ(b.count, a.count);
            EXPECT_EQ(b.length, a.length);
            expect_dims_near(b.start, a.start, c.dims);
            ASSERT_EQ(b.end.has_value(), a.end.has_value());
            if (a.end) expect_dims_near(*b.end, *a.end, c.dims);
        }
        // The faces: the design's own ends, and those between its sections inhibited.
        std::vector<std::pair<bool, bool>> faces, want_faces;
        for (const Grain& g : imported->grains) faces.emplace_back(g.inhibit_top, g.inhibit_bottom);
        size_t grain = 0, section = 0;
        for (const size_t n : c.sections) {
            const Grain& g = design.grains.at(grain);
            want_faces.emplace_back(section == 0 ? g.inhibit_top : true,
                                    section + n == g.sections.size() ? g.inhibit_bottom : true);
            section += n;
            if (section == g.sections.size()) ++grain, section = 0;
        }
        EXPECT_EQ(faces, want_faces);

        const SimSummary& a = original->summary;
        const SimSummary& b = exported->summary;
        EXPECT_NEAR(share(b.propellant_mass, a.propellant_mass), 0.0, 1e-6);
        EXPECT_NEAR(share(port_volume(*imported), port_volume(design)), 0.0, 1e-6);
        EXPECT_NEAR(b.throat_d, a.throat_d, 1e-12);
        EXPECT_NEAR(share(b.total_impulse, a.total_impulse), 0.0, c.impulse);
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
