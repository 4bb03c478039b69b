/*
 * Checks result_revision_note by starting from the published propellant, changing one thing at a
 * time and comparing the whole refusal sentence. Since each sentence belongs to one check, a match
 * also shows which check refused and so holds their order in place.
 */
#include "prediction/result_basis.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "json/parse.hpp"
#include "prediction/published_propellant.hpp"

namespace ketterly {
namespace {

using test_propellants::published;

const std::string kChangedLaw =
    "The burn-rate law of Blue 7 was changed in this design, so this result is not relative to the law Ombrant "
    "published. Go back to Ombrant's copy on the Propellant page, then run this again.";
const std::string kNoLaw =
    "Blue 7 carries no published burn-rate law with a reference pressure, so this result has nothing to be relative "
    "to. Publish the law from Ombrant first.";
const std::string kNoIdentity =
    "Blue 7 has no Ombrant id and revision, so Ombrant could not tell which recipe this result is for. Open the "
    "propellant from Ombrant's library first.";

TEST(ResultBasis, APublishedPropellantGivesItsRevisionAndLaw) {
    const auto basis = result_revision_note(published());
    ASSERT_TRUE(basis.ok()) << basis.error();
    EXPECT_EQ(*basis, (Basis{{"bkp_0123456789abcdef01234567", 4, "Blue 7"}, {5.0, 0.3, 1e6}}));
}

TEST(ResultBasis, AnEditedCopyIsRefusedFirst) {
    // The copy still carries a valid id, a revision and a matching law, so nothing but the
    // edited_from record can cause the refusal. The second record has no revision, and the
    // sentence must then leave out the revision words instead of printing a blank number.
    for (auto [edited, revision_text] :
         {std::pair{R"({"id": "bkp_0123456789abcdef01234567", "revision": 3, "name": "Blue"})", " revision 3"},
          std::pair{R"({"id": "bkp_0123456789abcdef01234567", "name": "Blue"})", ""}}) {
        Propellant p = published();
        p.extra["edited_from"] = *parse_json(edited);
        const auto basis = result_revision_note(p);
        ASSERT_FALSE(basis.ok());
        EXPECT_EQ(basis.error(), "Blue 7 is an edited copy of Blue" + std::string(revision_text) +
                                     ": its numbers were changed in Ketterly, so this result is not for the propellant "
                                     "Ombrant has. Make the change in Ombrant and publish it, or go back to Ombrant's "
                                     "copy on the Propellant page, then run this again.");
    }
}

TEST(ResultBasis, EachCheckRefusesWithItsSentence) {
    struct Case {
        const char* what;
        void (*change)(Propellant&);
        std::string refusal;  // empty: a basis
    };
    // The tolerance is bracketed from both sides: a factor of 1 + 0.9e-6 stays inside the allowed
    // millionth and 1 + 2e-6 falls outside. A reference pressure of 0 appears twice because the
    // answer depends on the tabs: with them the converted coefficient is infinite and the law
    // counts as changed, without them the comparison is skipped and the law counts as unusable.
    const Case cases[] = {
        {"upper-case id", [](Propellant& p) { p.id = "bkp_0123456789ABCDEF01234567"; }, kNoIdentity},
        {"no revision", [](Propellant& p) { p.revision.reset(); }, kNoIdentity},
        {"a within a millionth", [](Propellant& p) { p.tabs[0].a *= 1.0 + 0.9e-6; }, ""},
        {"a off by two millionths", [](Propellant& p) { p.tabs[0].a *= 1.0 + 2e-6; }, kChangedLaw},
        {"n changed", [](Propellant& p) { p.tabs[0].n = 0.31; }, kChangedLaw},
        {"no ranges, law not compared", [](Propellant& p) { p.tabs.clear(); p.burn_rate_laws[0].n = 0.5; }, ""},
        {"reference pressure 0 with ranges", [](Propellant& p) { p.burn_rate_laws[0].p_ref_Pa = 0.0; }, kChangedLaw},
        {"reference pressure 0 without ranges",
         [](Propellant& p) { p.tabs.clear(); p.burn_rate_laws[0].p_ref_Pa = 0.0; }, kNoLaw},
        {"reference pressure not a number",
         [](Propellant& p) { p.tabs.clear(); p.burn_rate_laws[0].p_ref_Pa = std::nan(""); }, kNoLaw},
        {"no law", [](Propellant& p) { p.burn_rate_laws.clear(); }, kNoLaw},
    };
    for (const Case& c : cases) {
        // A fresh propellant for each case, so that one change cannot carry over into the next.
        Propellant p = published();
        c.change(p);
        const auto basis = result_revision_note(p);
        if (c.refusal.empty()) {
            EXPECT_TRUE(basis.ok()) << c.what << ": " << basis.error();
        } else {
            ASSERT_FALSE(basis.ok()) << c.what;
            EXPECT_EQ(basis.error(), c.refusal) << c.what;
        }
    }
}

TEST(ResultBasis, WithoutAnActiveLawTheFirstIsPublished) {
    Propellant p = published();
    p.burn_rate_laws[0].active = false;
    BurnRateLaw other = p.burn_rate_laws[0];
    // The second law is also inactive and disagrees with the tab. Had it been picked, 9 mm/s
    // against the tab's 5 would have given the changed-law refusal rather than a basis.
    other.a_mm_s = 9.0;
    p.burn_rate_laws.push_back(other);
    const auto basis = result_revision_note(p);
    ASSERT_TRUE(basis.ok()) << basis.error();
    EXPECT_EQ(basis->law.a_mm_s, 5.0);
}

}  // namespace
}  // namespace ketterly
