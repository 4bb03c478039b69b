// Feeds arbitrary bytes to the JSON parser and the record reading rules, and
// checks that what parses also survives a write and a second parse unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json/parse.hpp"
#include "json/record_reader.hpp"
#include "json/write.hpp"

namespace {

using namespace ketterly;

struct Inner {
    double a = 0;
    std::optional<uint32_t> k;
};

struct Outer {
    std::string name;
    std::vector<Inner> items;
    std::map<std::string, double> table;
    std::optional<std::array<double, 2>> range;
    uint64_t count = 0;
    bool flag = false;
    Json extra;
};

const RecordShape<Inner>& inner_shape() {
    static const RecordShape<Inner> s{"Inner", {required("a", &Inner::a, read_f64), optional("k", &Inner::k, read_u32)}};
    return s;
}

const RecordShape<Outer>& outer_shape() {
    static const RecordShape<Outer> s{
        "Outer",
        {required("name", &Outer::name, read_text), defaulted("items", &Outer::items, list_of(record_of(inner_shape()))),
         defaulted("table", &Outer::table, map_of(read_f64)), optional("range", &Outer::range, read_number_pair),
         defaulted("count", &Outer::count, read_usize), defaulted("flag", &Outer::flag, read_bool)},
        &Outer::extra};
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = parse_json(text);
    if (!parsed) return 0;
    const std::string compact = to_compact(*parsed);
    auto again = parse_json(compact);
    if (!again || to_compact(*again) != compact) std::abort();
    auto pretty = parse_json(to_pretty(*parsed));
    if (!pretty || to_compact(*pretty) != compact) std::abort();
    (void)read_record(outer_shape(), *parsed);
    if (parsed->is_object())
        for (auto& [key, value] : parsed->items()) (void)read_record(inner_shape(), value);
    return 0;
}
