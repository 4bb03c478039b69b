#include "fitting/result_basis_fill.hpp"

#include "prediction/result_basis.hpp"

namespace ketterly {

void fill_result_basis(const Propellant& propellant, std::optional<Basis>& basis,
                       std::optional<std::string>& basis_missing) {
    auto note = result_revision_note(propellant);
    if (note) {
        basis = std::move(*note);
        basis_missing.reset();
    } else {
        basis.reset();
        basis_missing = note.error();
    }
}

}  // namespace ketterly
