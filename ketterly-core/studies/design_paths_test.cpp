/*
 * Tests reading and writing numbers by dotted path, and applying a study's values to a whole
 * motor. Small builders make a motor with chosen section lengths and wrap it in a request, and
 * each test then compares the JSON or the motor that comes out. The length tests check both the
 * sections and the grain, since a write to one may have to move the other.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ballistics/test_motors.hpp"
#include "design/design_id.hpp"
#include "json/parse.hpp"
#include "studies/design_paths.hpp"
#include "studies/study_request.hpp"

namespace ketterly {
namespace {

using test_motors::round_section;

// A one-grain motor whose grain has sections of the given lengths.
Motor sectioned_motor(std::vector<double> lengths) {
    // The grain's length is summed from the sections, so both agree at the start and a test can
    // tell whether a write kept them in step.
    Motor m = test_motors::bates_motor(1);
    Grain& g = m.grains[0];
    g.sections.clear();
    g.length = 0.0;
    for (double l : lengths) {
        g.sections.push_back(round_section(l, 0.02));
        g.length += l;
    }
    return m;
}

Request request_for(Motor motor, std::vector<Variable> variables) {
    Request r;
    r.motor = std::move(motor);
    r.variables = std::move(variables);
    return r;
}

// Applying a study uses only a variable's paths, so the name and the two numbers have no effect on
// these tests.
Variable on(std::vector<std::string> paths) { return {"v", std::move(paths), 0.0, 1.0}; }

TEST(NumberAtPath, Reads) {
    Motor m = sectioned_motor({0.05, 0.15});
    // The second section gets an end of its own while the first keeps a null one, so the two
    // core_d cases below tell a real end from the fallback to start.
    m.grains[0].sections[1].end = Dims{0.03, 0.0, 0.0, 0.0};
    const Json form = motor_to_value(m);
    struct Case { const char* path; std::optional<double> expected; };
    const Case cases[] = {
        {"nozzle.throat_d", 0.0085},
        {"grains.0.length", 0.2},
        {"grains.+0.sections.1.length", 0.15},
        {"grains.0.sections.0.end.core_d", 0.02},  // a null end reads as its start
        {"grains.0.sections.1.end.core_d", 0.03},
        {"grains.1.length", std::nullopt},
        {"grains.-0.length", std::nullopt},  // a name, and arrays have no members
        {"grains.0.sections.0", std::nullopt},
        {"nozzle", std::nullopt},
        {"nozzle.", std::nullopt},
        {"", std::nullopt},
        {"name", std::nullopt},  // a text, not a number
    };
    // The refused paths fail at different points: an index past the only grain, a name applied to
    // an array, a path that stops on an object, and an empty last component.
    for (const auto& c : cases) EXPECT_EQ(number_at_path(form, c.path), c.expected) << c.path;
}

TEST(SetNumberAtPath, WritesAndRefuses) {
    Json form = motor_to_value(sectioned_motor({0.2}));
    // The copy from start happens only for a null end, so the test makes sure it begins with one.
    ASSERT_TRUE(form["grains"][0]["sections"][0]["end"].is_null());
    ASSERT_TRUE(set_number_at_path(form, "grains.0.sections.0.end.core_d", 0.03));
    // The expected end is the whole start with one dimension changed, which shows that the other
    // dimensions were copied too.
    Json end = form["grains"][0]["sections"][0]["start"];
    end["core_d"] = 0.03;
    EXPECT_EQ(form["grains"][0]["sections"][0]["end"], end);

    // Covers two rules at once: a missing last member is created, and a value that is not finite
    // is stored as null.
    ASSERT_TRUE(set_number_at_path(form, "nozzle.new_member", std::nan("")));
    EXPECT_TRUE(form["nozzle"]["new_member"].is_null());

    // In order: an index out of range, a last component whose parent is an array, a step into a
    // number, and a name used on an array. Each path gets a fresh form because a refused write may
    // already have changed something on the way.
    for (const char* path : {"grains.3.length", "grains.0", "nozzle.throat_d.x", "grains.x.length"}) {
        Json f = motor_to_value(sectioned_motor({0.2}));
        auto st = set_number_at_path(f, path, 1.0);
        ASSERT_FALSE(st) << path;
        EXPECT_EQ(st.error(), "No design setting called " + std::string(path) + ".");
    }
}

TEST(ApplyStudyVariable, SectionLengthsTakeFromTheirNeighbour) {
    // The lengths add up to 0.2. Raising the middle one from 0.07 to 0.1 takes 0.03 from the last,
    // 0.08 to 0.05; raising the last from 0.08 to 0.1 takes 0.02 from the middle, 0.07 to 0.05.
    const Motor m = sectioned_motor({0.05, 0.07, 0.08});
    struct Case { const char* path; std::vector<double> sections; double grain; };
    const Case cases[] = {
        {"grains.0.sections.0.length", {0.1, 0.02, 0.08}, 0.2},
        {"grains.0.sections.1.length", {0.05, 0.1, 0.05}, 0.2},
        {"grains.0.sections.2.length", {0.05, 0.05, 0.1}, 0.2},  // the last takes from the one before
    };
    for (const auto& c : cases) {
        auto out = apply_study_variable(request_for(m, {on({c.path})}), {0.1});
        ASSERT_TRUE(out) << c.path << ": " << out.error();
        const Grain& g = out->grains[0];
        // Balanced lengths come from floating-point subtraction, so they are compared with a
        // tolerance.
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(g.sections[i].length, c.sections[i], 1e-12) << c.path << " " << i;
        EXPECT_NEAR(g.length, c.grain, 1e-12) << c.path;
    }
    // With no neighbour to take from, the grain follows its only section. Both are written
    // directly, so exact comparison holds.
    auto single = apply_study_variable(request_for(sectioned_motor({0.2}), {on({"grains.0.sections.0.length"})}), {0.1});
    ASSERT_TRUE(single) << single.error();
    EXPECT_EQ(single->grains[0].sections[0].length, 0.1);
    EXPECT_EQ(single->grains[0].length, 0.1);
}

TEST(ApplyStudyVariable, GrainLengthScalesItsSections) {
    // The factor is 0.3 / 0.2 = 1.5 for both sections.
    auto out = apply_study_variable(request_for(sectioned_motor({0.05, 0.15}), {on({"grains.0.length"})}), {0.3});
    ASSERT_TRUE(out) << out.error();
    EXPECT_NEAR(out->grains[0].sections[0].length, 0.075, 1e-12);
    EXPECT_NEAR(out->grains[0].sections[1].length, 0.225, 1e-12);
    EXPECT_EQ(out->grains[0].length, 0.3);

    // A grain length of zero gives no ratio to scale by, so only the grain's own length is
    // written.
    Motor zero = sectioned_motor({0.05, 0.15});
    zero.grains[0].length = 0.0;
    auto unscaled = apply_study_variable(request_for(zero, {on({"grains.0.length"})}), {0.3});
    ASSERT_TRUE(unscaled) << unscaled.error();
    EXPECT_EQ(unscaled->grains[0].sections[0].length, 0.05);
    EXPECT_EQ(unscaled->grains[0].sections[1].length, 0.15);
}

TEST(ApplyStudyVariable, ValuesAndVariables) {
    const Motor m = test_motors::bates_motor(2);
    // Two variables, one value: only the first is written.
    auto one = apply_study_variable(request_for(m, {on({"grains.0.od"}), on({"grains.1.od"})}), {0.06});
    ASSERT_TRUE(one) << one.error();
    EXPECT_EQ(one->grains[0].od, 0.06);
    EXPECT_EQ(one->grains[1].od, m.grains[1].od);
    // Three values for two variables, a variable without paths, and two
    // variables on one path: the later one stands.
    auto three = apply_study_variable(
        request_for(m, {on({}), on({"grains.1.od", "grains.0.od"}), on({"grains.0.od"})}), {9.0, 0.05, 0.07});
    // The variable without paths still uses up the 9.0. Then 0.05 goes to both grains, and 0.07
    // replaces it on the first.
    ASSERT_TRUE(three) << three.error();
    EXPECT_EQ(three->grains[0].od, 0.07);
    EXPECT_EQ(three->grains[1].od, 0.05);

    auto missing = apply_study_variable(request_for(m, {on({"grains.3.length"})}), {0.1});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No design setting called grains.3.length.");
    // The old length cannot be read at section 4, so the write is refused before any neighbour is
    // touched.
    auto bad_section = apply_study_variable(request_for(m, {on({"grains.0.sections.4.length"})}), {0.1});
    ASSERT_FALSE(bad_section);
    EXPECT_EQ(bad_section.error(), "No design setting called grains.0.sections.4.length.");
    // A write that leaves no readable design is refused with the reader's text.
    auto unreadable = apply_study_variable(request_for(m, {on({"grains.0.sections.0.count"})}), {0.5});
    // The path itself can be written; it is reading the finished motor back that fails, because a
    // count has to be an integer.
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error(), "invalid type: floating point `0.5`, expected u32");
}

TEST(ApplyStudyVariable, WrittenThroatIsFixed) {
    Motor m = test_motors::bates_motor(2);
    // Starting from a sizing mode other than fixed makes the switch to fixed visible.
    m.nozzle.sizing = {ThroatSizingMode::initial_kn, 250.0};
    auto out = apply_study_variable(request_for(m, {on({"nozzle.throat_d"})}), {0.007});
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->nozzle.throat_d, 0.007);
    EXPECT_EQ(out->nozzle.sizing.mode, ThroatSizingMode::fixed);
    // The request's own design is not changed.
    auto request = request_for(m, {on({"nozzle.throat_d"})});
    (void)apply_study_variable(request, {0.007});
    EXPECT_EQ(request.motor, m);
}

}  // namespace
}  // namespace ketterly
