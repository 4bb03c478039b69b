/*
 * Takes the basis from the propellant's own revision note, then lets the library comparison
 * replace it with a reason; both outputs are cleared first, so nothing from an earlier call
 * survives.
 */
#include "fitting/result_basis_fill.hpp"

#include "prediction/result_basis.hpp"
#include "propellant_library/propellant_link.hpp"

namespace ketterly {

void fill_result_basis(const Propellant& propellant, const LibraryListing& library, std::optional<Basis>& basis,
                       std::optional<std::string>& basis_missing) {
    basis.reset();
    basis_missing.reset();
    auto note = result_revision_note(propellant);
    if (!note) {
        basis_missing = note.error();
        return;
    }
    if (auto objection = check_result_revision(propellant, library)) {
        basis_missing = std::move(*objection);
        return;
    }
    basis = std::move(*note);
}

}  // namespace ketterly
