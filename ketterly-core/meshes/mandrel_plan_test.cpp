/*
 * Exercises mandrel_plan_body from a list of grains to the finished text. The first test compares
 * whole JSON strings, so number format, key order and note wording are all fixed by it. The second
 * walks the refusals in the order the code reaches them: index, validation, then mesh budget.
 */
#include "meshes/mandrel_plan.hpp"

#include <gtest/gtest.h>

#include "meshes/mesh_test_support.hpp"

namespace ketterly {
namespace {

using mesh_checks::section;

TEST(MandrelPlanBody, AnswersThePlanOfOneGrainInItsOwnFrame) {
    const Grain solid = mesh_checks::grain({section(CoreShape::solid, 0.1, {})});
    const Grain round = mesh_checks::grain({section(CoreShape::round, 0.1, {0.02, 0, 0, 0})});
    // The core narrows from 30 mm to 20 mm and widens back to 30 mm, so neither end passes it
    // whole and the split falls at the neck, 0.05 m.
    const Grain waist = mesh_checks::grain({section(CoreShape::round, 0.05, {0.03, 0, 0, 0}, Dims{0.02, 0, 0, 0}),
                                            section(CoreShape::round, 0.05, {0.02, 0, 0, 0}, Dims{0.03, 0, 0, 0})});
    // The 25 mm solid section pushes the round core down to 0.025 to 0.125 m, which shows that
    // extents count from the grain's head face and not from the start of the core.
    const Grain plugged = mesh_checks::grain({section(CoreShape::solid, 0.025, {}), round.sections[0]});
    Grain broken = round;
    broken.sections[0].start.core_d = 0.06;  // wider than the grain
    struct Case {
        const char* name;
        std::vector<Grain> grains;
        std::uint64_t index;
        std::string answer;
    };
    const Case cases[] = {
        {"end burner", {solid}, 0,
         R"({"pieces":[],"extractable":true,"note":"An end burner has no core, so it needs no mandrel."})"},
        {"straight round core", {round}, 0,
         R"({"pieces":[[0.0,0.1,"forward"]],"extractable":true,"note":"One piece: the mandrel slides out the head end."})"},
        {"the same behind another grain", {waist, round}, 1,
         R"({"pieces":[[0.0,0.1,"forward"]],"extractable":true,"note":"One piece: the mandrel slides out the head end."})"},
        {"waist", {waist}, 0,
         R"({"pieces":[[0.0,0.05,"forward"],[0.05,0.1,"aft"]],"extractable":true,"note":"Two pieces, split at 50 mm: )"
         R"(the forward piece comes out the head end, the aft piece out the nozzle end."})"},
        {"plugged head", {plugged}, 0,
         R"({"pieces":[[0.025,0.125,"aft"]],"extractable":true,"note":"One piece: the plug for the end of the grain )"
         R"(slides out the nozzle end."})"},
        {"a faulty other grain does not matter", {broken, round}, 1,
         R"({"pieces":[[0.0,0.1,"forward"]],"extractable":true,"note":"One piece: the mandrel slides out the head end."})"},
    };
    for (const Case& c : cases) {
        auto answer = mandrel_plan_body(c.grains, c.index);
        // Stops here on a refusal, since the next check dereferences the answer.
        ASSERT_TRUE(answer.ok()) << c.name << ": " << answer.error();
        EXPECT_EQ(*answer, c.answer) << c.name;
    }
}

TEST(MandrelPlanBody, RefusesMissingFaultyAndOverdetailedGrains) {
    const Grain round = mesh_checks::grain({section(CoreShape::round, 0.1, {0.02, 0, 0, 0})});
    Grain broken = round;
    broken.sections[0].start.core_d = 0.06;
    // Validation turns down this point count first, so the expected text is its message and not
    // the budget's.
    Grain billion = mesh_checks::grain({section(CoreShape::star, 0.1, {0.012, 0.03, 0, 0}, std::nullopt, 1000000000)});
    EXPECT_EQ(mandrel_plan_body({}, 0).error(), "No such grain.");
    // The index equals the list size, the smallest value that is past the end.
    EXPECT_EQ(mandrel_plan_body({round}, 1).error(), "No such grain.");
    EXPECT_EQ(mandrel_plan_body({round, broken}, 1).error(), *validate_grain(broken));
    EXPECT_EQ(mandrel_plan_body({billion}, 0).error(), *validate_grain(billion));
    // Valid, but of more points than the 3D view's detail allows.
    Grain long_taper = mesh_checks::grain(
        std::vector<Section>(4, section(CoreShape::star, 1.0, {0.012, 0.03, 0, 0}, Dims{0.05, 0.2, 0, 0}, 100)), 0.3);
    // Validation runs before the budget check, so a valid grain is needed for the refusal below to
    // come from the budget.
    ASSERT_EQ(validate_grain(long_taper), std::nullopt);
    const std::string refusal = mandrel_plan_body({long_taper}, 0).error();
    EXPECT_TRUE(refusal.starts_with("Grain 1 is too detailed to draw in the 3D view")) << refusal;
}

}  // namespace
}  // namespace ketterly
