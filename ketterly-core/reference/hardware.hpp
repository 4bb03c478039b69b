#pragma once
// The hardware profile: the test hardware the user owns, for which the
// reference test motors are sized. One profile per user, kept as the document
// reference-hardware.json; until the user enters one, the placeholder stands in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "support/result.hpp"
#include "support/unit_words.hpp"

namespace ketterly {

struct Hardware {
    double grain_od_m = 0.0;
    double max_grain_len_m = 0.0;
    double case_rating_pa = 0.0;
    double safety_factor = 0.0;
    double segment_gap_m = 0.0;
    double drill_increment_m = 0.0;
    std::vector<double> mandrels_m;
    std::vector<double> transducer_ranges_pa;
    bool placeholder = false;
};

// 50 mm grains, 0.6 m, 10 MPa, safety factor 1.5, 3 mm gaps, 0.1 mm drills.
Hardware placeholder_hardware();

// The six numbers are required, the two lists and `placeholder` optional;
// also read from the array form. Refusals are the shared reader's texts.
Result<Hardware> read_hardware(const Json& value);

// The nine members in declaration order; a number that is not finite as null.
OrderedJson write_hardware(const Hardware& hardware);

// Why the profile may not be used for a test plan, in a fixed order; empty
// when it may. A NaN fails every test it takes part in. The placeholder's
// numbers are quoted in `units`.
std::vector<std::string> hardware_blockers(const Hardware& hardware, UnitSystem units = UnitSystem::si);

// The document reference-hardware.json ("brennock.ketterly.reference-hardware",
// version 1): members in alphabetical order at both levels, indented, with a
// line feed at the end.
std::string hardware_document_text(const Hardware& hardware);

// The profile a stored document gives: its own when the document is of this
// format and version 1 exactly, its profile reads, is not the placeholder and
// has no blockers; the placeholder otherwise, with the reason why in a clause
// ("it ends before its JSON does (line 1, column 9)") for the caller's sentence.
struct StoredHardware {
    Hardware hardware;
    std::optional<std::string> unused_because;  // none when the stored profile is in use
};
StoredHardware hardware_from_document(std::string_view bytes);
Hardware usable_hardware_from_document(std::string_view bytes);

// The version of a stored hardware-profile document newer than this program
// reads, or none (also for documents of any other kind or shape).
std::optional<uint64_t> newer_hardware_document_version(std::string_view bytes);

}  // namespace ketterly
