#pragma once
// How a design's copy of its propellant stands against the library's copy:
// the design names its Ombrant propellant by id and revision (or, once edited
// here, by its `edited_from` member), and the library may hold that
// propellant at another revision, with other values, or not at all.
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "propellant/propellant.hpp"
#include "propellant_library/library_folder.hpp"

namespace ketterly {

// The id of the propellant the design templates ship with.
inline constexpr std::string_view kShippedPropellantId = "bkp_d0699d71df579c4f8b51d9eb";

struct PropellantLink {
    // "local", "edited", "unreadable", "missing", "newer", "older", "differs" or "current"
    std::string state;
    std::string message;  // empty for "local" and "current"
    std::vector<std::string> changes;
    std::optional<Propellant> library;  // the library's copy, when taking it is offered
    std::optional<std::string> action;  // the label of that offer
    bool quiet = false;
};

// Compares the design's propellant with a freshly read listing. Never fails.
PropellantLink check_propellant_link(const Propellant& propellant, const LibraryListing& listing);

// The sentence that stops a calibration or validation resting on a propellant
// whose copy differs from what Ombrant published under the same revision, and
// stops it being sent; none otherwise.
std::optional<std::string> check_result_revision(const Propellant& propellant, const LibraryListing& listing);

OrderedJson write_propellant_link(const PropellantLink& link);

}  // namespace ketterly
