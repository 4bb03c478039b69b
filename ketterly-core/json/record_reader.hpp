#pragma once
// The reading rules every record reader of Ketterly sits on.
//
// A record is described once, as a RecordShape: its name (as refusals say
// "struct Name"), its members in declaration order with a key, a value reader
// and a presence rule, and whether it keeps unknown keys. read_record walks a
// parsed object in its key order (the first faulty member wins), then reports
// the first missing required member in declaration order. Records that drop
// unknown keys also read from an array of their members in order.
//
// The same reader serves file contents and command arguments: both arrive as a
// const Json&.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// ---- refusal texts ---------------------------------------------------------

// How refusals describe a value that was found: "null", "boolean `true`",
// "integer `-1`", "floating point `1.5e-7`", "string \"x\"", "sequence", "map".
std::string describe_unexpected(const Json& value);

Error missing_field(std::string_view key);
Error invalid_type(const Json& found, std::string_view expected);
Error invalid_value(const std::string& found, std::string_view expected);
Error invalid_length(size_t number, std::string_view expected);

// ---- value kinds -----------------------------------------------------------

Result<double> read_f64(const Json& v);
Result<uint32_t> read_u32(const Json& v);
Result<uint64_t> read_usize(const Json& v);
Result<std::string> read_text(const Json& v);
Result<bool> read_bool(const Json& v);
Result<Json> read_any(const Json& v);
// A JSON object kept whole, its members of any kind (a parameter map).
Result<Json> read_json_object(const Json& v);
// Exactly two numbers.
Result<std::array<double, 2>> read_number_pair(const Json& v);

template <class F>
using read_result_t = std::invoke_result_t<F, const Json&>;
template <class F>
using read_value_t = std::decay_t<decltype(*std::declval<read_result_t<F>>())>;

// A JSON list whose elements are each read by `element`.
template <class F>
auto list_of(F element) {
    using T = read_value_t<F>;
    return [element](const Json& v) -> Result<std::vector<T>> {
        if (!v.is_array()) return invalid_type(v, "a sequence");
        std::vector<T> out;
        out.reserve(v.size());
        for (const auto& e : v) {
            auto r = element(e);
            if (!r) return std::move(r).take_error();
            out.push_back(std::move(*r));
        }
        return out;
    };
}

// A JSON object whose member values are each read by `element`.
template <class F>
auto map_of(F element) {
    using T = read_value_t<F>;
    return [element](const Json& v) -> Result<std::map<std::string, T>> {
        if (!v.is_object()) return invalid_type(v, "a map");
        std::map<std::string, T> out;
        for (auto it = v.begin(); it != v.end(); ++it) {
            auto r = element(it.value());
            if (!r) return std::move(r).take_error();
            out.emplace(it.key(), std::move(*r));
        }
        return out;
    };
}

// null gives none; anything else is read by `inner`.
template <class F>
auto optional_of(F inner) {
    using T = read_value_t<F>;
    return [inner](const Json& v) -> Result<std::optional<T>> {
        if (v.is_null()) return std::optional<T>{};
        auto r = inner(v);
        if (!r) return std::move(r).take_error();
        return std::optional<T>{std::move(*r)};
    };
}

// A named choice: a text, or an object with exactly one member whose key is
// the text and whose value is null. An unmatched text gives `catch_all`.
template <class E>
Result<E> read_named_choice(const Json& v, const std::vector<std::pair<std::string_view, E>>& names, E catch_all) {
    auto match = [&](const std::string& text) {
        for (const auto& [name, value] : names)
            if (name == text) return value;
        return catch_all;
    };
    if (v.is_string()) return match(v.get_ref<const std::string&>());
    if (v.is_object()) {
        if (v.size() != 1) return invalid_value("map", "map with a single key");
        auto it = v.begin();
        if (!it.value().is_null()) return invalid_type(it.value(), "unit");
        return match(it.key());
    }
    return invalid_type(v, "string or map");
}

// "unknown variant `{text}`, expected `a` or `b`" (with three or more
// texts: "expected one of `a`, `b`, `c`")
Error unknown_variant(std::string_view text, const std::vector<std::string_view>& accepted);

// A choice among fixed texts without a catch-all: the value whose text equals
// `text` byte for byte, or the unknown-variant refusal listing every text.
template <class E>
Result<E> variant_from_text(std::string_view text, const std::vector<std::pair<std::string_view, E>>& names) {
    for (const auto& [name, value] : names)
        if (name == text) return value;
    std::vector<std::string_view> accepted;
    for (const auto& entry : names) accepted.push_back(entry.first);
    return unknown_variant(text, accepted);
}

// The same choice given as a text, or as an object with exactly one member
// whose key is the text (looked up first) and whose value is null.
template <class E>
Result<E> read_variant(const Json& v, const std::vector<std::pair<std::string_view, E>>& names) {
    if (v.is_string()) return variant_from_text(v.get_ref<const std::string&>(), names);
    if (v.is_object()) {
        if (v.size() != 1) return invalid_value("map", "map with a single key");
        auto it = v.begin();
        auto chosen = variant_from_text(it.key(), names);
        if (!chosen) return chosen;
        if (!it.value().is_null()) return invalid_type(it.value(), "unit");
        return chosen;
    }
    return invalid_type(v, "string or map");
}

// ---- records ---------------------------------------------------------------

enum class Presence { required, optional, defaulted };

template <class R>
struct Member {
    std::string_view key;
    Presence presence = Presence::required;
    std::function<Status(const Json&, R&)> read;
    // Sets the member's value for absence; empty when the record's own default
    // member initializer already holds it.
    std::function<void(R&)> set_default;
};

template <class R>
struct RecordShape {
    std::string_view name;
    std::vector<Member<R>> members;
    // The record's kept unknown keys; null for records that drop them (and so
    // also read from the array form).
    Json R::*extra = nullptr;
};

// Members whose value is read by `reader` into `field`.
template <class R, class T, class F>
Member<R> required(std::string_view key, T R::*field, F reader) {
    return {key, Presence::required, [field, reader](const Json& v, R& r) -> Status {
                auto x = reader(v);
                if (!x) return std::move(x).take_error();
                r.*field = std::move(*x);
                return {};
            }, {}};
}

// Absent or null gives none; `reader` reads any other value.
template <class R, class T, class F>
Member<R> optional(std::string_view key, std::optional<T> R::*field, F reader) {
    auto m = required(key, field, optional_of(reader));
    m.presence = Presence::optional;
    return m;
}

// Absent gives the record's default member value; null is refused as `reader` refuses it.
template <class R, class T, class F>
Member<R> defaulted(std::string_view key, T R::*field, F reader) {
    auto m = required(key, field, reader);
    m.presence = Presence::defaulted;
    return m;
}

// A member with its own reading code.
template <class R>
Member<R> custom(std::string_view key, Presence presence, std::function<Status(const Json&, R&)> read,
                 std::function<void(R&)> set_default = {}) {
    return {key, presence, std::move(read), std::move(set_default)};
}

// The refusal text of a too-short array form.
std::string struct_with_elements(std::string_view name, size_t n);

template <class R>
Result<R> read_record(const RecordShape<R>& shape, const Json& v, R start = R{}) {
    R r = std::move(start);
    const size_t n = shape.members.size();
    if (v.is_object()) {
        std::vector<bool> set(n, false);
        Json extra = Json::object();
        for (auto it = v.begin(); it != v.end(); ++it) {
            const std::string& key = it.key();
            size_t i = 0;
            while (i < n && shape.members[i].key != key) ++i;
            if (i == n) {
                if (shape.extra) extra[key] = it.value();
                continue;
            }
            auto st = shape.members[i].read(it.value(), r);
            if (!st) return std::move(st).take_error();
            set[i] = true;
        }
        for (size_t i = 0; i < n; ++i) {
            if (set[i]) continue;
            const auto& m = shape.members[i];
            if (m.presence == Presence::required) return missing_field(m.key);
            if (m.set_default) m.set_default(r);
        }
        if (shape.extra) r.*(shape.extra) = std::move(extra);
        return r;
    }
    if (v.is_array() && !shape.extra) {
        for (size_t i = 0; i < n; ++i) {
            const auto& m = shape.members[i];
            if (i < v.size()) {
                auto st = m.read(v[i], r);
                if (!st) return std::move(st).take_error();
            } else if (m.presence == Presence::required) {
                return invalid_length(i, struct_with_elements(shape.name, n));
            } else if (m.set_default) {
                m.set_default(r);
            }
        }
        if (v.size() > n) return invalid_length(v.size(), "fewer elements in array");
        return r;
    }
    return invalid_type(v, "struct " + std::string(shape.name));
}

// A reader function for a record, for use as a member value kind.
template <class R>
auto record_of(const RecordShape<R>& shape) {
    return [&shape](const Json& v) { return read_record(shape, v); };
}

}  // namespace ketterly
