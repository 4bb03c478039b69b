// The link state of a design's propellant against listings made in memory.
#include "propellant_library/propellant_link.hpp"

#include <gtest/gtest.h>

#include "json/write.hpp"
#include "library/templates.hpp"

namespace ketterly {
namespace {

// The propellant under test. It must differ from kShippedPropellantId, or the "missing" rows would
// get the message for the shipped propellant.
constexpr const char* kId = "bkp_0123456789abcdef01234567";
// Marks entries and files that must not be matched, even when their name or file name fits.
constexpr const char* kOtherId = "bkp_fedcba9876543210fedcba98";

// Starts from the template's values and replaces id, revision and name. Two calls with the same
// arguments are therefore equal, and a difference found later comes from what the test itself
// changed. Passing nullopt clears the template's revision.
Propellant published(std::optional<std::uint32_t> revision, std::string name = "Red") {
    Propellant p = wimpy_red();
    p.id = kId;
    p.revision = revision;
    p.name = std::move(name);
    return p;
}

// Has neither an id nor a revision of its own, so the library entry can be found through
// edited_from alone. The mark's name, "Red Original", differs from the design's "Red", which lets
// the messages show that the mark's name is the one used.
Propellant edited_copy(std::optional<std::uint32_t> from_revision) {
    Propellant p = published(std::nullopt);
    p.id.reset();
    p.extra["edited_from"] = {{"id", kId}, {"name", "Red Original"}};
    // Without a revision the key is left out altogether, and the message then names the source
    // without one.
    if (from_revision) p.extra["edited_from"]["revision"] = *from_revision;
    return p;
}

// The check reads just the propellant of an entry; file, generator and ombrant are filled in for
// completeness and do not affect the state.
LibraryEntry entry(Propellant p, std::string file) {
    LibraryEntry e;
    e.propellant = std::move(p);
    e.file = std::move(file);
    e.generator = "Ombrant 2.0";
    e.ombrant = true;
    return e;
}

// Members not named here keep their defaults. The rows that expect "missing" rely on not_listed
// being 0, since a count above that turns the answer into "unreadable".
LibraryListing listing_of(std::vector<LibraryEntry> entries, std::vector<UnreadableLibraryFile> unreadable = {}) {
    return LibraryListing{"/lib", std::move(entries), std::move(unreadable)};
}

// Each row pairs a design and a listing with the full text expected, so a change of wording in
// check_propellant_link has to be repeated here.
TEST(PropellantLink, StatesAndMessages) {
    // Same id and revision as the library's copy but another density, which is a change that
    // matters and so gives "differs".
    Propellant denser = published(3);
    denser.density += 50;
    // Two spaces count as a blank name: messages say "This propellant", while the file name looked
    // for is "Propellant.bkprop".
    Propellant blank_named = published(3, "  ");
    // Keeps the template's own id and revision. The rows below rely on that id being
    // kShippedPropellantId and on the revision being 8.
    Propellant shipped = wimpy_red();
    Propellant local = published(std::nullopt);
    local.id.reset();
    // The shared ends of two messages. They start right after the propellant's name, so a row can
    // put its own name, and a revision where there is one, in front.
    const std::string changed_here =
        ": its numbers were changed here after it came from Ombrant. It is no longer that revision, so a calibration "
        "or validation made with it cannot be sent to Ombrant.";
    const std::string not_here =
        " is not in Ombrant's library on this computer under this id: it was never published here, or it was "
        "replaced there by a new propellant. This design keeps its own copy, unchanged.";

    // The field what describes the row and is printed with a failed check, as the loop gives no
    // other hint of which row failed.
    const struct {
        std::string what;
        Propellant design;
        LibraryListing listing;
        std::string state;
        std::string message;
        std::optional<std::string> action;
        bool quiet;
    } cases[] = {
        {"no id and no edit mark, even beside a library copy of the same name", local,
         listing_of({entry(published(3), "Red.bkprop")}), "local", "", std::nullopt, true},
        {"edited copy with its library entry", edited_copy(3), listing_of({entry(published(5), "Red.bkprop")}),
         "edited", "This design uses an edited copy of Red Original revision 3" + changed_here,
         "Use Ombrant's revision 5", false},
        {"edited mark beside an id of its own", [] { Propellant p = edited_copy(3); p.id = kId; return p; }(),
         listing_of({entry(published(3), "Red.bkprop")}), "edited",
         "This design uses an edited copy of Red Original revision 3" + changed_here, "Use Ombrant's revision 3",
         false},
        {"edited copy whose entry is gone", edited_copy(std::nullopt), listing_of({}), "edited",
         "This design uses an edited copy of Red Original" + changed_here, std::nullopt, false},
        {"revisions 3 and 5 in the library: 5 is compared", published(4),
         listing_of({entry(published(5), "b.bkprop"), entry(published(3), "a.bkprop")}), "newer",
         "Ombrant has revision 5 of Red. This design was made with revision 4.", "Update to revision 5", false},
        {"design without revision against library revision 2", published(std::nullopt),
         listing_of({entry(published(2), "Red.bkprop")}), "newer",
         "Ombrant has revision 2 of Red. This design was made with revision (none).", "Update to revision 2", false},
        {"design at 4 against library revision 2", published(4), listing_of({entry(published(2), "Red.bkprop")}),
         "older",
         "The library holds revision 2 of Red, which is older than revision 4 this design was made with. The library "
         "file was put back to an earlier copy (another computer, or a restored backup). This design keeps its own, "
         "newer copy. Publish Red again from Ombrant to bring the library up to date.",
         std::nullopt, false},
        {"no revision on either side, same values", published(std::nullopt),
         listing_of({entry(published(std::nullopt), "Red.bkprop")}), "current", "", std::nullopt, true},
        {"equal revisions, only the name differs", published(3, "Red renamed"),
         listing_of({entry(published(3), "Red.bkprop")}), "current", "", std::nullopt, true},
        {"equal revisions, density changed here", denser, listing_of({entry(published(3), "Red.bkprop")}), "differs",
         "This design's copy of Red is not what Ombrant published as revision 3: it was changed in Ketterly. Results "
         "from it cannot be sent to Ombrant until it matches.",
         "Use Ombrant's revision 3", false},
        {"blank name differs", [&] { Propellant p = blank_named; p.density += 50; return p; }(),
         listing_of({entry(published(3), "Red.bkprop")}), "differs",
         "This design's copy of This propellant is not what Ombrant published as revision 3: it was changed in "
         "Ketterly. Results from it cannot be sent to Ombrant until it matches.",
         "Use Ombrant's revision 3", false},
        {"another id only", published(3), listing_of({entry([] { Propellant p = published(3); p.id = kOtherId; return p; }(), "Red.bkprop")}),
         "missing", "Red" + not_here, std::nullopt, true},
        {"blank name missing", blank_named, listing_of({}), "missing", "This propellant" + not_here, std::nullopt, true},
        {"the shipped propellant without library entry", shipped, listing_of({}), "missing",
         "Wimpy Red came with Ketterly. To change it, open it in Ombrant (it ships there too) and publish it; this "
         "design then offers the new revision.",
         std::nullopt, true},
        {"the shipped propellant with a library entry", shipped,
         listing_of({entry([] { Propellant p = wimpy_red(); p.revision = 9; return p; }(), "Wimpy Red.bkprop")}),
         "newer", "Ombrant has revision 9 of Wimpy Red. This design was made with revision 8.", "Update to revision 9",
         false},
        {"unreadable by header id", published(3),
         listing_of({}, {{"zz.bkprop", "This propellant file does not state its version.", kId, "Other"}}),
         "unreadable",
         "Red is in Ombrant's library as zz.bkprop, but Ketterly could not read that file: This propellant file does "
         "not state its version. This design keeps its own copy, unchanged.",
         std::nullopt, false},
        {"unreadable by header name, the id match first", published(3),
         listing_of({}, {{"a.bkprop", "Bad A.", std::nullopt, "Red"}, {"b.bkprop", "Bad B.", kId, std::nullopt}}),
         "unreadable",
         "Red is in Ombrant's library as b.bkprop, but Ketterly could not read that file: Bad B. This design keeps its "
         "own copy, unchanged.",
         std::nullopt, false},
        {"unreadable by file name", blank_named,
         listing_of({}, {{"Propellant.bkprop", "Bad.", std::nullopt, std::nullopt}}), "unreadable",
         "This propellant is in Ombrant's library as Propellant.bkprop, but Ketterly could not read that file: Bad. "
         "This design keeps its own copy, unchanged.",
         std::nullopt, false},
        {"an unreadable file of another id never matches", published(3),
         listing_of({}, {{"Red.bkprop", "Bad.", kOtherId, "Red"}}), "missing", "Red" + not_here, std::nullopt, true},
    };
    for (const auto& c : cases) {
        const PropellantLink link = check_propellant_link(c.design, c.listing);
        EXPECT_EQ(link.state, c.state) << c.what;
        EXPECT_EQ(link.message, c.message) << c.what;
        EXPECT_EQ(link.action, c.action) << c.what;
        // The library's copy and the label of the offer come together or not at all, so the
        // expected action also tells whether a copy must be there.
        EXPECT_EQ(link.library.has_value(), c.action.has_value()) << c.what;
        EXPECT_EQ(link.quiet, c.quiet) << c.what;
    }
}

TEST(PropellantLink, ChangeLinesAndTheEntryCompared) {
    // Same id at the same revision twice: the one later in the listing's order is compared.
    Propellant earlier = published(3);
    Propellant later = published(3);
    later.density += 50;
    // The earlier entry equals the design, so picking it would give "current". Getting "differs"
    // shows that the second entry was compared.
    const PropellantLink differs =
        check_propellant_link(published(3), listing_of({entry(earlier, "a.bkprop"), entry(later, "b.bkprop")}));
    EXPECT_EQ(differs.state, "differs");
    ASSERT_EQ(differs.changes.size(), 1u);  // the density line alone
    // Leaves out the first letter so that the label may be written with a capital or without.
    EXPECT_NE(differs.changes[0].find("ensity"), std::string::npos) << differs.changes[0];
    // Compares an optional with a value: an empty library fails the check instead of being
    // dereferenced.
    EXPECT_EQ(differs.library, later);

    // A newer revision that changed nothing still says why it is offered.
    const PropellantLink newer = check_propellant_link(published(2), listing_of({entry(published(3), "a.bkprop")}));
    // The two copies differ in revision alone. The diff gives no line for that, and the fixed
    // sentence fills the empty list.
    EXPECT_EQ(newer.changes, std::vector<std::string>{"Nothing Ketterly reads changed: only the revision number."});

    // Newer and edited carry every line, marked or not: a new name too.
    const PropellantLink renamed =
        check_propellant_link(published(2), listing_of({entry(published(3, "Red Two"), "a.bkprop")}));
    // The name is the one difference besides the revision. At equal revisions the same difference
    // would be dropped and the state would be "current".
    ASSERT_EQ(renamed.changes.size(), 1u);
    EXPECT_NE(renamed.changes[0].find("Red Two"), std::string::npos) << renamed.changes[0];
    // The edited copy has the values of published(3) but no id or revision, plus the edit mark.
    // Its lines still equal those of the "differs" case, so none of these three adds a line of its
    // own.
    const PropellantLink edited = check_propellant_link(edited_copy(3), listing_of({entry(later, "a.bkprop")}));
    EXPECT_EQ(edited.changes, differs.changes);
    EXPECT_EQ(edited.library, later);
}

// Checks both ends: a "local" link, where nothing is offered, and a "newer" one, where library and
// action are filled.
TEST(PropellantLink, JsonWritesNullForWhatIsAbsent) {
    Propellant local = published(std::nullopt);
    local.id.reset();
    // Comparing the whole compact text pins the key order as well as the nulls and the empty list.
    EXPECT_EQ(to_compact(write_propellant_link(check_propellant_link(local, listing_of({})))),
              R"({"state":"local","message":"","changes":[],"library":null,"action":null,"quiet":true})");
    const OrderedJson newer =
        write_propellant_link(check_propellant_link(published(2), listing_of({entry(published(3), "a.bkprop")})));
    // The keys are gathered by iterating, because looking them up by name would not show their
    // order.
    std::vector<std::string> keys;
    for (auto it = newer.begin(); it != newer.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"state", "message", "changes", "library", "action", "quiet"}));
    // The library's copy is written as a whole propellant object, so its revision is found inside
    // it.
    EXPECT_EQ(newer["library"]["revision"], 3);
    EXPECT_EQ(newer["action"], "Update to revision 3");
}

}  // namespace
}  // namespace ketterly
