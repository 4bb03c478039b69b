// Feeds arbitrary bytes to the case suggestion reader: every answer is one of
// its three outcomes, a refusal carries a sentence, and a suggestion it takes
// names a suggestion id and a valid case.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "case_link/case_id.hpp"
#include "case_link/case_suggestion.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    auto read = read_case_suggestion_file(std::string_view(reinterpret_cast<const char*>(data), size));
    if (auto* refusal = std::get_if<SuggestionRefusal>(&read)) {
        if (refusal->message.empty()) std::abort();
    } else if (auto* suggestion = std::get_if<Suggestion>(&read)) {
        if (!is_suggestion_id(suggestion->id) || !is_case_id(suggestion->case_ref.id)) std::abort();
    }
    return 0;
}
