// Feeds arbitrary bytes to the check_case arguments as the page could send
// them ({"interface":…,"erosive":…,"unread":…,"peakPressure":…}): the
// readers refuse or read, the check never fails, and its answer is JSON.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ballistics/test_motors.hpp"
#include "case_link/case_check.hpp"
#include "json/parse.hpp"
#include "json/record.hpp"

// Input that is not a JSON object, or that a reader refuses, ends the run with 0. The process
// aborts only where the check's own answer breaks a promise: text that does not parse as JSON, a
// finding without a sentence, or a level other than the two known ones.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    auto args = parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!args || !args->is_object()) return 0;
    // A missing key becomes null, so the tests below treat an absent member and an explicit null
    // alike.
    auto member = [&](const char* key) { return args->contains(key) ? (*args)[key] : Json(nullptr); };
    auto interface = read_interface_value(member("interface"));
    if (!interface) return 0;
    CaseCheckInputs in;
    if (const Json erosive = member("erosive"); !erosive.is_null()) {
        auto peak = read_erosive_peak(erosive);
        if (!peak) return 0;
        in.erosive = *peak;
    }
    if (const Json unread = member("unread"); !unread.is_null()) {
        auto names = list_of(read_text)(unread);
        if (!names) return 0;
        in.unread = *names;
    }
    // A value that is not a number is skipped, not refused: "peakPressure":"x" leaves the field
    // empty and the check still runs.
    for (auto [key, field] : {std::pair{"peakPressure", &in.peak_pressure}, std::pair{"throatD", &in.throat_d},
                              std::pair{"throatDEnd", &in.throat_d_end}}) {
        if (const Json v = member(key); v.is_number()) *field = v.get<double>();
    }
    // Static, so the motor is built once and shared by all runs in the process.
    static const Motor motor = test_motors::bates_motor();
    const CaseCheck check = check_case_findings(motor, *interface, in);
    if (!parse_json(write_case_check(check))) std::abort();
    for (const auto& f : check.findings)
        if (f.text.empty() || (f.level != "problem" && f.level != "note")) std::abort();
    return 0;
}
