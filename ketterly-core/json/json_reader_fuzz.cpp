// Feeds arbitrary bytes to the JSON parser and the record declarations, and
// checks that what parses also survives a write and a second parse unchanged,
// and that a record that reads is written and read back as the same record.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json/parse.hpp"
#include "json/record.hpp"
#include "json/write.hpp"

namespace {

using namespace ketterly;

// Equality is exact, doubles included, so a number written with too few digits to give the same
// value back counts as a failure.
struct Inner {
    double a = 0;
    std::optional<uint32_t> k;

    bool operator==(const Inner&) const = default;
};

struct Outer {
    std::string name;
    std::vector<Inner> items;
    std::map<std::string, double> table;
    std::optional<std::array<double, 2>> range;
    uint64_t count = 0;
    bool flag = false;
    Json extra;

    bool operator==(const Outer&) const = default;
};

// The outer shape calls this while it is being built itself; as a static inside a function, it is
// ready whenever first asked for.
const RecordShape<Inner>& inner_shape() {
    static const RecordShape<Inner> s{"Inner", {required("a", &Inner::a, f64_kind), optional("k", &Inner::k, u32_kind)}};
    return s;
}

// Mixes required, optional and defaulted members with lists, maps and pairs. Whatever is left out
// or written as null must read back as the same value.
const RecordShape<Outer>& outer_shape() {
    static const RecordShape<Outer> s{
        "Outer",
        {required("name", &Outer::name, text_kind),
         defaulted("items", &Outer::items, list_of(record_of(inner_shape())), left_out_when_empty),
         defaulted("table", &Outer::table, map_of(f64_kind)),
         optional("range", &Outer::range, number_pair_kind, WhenAbsent::written_null),
         defaulted("count", &Outer::count, usize_kind), defaulted("flag", &Outer::flag, bool_kind, left_out_when_false)},
        &Outer::extra};
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes carry no terminator, so the size has to go with them.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = parse_json(text);
    if (!parsed) return 0;
    // Text is compared, since Json's own equality takes 1 and 1.0 for the same.
    const std::string compact = to_compact(*parsed);
    auto again = parse_json(compact);
    if (!again || to_compact(*again) != compact) std::abort();
    auto pretty = parse_json(to_pretty(*parsed));
    if (!pretty || to_compact(*pretty) != compact) std::abort();
    if (auto outer = read_record(outer_shape(), *parsed)) {
        // Records are compared here, not texts, because a written record may leave out members the
        // input spelled out.
        auto back = read_record(outer_shape(), to_value(write_record(outer_shape(), *outer)));
        if (!back || !(*back == *outer)) std::abort();
    }
    // Tries the inner shape without needing a valid Outer around it. The results are dropped: only
    // a crash matters here.
    if (parsed->is_object())
        for (auto& [key, value] : parsed->items()) (void)read_record(inner_shape(), value);
    return 0;
}
