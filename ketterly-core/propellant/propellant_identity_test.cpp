/*
 * Pins how a propellant's published identity is read, compared and given up. The first tests take
 * the building blocks alone: the id form, the edited_from block, the choice of the law in force
 * and the tolerant comparison of numbers. The later ones pass a variant of the published() record
 * through mark_propellant_edited, where id and revision move into edited_from and the law in force
 * is rewritten from the first range once the two disagree. The last two drive propellant_edited,
 * which does the same for a JSON argument and answers with compact text or an error.
 */
#include "propellant/propellant_identity.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/parse.hpp"

namespace ketterly {
namespace {

// An id is the lower-case prefix plus 24 lower-case hexadecimal digits, 28 bytes in total. The
// entry with a leading blank has that length too, so a length check alone would let it through.
TEST(IsPropellantId, ExactFormOnly) {
    const std::string good = "bkp_0123456789abcdef01234567";
    EXPECT_TRUE(is_propellant_id(good));
    const std::string bad[] = {
        "bkp_0123456789Abcdef01234567",   // an upper-case digit
        "bkp_0123456789abcdef0123456",    // 23 digits
        "bkp_0123456789abcdef012345678",  // 25 digits
        "BKP_0123456789abcdef01234567",   // prefix in upper case
        " bkp_0123456789abcdef0123456",   // leading blank, 28 bytes
        "bkp_0123456789abcdeg01234567",   // not hexadecimal
        "",
    };
    for (const auto& t : bad) EXPECT_FALSE(is_propellant_id(t)) << t;
}

// The parse result is dereferenced unchecked, so the text must be valid JSON; the malformed cases
// have a wrong shape, not broken syntax.
Propellant with_edited_from(const char* json) {
    Propellant p;
    p.extra = Json::object();
    p.extra["edited_from"] = *parse_json(json);
    return p;
}

TEST(ReadEditedFrom, ReadsObjectAndArrayFormsAndDropsMalformedOnes) {
    struct Case {
        const char* json;
        std::optional<EditedFrom> expected;
    };
    // A revision must be written as an integer and fit 32 unsigned bits: 4294967295 is the last
    // that does, and 3.0 is refused although its value is whole. One bad member drops the block
    // instead of leaving a partial one. Null counts as absent for the revision but not for the
    // name, and an array may stop after the id but not run past three elements.
    const Case cases[] = {
        {R"({"id":"x"})", EditedFrom{"x", std::nullopt, ""}},
        {R"({"id":"x","revision":null,"name":"N","other":1})", EditedFrom{"x", std::nullopt, "N"}},
        {R"({"id":"x","revision":4294967295})", EditedFrom{"x", 4294967295u, ""}},
        {R"(["x",4,"y"])", EditedFrom{"x", 4u, "y"}},
        {R"(["x"])", EditedFrom{"x", std::nullopt, ""}},
        {R"({"id":"x","revision":-1})", std::nullopt},
        {R"({"id":"x","revision":2.5})", std::nullopt},
        {R"({"id":"x","revision":3.0})", std::nullopt},
        {R"({"id":"x","revision":4294967296})", std::nullopt},
        {R"({"id":"x","name":null})", std::nullopt},
        {R"({"revision":3})", std::nullopt},
        {R"(["x",4,"y",5])", std::nullopt},
        {R"("x")", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(read_edited_from(with_edited_from(c.json)), c.expected) << c.json;
    EXPECT_EQ(read_edited_from(Propellant{}), std::nullopt);
}

BurnRateLaw law(double a_mm_s, double n, double p_ref, bool active) {
    BurnRateLaw l;
    l.label = "Published";
    l.a_mm_s = a_mm_s;
    l.n = n;
    l.p_ref_Pa = p_ref;
    l.active = active;
    return l;
}

TEST(LawInForce, FirstActiveElseFirst) {
    Propellant p;
    EXPECT_EQ(law_in_force(p), nullptr);
    p.burn_rate_laws = {law(1, 0.3, 1e6, false), law(2, 0.3, 1e6, true), law(3, 0.3, 1e6, true)};
    // Of two active laws the earlier wins. The result points into the record's own list, hence the
    // comparison of addresses.
    EXPECT_EQ(law_in_force(p), &p.burn_rate_laws[1]);
    p.burn_rate_laws[1].active = false;
    p.burn_rate_laws[2].active = false;
    EXPECT_EQ(law_in_force(p), &p.burn_rate_laws[0]);
}

TEST(AgreeWithin, RelativeToleranceAndNonFiniteSides) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The allowed difference grows with the values: about 1.75e-6 at 1750, against a difference of
    // 1.75e-7 here and 10 in the next check.
    EXPECT_TRUE(agree_within(1750.0, 1750.0 * (1 + 1e-10), 1e-9));
    EXPECT_FALSE(agree_within(1750.0, 1760.0, 1e-9));
    EXPECT_TRUE(agree_within(0.0, 0.0, 1e-9));
    EXPECT_TRUE(agree_within(0.0, 1e-310, 1e-9));  // below the 1e-300 floor
    EXPECT_TRUE(agree_within(nan, 5.0, 1e-9));     // a difference that is no number agrees
    EXPECT_TRUE(agree_within(inf, inf, 1e-9));
    // The difference and a tolerance scaled by the larger side are both infinite here, so
    // comparing just those two would accept the pair.
    EXPECT_FALSE(agree_within(inf, 5.0, 1e-6));    // an infinite coefficient matches nothing
}

// A propellant published as bkp_… revision 7 whose first range gives
// 5 mm/s at 1 MPa with n 0.35: a = 5e-3 / 1e6^0.35.
Propellant published() {
    Propellant p;
    p.name = "Blue Thunder";
    p.density = 1750;
    // a is in m/s with the pressure in Pa: 3.9716e-5 * 1e6^0.35 = 3.9716e-5 * 125.89 = 5e-3 m/s,
    // which is the 5 mm/s of the law below. Range and law therefore agree until a test changes one
    // of them.
    p.tabs = {{3.971641173621409e-5, 0.35, 0.0, 1e9}};
    p.gamma = 1.2;
    p.molar_mass = 25;
    p.chamber_t = 2800;
    p.id = "bkp_0123456789abcdef01234567";
    p.revision = 7;
    p.burn_rate_laws = {law(5, 0.35, 1e6, true)};
    p.burn_rate_laws[0].provenance = ProvenanceKind::fitted;
    p.burn_rate_laws[0].tests = {"T1", "T2"};
    p.burn_rate_laws[0].r2 = 0.98;
    p.burn_rate_laws[0].T_conditioning_K = 293.0;
    p.burn_rate_laws[0].extra = Json::object({{"fit_window", "steady"}});
    return p;
}

TEST(MarkPropellantEdited, MovesIdentityIntoEditedFrom) {
    const Propellant edited = mark_propellant_edited(published());
    EXPECT_FALSE(edited.id);
    EXPECT_FALSE(edited.revision);
    EXPECT_EQ(edited.extra.at("edited_from"),
              *parse_json(R"({"id":"bkp_0123456789abcdef01234567","name":"Blue Thunder","revision":7})"));
    EXPECT_EQ(read_edited_from(edited), (EditedFrom{"bkp_0123456789abcdef01234567", 7u, "Blue Thunder"}));
    // The law still gives the first range: left as published.
    EXPECT_EQ(edited.burn_rate_laws, published().burn_rate_laws);
    EXPECT_EQ(edited.name, "Blue Thunder");
}

TEST(MarkPropellantEdited, WithoutIdKeepsEditedFromAndDropsRevision) {
    Propellant p = published();
    // With no id there is nothing new to point to: an older edited_from stays as it is, and none
    // is made up where the record had none.
    p.id.reset();
    p.extra["edited_from"] = Json::object({{"id", "bkp_old"}});
    const Propellant edited = mark_propellant_edited(p);
    EXPECT_FALSE(edited.revision);
    EXPECT_EQ(edited.extra.at("edited_from"), Json::object({{"id", "bkp_old"}}));

    Propellant bare = published();
    bare.id.reset();
    EXPECT_FALSE(mark_propellant_edited(bare).extra.contains("edited_from"));
}

TEST(MarkPropellantEdited, RecordWithIdButNoRevisionWritesNullRevision) {
    Propellant p = published();
    p.revision.reset();
    // The key is written even without a value; read_edited_from takes that null as an absent
    // revision.
    EXPECT_EQ(mark_propellant_edited(p).extra.at("edited_from").at("revision"), Json(nullptr));
}

TEST(MarkPropellantEdited, RewritesTheLawInForceWhenTheFirstRangeChanged) {
    Propellant p = published();
    // The inactive law put in front shows that the rewrite follows the law in force and not the
    // position: index 1 is the one to change.
    p.burn_rate_laws.insert(p.burn_rate_laws.begin(), law(9, 0.5, 2e6, false));
    p.tabs[0] = {6e-5, 0.4, 2e6, 8e6};
    const Propellant edited = mark_propellant_edited(p);
    EXPECT_EQ(edited.burn_rate_laws[0], p.burn_rate_laws[0]);  // not in force: untouched
    const BurnRateLaw& l = edited.burn_rate_laws[1];
    EXPECT_EQ(l.p_ref_Pa, 1e6);
    EXPECT_EQ(l.n, 0.4);
    // 6e-5 * 1000 * 1e6^0.4 = 0.06 * 251.19, about 15.07 mm/s.
    EXPECT_NEAR(l.a_mm_s, 6e-5 * 1000 * std::pow(1e6, 0.4), 1e-12);  // the range's rate at 1 MPa
    EXPECT_TRUE(law_matches_tab(l, edited.tabs[0]));
    EXPECT_EQ(l.valid_Pa, (std::array<double, 2>{2e6, 8e6}));
    // r2 and the test ids described the fit behind the old numbers, so they go, and fitted becomes
    // estimated. The conditioning temperature and the unknown members are carried over.
    EXPECT_FALSE(l.r2);
    EXPECT_TRUE(l.tests.empty());
    EXPECT_EQ(l.provenance, ProvenanceKind::estimated);
    EXPECT_EQ(l.source, (Source{"user", "a and n entered in Ketterly", ""}));
    EXPECT_EQ(l.label, "Published (edited in Ketterly)");
    EXPECT_EQ(l.T_conditioning_K, 293.0);
    EXPECT_TRUE(l.active);
    EXPECT_EQ(l.extra, Json::object({{"fit_window", "steady"}}));

    // Edited again: the label is not extended twice.
    Propellant again = edited;
    // The exponent has to change again: a law that still matches the first range is left alone,
    // and the label check would then pass without a second rewrite.
    again.tabs[0].n = 0.41;
    EXPECT_EQ(mark_propellant_edited(again).burn_rate_laws[1].label, "Published (edited in Ketterly)");
}

TEST(MarkPropellantEdited, ReferencePressureAndValidityOfTheRewrittenLaw) {
    struct Case {
        const char* what;
        double p_ref, min_p, max_p;
        double expected_p_ref;
        std::optional<std::array<double, 2>> expected_valid;
    };
    // A reference pressure of zero gives way to 1e6 Pa, while 3e6 is kept. The range becomes the
    // validity if its ends rise and neither is an open limit; a lower end of 0 or an upper end of
    // 1e9 Pa yields none.
    const Case cases[] = {
        {"zero reference pressure", 0.0, 1e6, 5e6, 1e6, std::array<double, 2>{1e6, 5e6}},
        {"kept reference pressure", 3e6, 1e6, 5e6, 3e6, std::array<double, 2>{1e6, 5e6}},
        {"range from zero", 1e6, 0.0, 5e6, 1e6, std::nullopt},
        {"range up to 1 GPa", 1e6, 1e6, 1e9, 1e6, std::nullopt},
        {"inverted range", 1e6, 5e6, 1e6, 1e6, std::nullopt},
    };
    for (const auto& c : cases) {
        Propellant p = published();
        p.burn_rate_laws[0].p_ref_Pa = c.p_ref;
        // Starts from a value that no case expects, so a validity left over from the old law fails
        // the check, also where the expected result is empty.
        p.burn_rate_laws[0].valid_Pa = std::array<double, 2>{1.0, 2.0};
        p.tabs[0] = {5e-5, 0.3, c.min_p, c.max_p};
        const Propellant edited = mark_propellant_edited(p);
        const BurnRateLaw& l = edited.burn_rate_laws[0];
        EXPECT_EQ(l.p_ref_Pa, c.expected_p_ref) << c.what;
        EXPECT_EQ(l.valid_Pa, c.expected_valid) << c.what;
    }
}

TEST(MarkPropellantEdited, NoLawsOrNoRangesChangeNothingButIdentity) {
    Propellant p = published();
    // With no range there is no a and n to hold against the law in force, so the laws come back as
    // they were.
    p.tabs.clear();
    EXPECT_EQ(mark_propellant_edited(p).burn_rate_laws, p.burn_rate_laws);
}

TEST(PropellantEditedCommand, AnswersTheEditedRecordAsCompactText) {
    const auto args = parse_json(R"({"propellant":{"name":"X","density":900,"tabs":[[5e-5,0.3]],"gamma":1.2,
        "molar_mass":25,"chamber_t":800,"id":"bkp_0123456789abcdef01234567","revision":7,"zeta":[1]}})");
    auto answer = propellant_edited(*args);
    ASSERT_TRUE(answer.ok()) << answer.error();
    // The short tab comes back with its default pressures filled in, and edited_from stands before
    // zeta because kept members are written in byte order.
    EXPECT_EQ(*answer,
              R"({"name":"X","density":900.0,"tabs":[{"a":0.00005,"n":0.3,"min_pressure":0.0,"max_pressure":1000000000.0}],)"
              R"("gamma":1.2,"molar_mass":25.0,"chamber_t":800.0,"cstar":null,"cstar_efficiency":1.0,"tests":[],)"
              R"("notes":"","source":"",)"
              R"("edited_from":{"id":"bkp_0123456789abcdef01234567","name":"X","revision":7},"zeta":[1]})");
}

TEST(PropellantEditedCommand, MissingOrUnreadableArgumentIsTheAnswer) {
    auto missing = propellant_edited(*parse_json("{}"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(),
              "invalid args `propellant` for command `propellant_edited`: command propellant_edited missing required "
              "key propellant");
    auto bad = propellant_edited(*parse_json(R"({"propellant":{"name":"X"}})"));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "invalid args `propellant` for command `propellant_edited`: missing field `density`");
}

}  // namespace
}  // namespace ketterly
