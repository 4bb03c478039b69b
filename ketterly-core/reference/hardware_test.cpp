/*
 * Pins down the texts and decisions of the hardware profile: what the reader refuses, which
 * blockers appear and in what order, how the document is laid out, and when a stored profile gives
 * way to the placeholder. Most tests start from one valid profile and spoil a single thing in it,
 * so the outcome can be put down to that change. Refusals are compared word for word, because the
 * sentences themselves reach the user.
 */
#include "reference/hardware.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "json/write.hpp"

namespace ketterly {
namespace {

// Spelled out in full rather than built from placeholder_hardware, so a change to either the
// numbers or the wording shows up as a failure.
const std::string kPlaceholderText =
    "The hardware profile is still Ketterly's placeholder: 50 mm grain OD, 0.6 m max grain length, 10 MPa case rating, safety factor "
    "1.5. Enter your own case, mandrels and drills before sending a test plan to Tamsel.";

// A profile with no blockers whose numbers differ from the placeholder's: a grain diameter of
// 0.038 against 0.05 tells which of the two a reader returned. It leaves out the placeholder
// member, which then reads as false.
Json user_profile() {
    return Json{{"grain_od_m", 0.038},     {"max_grain_len_m", 0.3},    {"case_rating_pa", 8e6},
                {"safety_factor", 2},      {"segment_gap_m", 0.002},    {"drill_increment_m", 0.0005},
                {"mandrels_m", {0.01, 0.0125}}, {"transducer_ranges_pa", {1.0e7}}};
}

TEST(Hardware, ReadingRules) {
    // Gives only the six required members. The zero gap and zero drill increment are accepted,
    // because reading checks kinds and presence, not ranges.
    auto minimal = read_hardware(Json{{"grain_od_m", 1}, {"max_grain_len_m", 1}, {"case_rating_pa", 10000000},
                                      {"safety_factor", 2}, {"segment_gap_m", 0}, {"drill_increment_m", 0}});
    ASSERT_TRUE(minimal) << minimal.error();
    EXPECT_EQ(minimal->case_rating_pa, 1e7);  // integers are numbers too
    EXPECT_TRUE(minimal->mandrels_m.empty());
    EXPECT_TRUE(minimal->transducer_ranges_pa.empty());
    EXPECT_FALSE(minimal->placeholder);

    struct Case {
        Json value;
        std::string refusal;
    };
    // Two required members are gone, yet the expected refusal names only grain_od_m, the first of
    // them in declaration order.
    Json without_two = user_profile();
    without_two.erase("grain_od_m");
    without_two.erase("safety_factor");
    Json null_rating = user_profile();
    null_rating["case_rating_pa"] = nullptr;
    // A defaulted member may be absent but not null: leaving it out gives false, while writing
    // null is a kind error.
    Json null_placeholder = user_profile();
    null_placeholder["placeholder"] = nullptr;
    const Case refused[] = {
        {without_two, "missing field `grain_od_m`"},
        {null_rating, "invalid type: null, expected f64"},
        {null_placeholder, "invalid type: null, expected a boolean"},
        {Json(), "invalid type: null, expected struct Hardware"},
        {Json::array({0.05, 0.6}), "invalid length 2, expected struct Hardware with 9 elements"},
    };
    for (const auto& c : refused) {
        auto r = read_hardware(c.value);
        ASSERT_FALSE(r) << c.value;
        EXPECT_EQ(r.error(), c.refusal) << c.value;
    }
    // Six values are enough because the three members after them have defaults. The two-element
    // array above stops short of a required one and is refused, with the full count of nine in its
    // message.
    auto array_form = read_hardware(Json::array({0.05, 0.6, 1e7, 1.5, 0.003, 0.0001}));
    ASSERT_TRUE(array_form);
    EXPECT_EQ(array_form->safety_factor, 1.5);
}

TEST(Hardware, BlockersInTheirOrder) {
    EXPECT_EQ(hardware_blockers(placeholder_hardware()), std::vector<std::string>{kPlaceholderText});
    // In inches and psi the placeholder's own numbers, whatever the profile holds.
    Hardware changed = placeholder_hardware();
    // The changed diameter would read as 3.94 in. The expected text still says 1.97 in, which
    // shows the sentence does not quote the profile it was given.
    changed.grain_od_m = 0.1;
    EXPECT_EQ(hardware_blockers(changed, UnitSystem::imperial),
              std::vector<std::string>{"The hardware profile is still Ketterly's placeholder: 1.97 in grain OD, 23.62 in "
                                       "max grain length, 1450 psi case rating, safety factor 1.5. Enter your own case, "
                                       "mandrels and drills before sending a test plan to Tamsel."});
    Hardware h = *read_hardware(user_profile());
    EXPECT_TRUE(hardware_blockers(h).empty());
    // Only the diameter is spoiled, but the sentence covers diameter and length together, so one
    // blocker results. The factor of 0.5 adds the second, and the comparison fixes their order.
    h.grain_od_m = 0;
    h.safety_factor = 0.5;
    EXPECT_EQ(hardware_blockers(h),
              (std::vector<std::string>{"The hardware profile needs a grain outside diameter and a maximum length above "
                                        "zero.",
                                        "The safety factor must be at least 1."}));
    // Each NaN must bring its own blocker, hence two; a check written as a plain less-than would
    // let them through.
    Hardware nan = *read_hardware(user_profile());
    nan.case_rating_pa = std::nan("");
    nan.safety_factor = std::nan("");
    EXPECT_EQ(hardware_blockers(nan).size(), 2u);
}

TEST(Hardware, WrittenInOrderAndStoredAlphabetically) {
    EXPECT_EQ(to_compact(write_hardware(placeholder_hardware())),
              R"({"grain_od_m":0.05,"max_grain_len_m":0.6,"case_rating_pa":10000000.0,"safety_factor":1.5,)"
              R"("segment_gap_m":0.003,"drill_increment_m":0.0001,"mandrels_m":[],"transducer_ranges_pa":[],)"
              R"("placeholder":true})");
    Hardware h = *read_hardware(user_profile());
    // JSON has no NaN, so null is written in its place. Such a record does not read back, since
    // null is refused where a number is required.
    h.segment_gap_m = std::nan("");
    EXPECT_NE(to_compact(write_hardware(h)).find(R"("segment_gap_m":null)"), std::string::npos);

    const std::string text = hardware_document_text(*read_hardware(user_profile()));
    // Searching backwards from position 0 can match only at the start, so this is a test of the
    // prefix. The members inside the profile are sorted too: case_rating_pa comes before
    // drill_increment_m, although the struct declares grain_od_m first.
    EXPECT_EQ(text.rfind("{\n  \"format\": \"brennock.ketterly.reference-hardware\",\n  \"hardware\": {\n"
                         "    \"case_rating_pa\": 8000000.0,\n    \"drill_increment_m\": 0.0005,\n",
                         0),
              0u)
        << text;
    EXPECT_TRUE(text.ends_with("  \"version\": 1\n}\n")) << text;
}

TEST(Hardware, OnlyAUsableStoredProfileIsUsed) {
    const std::string stored = hardware_document_text(*read_hardware(user_profile()));
    EXPECT_EQ(usable_hardware_from_document(stored).grain_od_m, 0.038);

    std::string version_two = stored, version_float = stored, other_format = stored;
    // The 12 is the length of the text being replaced, including the space the indented form puts
    // after the colon. With other spacing the search would find nothing and replace would throw.
    version_two.replace(version_two.find("\"version\": 1"), 12, "\"version\": 2");
    version_float.replace(version_float.find("\"version\": 1"), 12, "\"version\": 1.0");
    // Only the case of the last letter changes, so this shows that the format name is compared
    // exactly.
    other_format.replace(other_format.find("reference-hardware"), 18, "reference-hardwarE");
    Hardware unusable = *read_hardware(user_profile());
    unusable.case_rating_pa = 0;
    Hardware marked = *read_hardware(user_profile());
    marked.placeholder = true;
    for (const std::string& bytes : {version_two, version_float, other_format, std::string("{"), std::string(),
                                     hardware_document_text(unusable), hardware_document_text(marked)}) {
        const Hardware h = usable_hardware_from_document(bytes);
        EXPECT_TRUE(h.placeholder) << bytes;
        // The mark alone would not be enough: the marked document carries it with a diameter of
        // 0.038. Finding 0.05 shows that the whole placeholder was returned.
        EXPECT_EQ(h.grain_od_m, 0.05) << bytes;
    }
}

// Why a stored profile is not used, in the order the faults are looked for;
// the fallback sentence quotes it.
TEST(Hardware, WhyAStoredProfileIsNotUsed) {
    // Left open after a comma, so each case adds its own members and the closing brace.
    const std::string head = R"({"format":"brennock.ketterly.reference-hardware",)";
    const std::string profile = to_compact(to_ordered(user_profile()));
    Hardware unusable = *read_hardware(user_profile());
    unusable.case_rating_pa = 0;
    Hardware marked = *read_hardware(user_profile());
    marked.placeholder = true;
    const std::string no_version = "it states no version this Ketterly reads";
    struct Case { std::string bytes; std::string why; };
    // Several cases hold two faults at once, to show which is reported. A wrong format with
    // version 9 is called another kind, not newer; version 2 with a profile of 5 is called newer,
    // not unreadable. The byte order mark is skipped and takes no column: the lone brace after it
    // still ends at column 1.
    const Case cases[] = {
        {"", "it ends before its JSON does (line 1, column 0)"},
        {"\xEF\xBB\xBF{", "it ends before its JSON does (line 1, column 1)"},
        {"[]", "it is not a Ketterly hardware profile"},
        {R"({"format":"brennock.ketterly.reference-hardwarE","version":9})", "it is not a Ketterly hardware profile"},
        {head + R"("version":2,"generator":"Ketterly 9","hardware":5})",
         "it was written by a newer Ketterly (hardware profile version 2); update Ketterly to use it"},
        {head + R"("hardware":5})", no_version},
        {head + R"("version":0,"hardware":5})", no_version},
        {head + R"("version":1.0,"hardware":5})", no_version},
        {head + R"("version":"1","hardware":5})", no_version},
        {head + R"("version":1})", "its profile could not be read (invalid type: null, expected struct Hardware)"},
        {head + R"("version":1,"hardware":null})",
         "its profile could not be read (invalid type: null, expected struct Hardware)"},
        {head + R"("version":1,"hardware":[0.05]})",
         "its profile could not be read (invalid length 1, expected struct Hardware with 9 elements)"},
        {head + R"("version":1,"hardware":{"grain_od_m":"x"}})",
         "its profile could not be read (invalid type: string \"x\", expected f64)"},
        {hardware_document_text(marked), "it is marked as the placeholder"},
        {hardware_document_text(unusable),
         "it does not describe usable hardware: The hardware profile needs a case pressure rating, or the hardware "
         "check cannot run."},
    };
    for (const Case& c : cases) {
        const StoredHardware stored = hardware_from_document(c.bytes);
        EXPECT_EQ(stored.unused_because.value_or("(used)"), c.why) << c.bytes;
        EXPECT_TRUE(stored.hardware.placeholder) << c.bytes;
    }
    // The unknown member is passed over, and the profile is used even though it follows the
    // version.
    const StoredHardware used = hardware_from_document(head + R"("version":1,"later":[],"hardware":)" + profile + "}");
    EXPECT_EQ(used.unused_because, std::nullopt);
    EXPECT_EQ(used.hardware.grain_od_m, 0.038);
}

// Only a whole version above 1 of this kind of document is newer.
TEST(Hardware, NewerStoredProfileVersion) {
    // Stops right after the colon, so each case supplies the version value itself and closes the
    // object.
    const std::string head = R"({"format":"brennock.ketterly.reference-hardware","version":)";
    struct Case { std::string bytes; std::optional<uint64_t> newer; };
    // The largest 64-bit number must come through whole, without rounding. A fraction, a negative
    // number, a quoted number and an object that is never closed give none, even where the digits
    // say 2.
    const Case cases[] = {
        {head + "2}", 2u},
        {"\xEF\xBB\xBF" + head + R"(18446744073709551615,"hardware":null})", UINT64_MAX},
        {head + "1}", std::nullopt},
        {head + "0}", std::nullopt},
        {head + "2.0}", std::nullopt},
        {head + "-2}", std::nullopt},
        {head + "\"2\"}", std::nullopt},
        {R"({"format":"brennock.other","version":2})", std::nullopt},
        {head + "2", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(newer_hardware_document_version(c.bytes), c.newer) << c.bytes;
}

}  // namespace
}  // namespace ketterly
