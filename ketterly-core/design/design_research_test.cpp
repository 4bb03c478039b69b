// A design's research list and erosive blocks through every form a design
// takes: the design file, the compact answer to the page, the in-memory value
// of the studies, and the content hash that none of them may move.
#include <gtest/gtest.h>

#include "design/design_file.hpp"
#include "design/design_id.hpp"
#include "design/motor_json.hpp"
#include "design/testdata/reader_cases.hpp"
#include "json/write.hpp"
#include "design/testdata/research_samples.hpp"

namespace ketterly {
namespace {

using testing::fixture;
using testing::parse;

// Two results (one with every block, one bare), erosive inputs with and
// without a note, and an erosive run with parameters and a kept member.
Motor with_research_blocks() {
    Motor m = fixture("bates_two_grain");
    ResearchResult bare;
    bare.label = "Bench A";
    m.research = {testing::full_research_result(), bare};
    m.erosive_inputs = RunIn{std::nullopt, true, {{"a0", 1.5, "measured", std::nullopt}, {"n", 0.3, "fitted", "fit 2"}}};
    ErosiveRun run;
    run.method = "M-TL";
    run.params = parse(R"({"a":2.5,"b":"x"})");
    run.revision = 4;
    run.peak_pressure = 5e6;
    run.extra = parse(R"({"kept":{"x":[1,null]}})");
    m.erosive_run = run;
    return m;
}

TEST(DesignResearch, AFileTooLargeToOpenAgainIsNeverWritten) {
    // A research result whose label brings the file to the cap exactly, then
    // 12 MB of measured thrust more: the first is written and opens again, the
    // second is refused before anything is written.
    Motor m = fixture("bates_two_grain");
    ResearchResult attached;
    attached.label = "Bench A";
    m.research = {attached};
    const std::size_t empty = write_design_file(m, std::nullopt)->size();
    m.research[0].label += std::string(kMaxDesignFileBytes - empty, 'x');
    auto at_cap = write_design_file(m, std::nullopt);
    ASSERT_TRUE(at_cap.ok()) << at_cap.error();
    ASSERT_EQ(at_cap->size(), kMaxDesignFileBytes);
    EXPECT_TRUE(read_design_file(*at_cap).ok());

    m.research[0].label.clear();
    m.research[0].thrust.assign(300'000, TimeValue{0.125, 1234.5});
    auto over = write_design_file(m, std::nullopt);
    ASSERT_FALSE(over.ok());
    EXPECT_TRUE(over.error().starts_with("The design would be ")) << over.error();
    EXPECT_TRUE(over.error().ends_with(
        " MB, larger than the 8 MiB Ketterly can open again; remove the research results attached to it (or other "
        "long texts) and save again."))
        << over.error();
}

TEST(DesignResearch, EveryFormReadsBackToTheSameDesign) {
    const Motor m = with_research_blocks();

    auto file = write_design_file(m, std::nullopt);
    ASSERT_TRUE(file.ok()) << file.error();
    auto from_file = read_design_file(*file);
    ASSERT_TRUE(from_file.ok()) << from_file.error();
    EXPECT_EQ(from_file->motor, m);

    auto from_compact = read_motor(parse(write_motor_compact(m)));
    ASSERT_TRUE(from_compact.ok()) << from_compact.error();
    EXPECT_EQ(*from_compact, m);

    const Json value = motor_to_value(m);
    auto from_value = read_motor(value);
    ASSERT_TRUE(from_value.ok()) << from_value.error();
    EXPECT_EQ(*from_value, m);

    // The value holds all fourteen members of a result, absent ones as null,
    // and leaves out the run's absent members.
    EXPECT_EQ(value["research"][1].size(), 14u);
    EXPECT_TRUE(value["research"][1]["validation"].is_null());
    EXPECT_EQ(value["research"][1]["propellant"], parse(R"({"id":null,"name":"","revision":null})"));
    EXPECT_EQ(value["erosive_inputs"]["t_initial"], Json(nullptr));
    EXPECT_EQ(value["erosive_inputs"]["overrides"][0]["note"], Json(nullptr));
    EXPECT_EQ(value["erosive_run"],
              parse(R"({"kept":{"x":[1,null]},"method":"M-TL","params":{"a":2.5,"b":"x"},"peak_pressure":5000000.0,)"
                    R"("revision":4})"));

    Motor plain = m;
    plain.research.clear();
    plain.erosive_inputs.reset();
    plain.erosive_run.reset();
    EXPECT_EQ(compute_design_id(from_file->motor), compute_design_id(plain));
    EXPECT_FALSE(motor_to_value(plain).contains("research"));
}

TEST(DesignResearch, ResearchRefusalsInTheDesignFile) {
    const std::string damaged = "This design file is damaged or was changed by hand: ";
    const std::string motor = write_motor_compact(fixture("bates_two_grain"));
    auto with_research = [&](const std::string& research) {
        return R"({"format":"brennock.ketterly.design","version":1,"generator":"g","motor":)" +
               motor.substr(0, motor.size() - 1) + R"(,"research":)" + research + "}}";
    };
    struct Case {
        const char* research;
        std::string message;
    };
    const Case cases[] = {
        {"null", "invalid type: null, expected a sequence"},
        {R"([{"label":"a","kind":"modeled"},{"kind":"modeled"}])", "missing field `label`"},
        {R"([{"Label":"a","kind":"modeled"}])", "missing field `label`"},
        {R"([{"label":"a","kind":"modeled","thrust":[[1,2,3]]}])", "invalid length 3, expected fewer elements in array"},
        {R"([["a","modeled",null,false,{},"","","",[],"",null,[],[],null,1]])",
         "invalid length 15, expected fewer elements in array"},
        {R"([{"label":"a","kind":"modeled","produced_by":null}])", "invalid type: null, expected a string"},
        {R"(["a"])", "invalid type: string \"a\", expected struct ResearchResult"},
    };
    for (const auto& c : cases) {
        auto r = read_design_file(with_research(c.research));
        ASSERT_FALSE(r.ok()) << c.research;
        EXPECT_EQ(r.error(), damaged + c.message + ".") << c.research;
    }
    // What the design keeps is not judged like an opened file: a blank label
    // and a frame with fewer values than positions read as they stand.
    auto kept = read_design_file(with_research(
        R"([[" ","measured"],{"label":"b","kind":"modeled","along_core":{"quantity":"q","frames":[[0,[1,2],[3]]]}}])"));
    ASSERT_TRUE(kept.ok()) << kept.error();
    EXPECT_EQ(kept->motor.research.size(), 2u);
}

}  // namespace
}  // namespace ketterly
