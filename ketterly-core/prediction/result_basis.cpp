/*
 * Decides whether the propellant in the design still stands for a published revision, and if so
 * returns its identity together with the law in force. The checks run in a fixed order and the
 * first to fail supplies the sentence, so a propellant with several troubles reports just one of
 * them.
 */
#include "prediction/result_basis.hpp"

#include <algorithm>
#include <cmath>

#include "propellant/propellant_identity.hpp"

namespace ketterly {

namespace {

// Within a millionth of the larger. A value that is not a number never
// matches, and nor does an infinite one (a law at a reference pressure of 0).
bool matches(double x, double y) {
    const double difference = std::abs(x - y);
    if (!std::isfinite(difference)) return false;
    // Relative to the larger magnitude: 0.3 against 0.31 differs by 0.01 where 3.1e-7 is allowed,
    // so they do not match.
    return difference <= 1e-6 * std::max({std::abs(x), std::abs(y), 1e-300});
}

}  // namespace

Result<Basis> result_revision_note(const Propellant& propellant) {
    const std::string& name = propellant.name;
    if (const auto edited = read_edited_from(propellant)) {
        const std::string revision = edited->revision ? " revision " + std::to_string(*edited->revision) : "";
        return fail(name + " is an edited copy of " + edited->name + revision +
                    ": its numbers were changed in Ketterly, so this result is not for the propellant Ombrant has. "
                    "Make the change in Ombrant and publish it, or go back to Ombrant's copy on the Propellant "
                    "page, then run this again.");
    }
    if (!propellant.id || !is_propellant_id(*propellant.id) || !propellant.revision)
        return fail(name +
                    " has no Ombrant id and revision, so Ombrant could not tell which recipe this result is for. "
                    "Open the propellant from Ombrant's library first.");
    const BurnRateLaw* law = law_in_force(propellant);
    if (law && !propellant.tabs.empty()) {
        const BurnTab& tab = propellant.tabs.front();
        // The law is mm/s at a reference pressure, the tab a coefficient for pressure in Pa, so a
        // * (p / p_ref)^n is rewritten as a' * p^n. For 5 mm/s at 1 MPa and n 0.3 this is 0.005 /
        // 63.1, about 7.92e-5.
        const double a_si = law->a_mm_s * 0.001 / std::pow(law->p_ref_Pa, law->n);
        if (!matches(a_si, tab.a) || !matches(law->n, tab.n))
            return fail("The burn-rate law of " + name +
                        " was changed in this design, so this result is not relative to the law Ombrant published. "
                        "Go back to Ombrant's copy on the Propellant page, then run this again.");
    }
    // Reached without a comparison when there are no tabs, so this is where a reference pressure
    // of 0 is then caught.
    if (!law || !(std::isfinite(law->a_mm_s) && law->a_mm_s > 0.0) ||
        !(std::isfinite(law->p_ref_Pa) && law->p_ref_Pa > 0.0))
        return fail(name +
                    " carries no published burn-rate law with a reference pressure, so this result has nothing to be "
                    "relative to. Publish the law from Ombrant first.");
    return Basis{{*propellant.id, *propellant.revision, name}, {law->a_mm_s, law->n, law->p_ref_Pa}};
}

}  // namespace ketterly
