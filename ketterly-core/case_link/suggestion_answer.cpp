/*
 * Turns a user's decisions on one case suggestion into the lists of accepted and declined values,
 * the reply document and the JSON for the page. apply_case_decisions first tests the suggestion as
 * a whole when anything is accepted, then judges the values one by one, and last builds the reply
 * from the two lists, so that it agrees with them. Nothing is kept between calls but the constant
 * record shape that read_decision reads with.
 */
#include "case_link/suggestion_answer.hpp"

#include <algorithm>

#include "case_link/suggestion_inbox.hpp"
#include "design/case_ref_json.hpp"
#include "json/record.hpp"
#include "json/write.hpp"

namespace ketterly {

namespace {

const RecordShape<Decision>& decision_shape() {
    static const RecordShape<Decision> shape{"Decision",
                                             {
                                                 required("key", &Decision::key, text_kind),
                                                 required("accept", &Decision::accept, bool_kind),
                                             }};
    return shape;
}

constexpr const char* kDeclinedByUser = "declined_by_user";
constexpr const char* kDeclinedInKetterly = "Declined in Ketterly.";

// One accepting decision for the key is enough: a decline of the same key, before or after it,
// does not cancel it.
bool accepts_key(const std::vector<Decision>& decisions, const std::string& key) {
    for (const Decision& d : decisions)
        if (d.accept && d.key == key) return true;
    return false;
}

}  // namespace

Result<Decision> read_decision(const Json& value) { return read_record(decision_shape(), value); }

Result<std::vector<Decision>> read_decisions(const Json& value) { return list_reader(read_decision)(value); }

Result<CaseAnswer> apply_case_decisions(const Suggestion& suggestion, const Motor& design,
                                        const std::vector<Suggestion>& waiting,
                                        const std::vector<Decision>& decisions, const std::string& replied_utc) {
    // Looks at the decisions as sent, not at the values they match, so accepting a key the
    // suggestion does not hold still brings on the checks below.
    const bool accepts_any =
        std::any_of(decisions.begin(), decisions.end(), [](const Decision& d) { return d.accept; });
    if (accepts_any) {
        if (!is_meant_for(suggestion, design))
            return fail("This suggestion is for design " + suggestion.motor->id + ", and the design open is " +
                        design.id.value_or("not saved") + ". Open that design to accept it.");
        if (auto stale = check_suggestion_current(suggestion, design, waiting)) return fail(*stale);
    }

    CaseAnswer answer;
    answer.case_ref = suggestion.case_ref;
    std::vector<std::string> taken_keys;
    for (const SuggestedValue& value : suggestion.values) {
        const auto refusal = judge_case_value(suggestion, value, design);
        // not_this_motor gets this far only when nothing is accepted, so such a value falls
        // through and goes back as the user's own decline. The judge's other codes go back as they
        // are, even for a value the user accepted.
        if (refusal && refusal->code != "not_this_motor") {
            answer.declined.push_back({value.key, refusal->code, refusal->reason});
            continue;
        }
        // A key is marked as taken only on acceptance: of grain_od 0.05 m and then 0.06 m the
        // second is declined, but a first one the judge refuses leaves the key free for the next.
        const bool taken_before = std::find(taken_keys.begin(), taken_keys.end(), value.key) != taken_keys.end();
        if (!refusal && !taken_before && accepts_key(decisions, value.key)) {
            answer.accepted.push_back(value);
            taken_keys.push_back(value.key);
        } else {
            answer.declined.push_back({value.key, kDeclinedByUser, kDeclinedInKetterly});
        }
    }

    Json accepted = Json::array();
    for (const SuggestedValue& v : answer.accepted) accepted.push_back(Json{{"key", v.key}});
    Json declined = Json::array();
    for (const DeclinedValue& d : answer.declined)
        declined.push_back(Json{{"code", d.code}, {"key", d.key}, {"reason", d.reason}});
    answer.reply = Json::object();
    answer.reply["accepted"] = std::move(accepted);
    answer.reply["case"] = Json{{"id", suggestion.case_ref.id}, {"revision_seen", suggestion.case_ref.revision}};
    answer.reply["declined"] = std::move(declined);
    answer.reply["format"] = "brennock.case-reply";
    answer.reply["id"] = suggestion.id;
    answer.reply["replied_utc"] = replied_utc;
    answer.reply["version"] = 1;
    return answer;
}

// The members come out in the order they are set here, unlike those of the reply, whose keys stay
// in byte order.
std::string write_case_answer(const CaseAnswer& answer) {
    OrderedJson out = OrderedJson::object();
    out["case"] = write_case_ref(answer.case_ref);
    out["accepted"] = write_list(answer.accepted, write_suggested_value);
    OrderedJson declined = OrderedJson::array();
    for (const DeclinedValue& d : answer.declined)
        declined.push_back(OrderedJson{{"key", d.key}, {"code", d.code}, {"reason", d.reason}});
    out["declined"] = std::move(declined);
    out["reply"] = to_ordered(answer.reply);
    return to_compact(out);
}

}  // namespace ketterly
