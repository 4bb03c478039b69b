// The basis of a result against the design's propellant and the library's copy.
#include "fitting/result_basis_fill.hpp"

#include <gtest/gtest.h>

#include "library/templates.hpp"

namespace ketterly {
namespace {

// Each call builds a fresh propellant with the same id and revision, so a test can alter the
// design's copy while the library's stays as published.
Propellant published() {
    Propellant p = wimpy_red();
    p.id = "bkp_0123456789abcdef01234567";
    p.revision = 3;
    p.name = "Red";
    return p;
}

// A listing with this propellant as its single entry, marked as coming from Ombrant.
LibraryListing holding(Propellant p) {
    LibraryEntry e;
    e.propellant = std::move(p);
    e.file = "Red.bkprop";
    e.generator = "Ombrant 2.0";
    e.ombrant = true;
    return LibraryListing{"/lib", {e}, {}};
}

TEST(ResultBasis, WithdrawnWhenTheLibraryCopyOfTheRevisionDiffers) {
    std::optional<Basis> basis;
    std::optional<std::string> missing;
    fill_result_basis(published(), holding(published()), basis, missing);
    ASSERT_TRUE(basis) << missing.value_or("");
    EXPECT_FALSE(missing);
    EXPECT_EQ(basis->propellant.revision, 3u);

    Propellant changed_here = published();
    // Only the density moves; the revision stays 3, so the two copies claim the same revision with
    // different numbers.
    changed_here.density += 50;
    // The optionals still hold the first call's basis, so this also shows that an old basis is
    // cleared.
    fill_result_basis(changed_here, holding(published()), basis, missing);
    EXPECT_FALSE(basis);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->starts_with("This design's copy of Red is not what Ombrant published as revision 3")) << *missing;
    EXPECT_NE(missing->find(" It differs in: "), std::string::npos);
    EXPECT_TRUE(missing->ends_with(" on the Propellant page, then run this again.")) << *missing;

    // A propellant that never came from Ombrant has no basis, whatever the library holds.
    Propellant local = published();
    // Without an id the reason must come even though the library still holds a matching entry.
    local.id.reset();
    fill_result_basis(local, holding(published()), basis, missing);
    EXPECT_FALSE(basis);
    EXPECT_TRUE(missing);
}

}  // namespace
}  // namespace ketterly
