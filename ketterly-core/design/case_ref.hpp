#pragma once
// The motor case of the case program that a design is built into.
#include <cstdint>
#include <string>

namespace ketterly {

struct CaseRef {
    std::string id;         // the case program's id ("wcc_...")
    uint32_t revision = 0;
    std::string name;

    friend bool operator==(const CaseRef&, const CaseRef&) = default;
};

}  // namespace ketterly
