/*
 * Checks how decisions are read, how a suggestion's values are sorted into accepted and declined,
 * and the reply and page JSON that come of it. The suggestions and designs are built in memory, so
 * no inbox folder is needed, and the waiting list that apply_case_decisions looks through is given
 * by hand. The real judge and currency check run underneath, so a change to their codes, bounds or
 * sentences can show up here too.
 */
#include "case_link/suggestion_answer.hpp"

#include <gtest/gtest.h>

#include "json/parse.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

constexpr const char* kCase = "wcc_0123456789abcdef01234567";
constexpr const char* kDesignA = "ktd_aaaaaaaaaaaaaaaaaaaaaaaa";
constexpr const char* kDesignB = "ktd_bbbbbbbbbbbbbbbbbbbbbbbb";

SuggestedValue value(std::string key, double v, std::string unit) {
    SuggestedValue s;
    s.key = std::move(key);
    s.value = v;
    s.unit = std::move(unit);
    return s;
}

// grain_length is in mm, which the judge refuses, while the other two lie inside their bounds in
// the right units. With no motor the suggestion is meant for every design, an unsaved one
// included.
Suggestion three_values(std::optional<MotorRef> motor = std::nullopt) {
    return Suggestion{"wnd_s1",
                      CaseRef{kCase, 4, "Tube"},
                      std::move(motor),
                      {value("grain_od", 0.05, "m"), value("grain_length", 300, "mm"), value("max_pressure", 6.5e6, "Pa")},
                      "",
                      ""};
}

Motor design(std::optional<std::string> id) {
    Motor m;
    m.id = std::move(id);
    return m;
}

std::vector<std::string> keys_of(const std::vector<SuggestedValue>& values) {
    std::vector<std::string> out;
    for (const auto& v : values) out.push_back(v.key);
    return out;
}

TEST(ReadDecisions, ObjectsOrPairsAndTypesChecked) {
    auto read = read_decisions(*parse_json(R"([{"key":"grain_od","accept":true,"x":1},["max_pressure",false]])"));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(*read, (std::vector<Decision>{{"grain_od", true}, {"max_pressure", false}}));
    // These fail on text where a boolean belongs, on a missing key, and on an object in place of
    // the array of decisions.
    EXPECT_FALSE(read_decisions(*parse_json(R"([{"key":"grain_od","accept":"yes"}])")).ok());
    EXPECT_FALSE(read_decisions(*parse_json(R"([{"accept":true}])")).ok());
    EXPECT_FALSE(read_decisions(*parse_json(R"({"key":"grain_od"})")).ok());
}

TEST(ApplyCaseDecisions, AcceptedDeclinedByUserAndByTheJudge) {
    const Suggestion s = three_values();
    // The user accepts grain_length, yet the judge's wrong_unit decides. max_pressure is both
    // declined and accepted, and the one accepting decision is enough to take it.
    auto answer = apply_case_decisions(s, design(kDesignA), {s},
                                       {{"grain_od", true}, {"grain_length", true}, {"max_pressure", false}, {"max_pressure", true}},
                                       "2026-12-17T18:00:00Z");
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(keys_of(answer->accepted), (std::vector<std::string>{"grain_od", "max_pressure"}));
    ASSERT_EQ(answer->declined.size(), 1u);
    EXPECT_EQ(answer->declined[0], (DeclinedValue{"grain_length", "wrong_unit", "grain_length must be in m, and came in mm."}));
    EXPECT_EQ(to_pretty(answer->reply) + "\n",
              "{\n"
              "  \"accepted\": [\n"
              "    {\n"
              "      \"key\": \"grain_od\"\n"
              "    },\n"
              "    {\n"
              "      \"key\": \"max_pressure\"\n"
              "    }\n"
              "  ],\n"
              "  \"case\": {\n"
              "    \"id\": \"wcc_0123456789abcdef01234567\",\n"
              "    \"revision_seen\": 4\n"
              "  },\n"
              "  \"declined\": [\n"
              "    {\n"
              "      \"code\": \"wrong_unit\",\n"
              "      \"key\": \"grain_length\",\n"
              "      \"reason\": \"grain_length must be in m, and came in mm.\"\n"
              "    }\n"
              "  ],\n"
              "  \"format\": \"brennock.case-reply\",\n"
              "  \"id\": \"wnd_s1\",\n"
              "  \"replied_utc\": \"2026-12-17T18:00:00Z\",\n"
              "  \"version\": 1\n"
              "}\n");
}

TEST(ApplyCaseDecisions, TwoValuesOfOneKeyOnlyTheFirstIsTaken) {
    Suggestion s = three_values();
    s.values = {value("grain_od", 0.05, "m"), value("grain_od", 0.06, "m")};
    // Both values pass the judge and the one decision matches both, so it is the key already taken
    // that turns 0.06 away, under the user's code.
    auto answer = apply_case_decisions(s, design(kDesignA), {s}, {{"grain_od", true}}, "t");
    ASSERT_TRUE(answer.ok());
    ASSERT_EQ(answer->accepted.size(), 1u);
    EXPECT_EQ(answer->accepted[0].value, 0.05);
    EXPECT_EQ(answer->declined, (std::vector<DeclinedValue>{{"grain_od", "declined_by_user", "Declined in Ketterly."}}));
}

TEST(ApplyCaseDecisions, AcceptingForAnotherOrUnsavedDesignIsRefusedDecliningIsNot) {
    const Suggestion for_a = three_values(MotorRef{kDesignA, 1u});
    // The accepted key matches none of the values, and still the design is checked: a single
    // accept flag is enough.
    auto other = apply_case_decisions(for_a, design(kDesignB), {for_a}, {{"nothing_here", true}}, "t");
    ASSERT_FALSE(other.ok());
    EXPECT_EQ(other.error(), std::string("This suggestion is for design ") + kDesignA + ", and the design open is " +
                                 kDesignB + ". Open that design to accept it.");
    auto unsaved = apply_case_decisions(for_a, design(std::nullopt), {for_a}, {{"grain_od", true}}, "t");
    ASSERT_FALSE(unsaved.ok());
    EXPECT_NE(unsaved.error().find("the design open is not saved."), std::string::npos);

    // With no accepting decision the design check is skipped. grain_length would be a wrong_unit,
    // but the judge looks at the design first, so it too goes back as declined by the user.
    auto declined = apply_case_decisions(for_a, design(kDesignB), {for_a}, {}, "t");
    ASSERT_TRUE(declined.ok()) << declined.error();
    EXPECT_TRUE(declined->accepted.empty());
    ASSERT_EQ(declined->declined.size(), 3u);
    EXPECT_EQ(declined->declined[0].code, "declined_by_user");
    EXPECT_EQ(declined->declined[1].code, "declined_by_user");  // the judge's not_this_motor never goes back
}

TEST(ApplyCaseDecisions, AcceptingASupersededSuggestionIsRefused) {
    Suggestion older = three_values();
    Suggestion newer = three_values();
    newer.id = "wnd_s2";
    newer.case_ref.revision = 5;
    // The older suggestion stands in the waiting list as well, and is not replaced by itself
    // because the ids are equal; revision 5 against 4 is what refuses it.
    auto answer = apply_case_decisions(older, design(kDesignA), {older, newer}, {{"grain_od", true}}, "t");
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "A newer suggestion for this case (revision 5) is waiting. Answer that one, and decline this.");
}

TEST(WriteCaseAnswer, MembersInThePagesOrder) {
    Suggestion s = three_values();
    s.values = {value("grain_od", 0.05, "m")};
    auto answer = apply_case_decisions(s, design(kDesignA), {s}, {{"grain_od", false}}, "t");
    ASSERT_TRUE(answer.ok());
    const std::string text = write_case_answer(*answer);
    // Only the start of the text is compared, up to the reply's first member. In a declined entry
    // key comes before code here, the reverse of their order in the reply.
    EXPECT_TRUE(text.starts_with(R"({"case":{"id":"wcc_0123456789abcdef01234567","revision":4,"name":"Tube"},"accepted":[],)"
                                 R"("declined":[{"key":"grain_od","code":"declined_by_user","reason":"Declined in Ketterly."}],)"
                                 R"("reply":{"accepted":[],)"))
        << text;
}

}  // namespace
}  // namespace ketterly
