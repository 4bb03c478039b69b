#include "support/byte_budget.hpp"

namespace ketterly {

bool take_bytes(ByteBudget& budget, std::uint64_t bytes) {
    if (bytes > budget.left) {
        ++budget.refused;
        return false;
    }
    budget.left -= bytes;
    return true;
}

}  // namespace ketterly
