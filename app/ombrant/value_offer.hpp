#pragma once
// Offering values the user holds for one propellant of Ombrant's library to
// Ombrant: every value checked against the field registry and the recipe,
// then the value suggestion written into Ombrant's inbox, with Ketterly's
// copy in its sent folder.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "exchange/inbox.hpp"
#include "propellant/propellant.hpp"
#include "propellant_link/suggestion.hpp"
#include "support/result.hpp"

namespace ketterly {

struct ValueOffer {
    SuggestionFor target;
    std::vector<OfferedValue> values;
    std::optional<std::map<std::string, double>> known;  // the page's values of the recipe
    std::optional<Propellant> recipe;
    std::string reason;
};

// The first refusal of the offer (not an Ombrant propellant, no values, or
// the first value a check refuses), or none.
std::optional<std::string> check_value_offer(ValueOffer& offer);

// Checks the offer and sends it; answers the suggestion id. Nothing is
// written when a check refuses.
Result<std::string> offer_values_to_ombrant(ValueOffer offer, const exchange::InboxTarget& folders,
                                            const exchange::IdSource& source = exchange::system_id_source());

}  // namespace ketterly
