#include "interop/propellant_import.hpp"

namespace ketterly {

Result<std::vector<Propellant>> import_propellant_file(std::string_view kind, std::string_view text) {
    (void)kind;
    (void)text;
    return fail(kUnreadablePropellantKind);
}

}  // namespace ketterly
