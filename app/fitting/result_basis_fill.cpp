#include "fitting/result_basis_fill.hpp"

#include "prediction/result_basis.hpp"
#include "propellant_library/propellant_link.hpp"

namespace ketterly {

namespace {

// The objection when the design's copy differs from what Ombrant published
// under the same revision; none otherwise.
std::optional<std::string> library_objection(const Propellant& propellant, const LibraryListing& library) {
    const PropellantLink link = check_propellant_link(propellant, library);
    if (link.state != "differs") return std::nullopt;
    std::string changes;
    for (const auto& change : link.changes) changes += (changes.empty() ? "" : "; ") + change;
    return link.message + " It differs in: " + changes + ". Press " + link.action.value_or("Use Ombrant's revision") +
           " on the Propellant page, then run this again.";
}

}  // namespace

void fill_result_basis(const Propellant& propellant, const LibraryListing& library, std::optional<Basis>& basis,
                       std::optional<std::string>& basis_missing) {
    basis.reset();
    basis_missing.reset();
    auto note = result_revision_note(propellant);
    if (!note) {
        basis_missing = note.error();
        return;
    }
    if (auto objection = library_objection(propellant, library)) {
        basis_missing = std::move(*objection);
        return;
    }
    basis = std::move(*note);
}

}  // namespace ketterly
