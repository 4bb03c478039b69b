#pragma once
// The one declaration of each record of Ketterly, from which it is both read
// and written.
//
// A record is declared once, as a RecordShape: its name (as refusals say
// "struct Name"), its members in declaration order, each with a key, a value
// kind (how the value is read and written), a presence rule for reading and a
// rule for writing, and whether it keeps unknown keys.
//
// read_record walks a parsed object in its key order (the first faulty member
// wins), then reports the first missing required member in declaration order.
// Records that drop unknown keys also read from an array of their members in
// order. The same reader serves file contents and command arguments: both
// arrive as a const Json&.
//
// write_record builds the members in declaration order, leaving out those its
// write rule leaves out, then appends the kept unknown members.
//
// read_record_leniently serves readers that look at a document without ever
// refusing it, the family's other programs' records among them: it reads what
// reads and notes the rest.
//
// Naming: a record X has `x_shape()` (its declaration), `read_x` and `write_x`.
#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/json.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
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

// ---- value readers ---------------------------------------------------------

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
auto list_reader(F element) {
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
auto map_reader(F element) {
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
auto optional_reader(F inner) {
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

// ---- value kinds -----------------------------------------------------------

// How one value is read and written: `read` gives a Result<T> from a JSON
// value, `write` the OrderedJson of a T. A kind may also be called as a reader.
template <class Read, class Write>
struct ValueKind {
    Read read;
    Write write;

    auto operator()(const Json& v) const { return read(v); }
};

template <class Read, class Write>
constexpr ValueKind<Read, Write> kind_of(Read read, Write write) {
    return {read, write};
}

template <class K>
concept WritableKind = requires(const K& k) {
    k.read;
    k.write;
};

inline constexpr auto f64_kind = kind_of(read_f64, [](double x) { return OrderedJson(x); });
inline constexpr auto u32_kind = kind_of(read_u32, [](uint32_t x) { return OrderedJson(x); });
inline constexpr auto usize_kind = kind_of(read_usize, [](uint64_t x) { return OrderedJson(x); });
inline constexpr auto text_kind = kind_of(read_text, [](const std::string& x) { return OrderedJson(x); });
inline constexpr auto bool_kind = kind_of(read_bool, [](bool x) { return OrderedJson(x); });
inline constexpr auto json_kind = kind_of(read_any, [](const Json& x) { return to_ordered(x); });
inline constexpr auto json_object_kind = kind_of(read_json_object, [](const Json& x) { return to_ordered(x); });
inline constexpr auto number_pair_kind =
    kind_of(read_number_pair, [](const std::array<double, 2>& x) { return OrderedJson::array({x[0], x[1]}); });

// ---- lenient reading -------------------------------------------------------
//
// A lenient reading reads what reads: a member absent, null or given a value
// its kind refuses keeps its default, and the records within are read the
// same way, member by member. Only objects read as records (not the array
// form); unknown keys are kept where the record keeps them; a list keeps the
// elements that read. The notes name the members by JSON pointer
// ("/motor/diameter_m", "/estimated/1").
struct ReadNotes {
    std::vector<std::string> read;     // members whose value read (a record's: an object)
    std::vector<std::string> refused;  // members and list elements whose value did not

    bool was_read(std::string_view pointer) const;
    bool was_refused(std::string_view pointer) const;
    // Given a value other than null, whether it read or not.
    bool was_given(std::string_view pointer) const { return was_read(pointer) || was_refused(pointer); }
    // The member, or anything within it, was refused.
    bool refused_within(std::string_view pointer) const;
};

// A kind that also reads leniently in place: `lenient(value, out, notes, at)`
// is true when the value read, perhaps in part.
template <class Read, class Write, class Lenient>
struct LenientValueKind : ValueKind<Read, Write> {
    Lenient lenient;
};

template <class Read, class Write, class Lenient>
constexpr LenientValueKind<Read, Write, Lenient> kind_of(Read read, Write write, Lenient lenient) {
    return {{read, write}, lenient};
}

// Reads a value other than null into `out` leniently: by the kind's lenient
// reader where it has one, else by its reader, `out` left as it was when that
// refuses. True when it read.
template <class K, class T>
bool read_value_leniently(const K& kind, const Json& v, T& out, ReadNotes& notes, const std::string& at) {
    if constexpr (requires { kind.lenient(v, out, notes, at); }) {
        return kind.lenient(v, out, notes, at);
    } else {
        auto x = kind.read(v);
        if (!x) return false;
        out = std::move(*x);
        return true;
    }
}

// Appends a member to a written object without looking for an earlier member
// of the same key: a record's own keys are unique by declaration.
void append_member(OrderedJson& object, std::string_view key, OrderedJson value);

// A list written element by element.
template <class T, class F>
OrderedJson write_list(const std::vector<T>& items, F element) {
    OrderedJson out = OrderedJson::array();
    out.get_ref<OrderedJson::array_t&>().reserve(items.size());
    for (const auto& item : items) out.push_back(element(item));
    return out;
}

// A JSON list of `element`s. Given a plain reader instead of a kind, the
// list's reader alone.
template <class K>
auto list_of(K element) {
    if constexpr (WritableKind<K>) {
        using T = read_value_t<decltype(element.read)>;
        return kind_of(list_reader(element.read),
                       [write = element.write](const auto& items) { return write_list(items, write); },
                       [element](const Json& v, std::vector<T>& out, ReadNotes& notes, const std::string& at) {
                           if (!v.is_array()) return false;
                           out.clear();
                           for (size_t i = 0; i < v.size(); ++i) {
                               T item{};
                               std::string here = pointer_within(at, std::to_string(i));
                               if (read_value_leniently(element, v[i], item, notes, here)) out.push_back(std::move(item));
                               else notes.refused.push_back(std::move(here));
                           }
                           return true;
                       });
    } else {
        return list_reader(element);
    }
}

// A JSON object of `element`s, written in key order. Given a plain reader
// instead of a kind, the map's reader alone.
template <class K>
auto map_of(K element) {
    if constexpr (WritableKind<K>) {
        return kind_of(map_reader(element.read), [write = element.write](const auto& entries) {
            OrderedJson out = OrderedJson::object();
            for (const auto& [key, value] : entries) append_member(out, key, write(value));
            return out;
        });
    } else {
        return map_reader(element);
    }
}

// null for none, else an `inner`. Read leniently, a value that does not read
// gives none too, so that a list keeps the element's place. Given a plain
// reader instead of a kind, the reader alone.
template <class K>
auto optional_of(K inner) {
    if constexpr (WritableKind<K>) {
        using T = read_value_t<decltype(inner.read)>;
        return kind_of(
            optional_reader(inner.read),
            [write = inner.write](const auto& value) { return value ? write(*value) : OrderedJson(nullptr); },
            [inner](const Json& v, std::optional<T>& out, ReadNotes& notes, const std::string& at) {
                T value{};
                if (!v.is_null() && read_value_leniently(inner, v, value, notes, at)) out = std::move(value);
                else out.reset();
                return true;
            });
    } else {
        return optional_reader(inner);
    }
}

// The text of a choice's value; the catch-all's text, else the first, for a
// value that has none.
template <class E>
std::string_view choice_text(const std::vector<std::pair<std::string_view, E>>& names, E value, E fallback) {
    for (const auto& [name, v] : names)
        if (v == value) return name;
    for (const auto& [name, v] : names)
        if (v == fallback) return name;
    return names.empty() ? std::string_view{} : names.front().first;
}

// A choice among fixed texts (read_variant), written as its text. `names`
// must outlive the kind.
template <class E>
auto choice_of(const std::vector<std::pair<std::string_view, E>>& names) {
    return kind_of([&names](const Json& v) { return read_variant(v, names); },
                   [&names](E value) { return OrderedJson(std::string(choice_text(names, value, value))); });
}

// A named choice with a catch-all (read_named_choice), written as its text.
template <class E>
auto named_choice_of(const std::vector<std::pair<std::string_view, E>>& names, E catch_all) {
    return kind_of([&names, catch_all](const Json& v) { return read_named_choice(v, names, catch_all); },
                   [&names, catch_all](E value) {
                       return OrderedJson(std::string(choice_text(names, value, catch_all)));
                   });
}

// ---- records ---------------------------------------------------------------

enum class Presence { required, optional, defaulted };

// How an optional member that is absent is written.
enum class WhenAbsent { left_out, written_null };

template <class R>
struct Member {
    std::string_view key;
    Presence presence = Presence::required;
    std::function<Status(const Json&, R&)> read;
    // Sets the member's value for absence; empty when the record's own default
    // member initializer already holds it.
    std::function<void(R&)> set_default;
    // The member's written value; none leaves the member out.
    std::function<std::optional<OrderedJson>(const R&)> write;
    // Reads a given value leniently (read_record_leniently), true when it
    // read; empty for members read by `read` alone.
    std::function<bool(const Json&, R&, ReadNotes&, const std::string&)> read_leniently;
};

template <class R>
struct RecordShape {
    std::string_view name;
    std::vector<Member<R>> members;
    // The record's kept unknown keys; null for records that drop them (and so
    // also read from the array form).
    Json R::*extra = nullptr;
};

// A rule leaving a defaulted member out of the written record when `test`
// holds for its value.
template <class P>
struct LeftOutWhen {
    P test;
};

template <class P>
constexpr LeftOutWhen<P> left_out_when(P test) {
    return {test};
}

inline constexpr auto left_out_when_empty = left_out_when([](const auto& v) { return v.empty(); });
inline constexpr auto left_out_when_false = left_out_when([](bool v) { return !v; });

template <class R, class T, class K>
std::function<Status(const Json&, R&)> member_reader(T R::*field, K kind) {
    return [field, read = kind.read](const Json& v, R& r) -> Status {
        auto x = read(v);
        if (!x) return std::move(x).take_error();
        r.*field = std::move(*x);
        return {};
    };
}

template <class R, class T, class K>
std::function<bool(const Json&, R&, ReadNotes&, const std::string&)> lenient_member_reader(T R::*field, K kind) {
    return [field, kind](const Json& v, R& r, ReadNotes& notes, const std::string& at) {
        return read_value_leniently(kind, v, r.*field, notes, at);
    };
}

// A member that must be given; always written.
template <class R, class T, WritableKind K>
Member<R> required(std::string_view key, T R::*field, K kind) {
    return {key, Presence::required, member_reader(field, kind), {},
            [field, write = kind.write](const R& r) -> std::optional<OrderedJson> { return write(r.*field); },
            lenient_member_reader(field, kind)};
}

// Absent gives the record's default member value; null is refused as the
// kind refuses it. Always written, unless `rule` leaves it out.
template <class R, class T, WritableKind K>
Member<R> defaulted(std::string_view key, T R::*field, K kind) {
    auto m = required(key, field, kind);
    m.presence = Presence::defaulted;
    return m;
}

template <class R, class T, WritableKind K, class P>
Member<R> defaulted(std::string_view key, T R::*field, K kind, LeftOutWhen<P> rule) {
    auto m = defaulted(key, field, kind);
    m.write = [field, write = kind.write, test = rule.test](const R& r) -> std::optional<OrderedJson> {
        if (test(r.*field)) return std::nullopt;
        return write(r.*field);
    };
    return m;
}

// Absent or null gives none; the kind reads any other value. None is left
// out of the written record, or written as null.
template <class R, class T, WritableKind K>
Member<R> optional(std::string_view key, std::optional<T> R::*field, K kind,
                   WhenAbsent when_absent = WhenAbsent::left_out) {
    return {key, Presence::optional, member_reader(field, optional_of(kind)), {},
            [field, write = kind.write, when_absent](const R& r) -> std::optional<OrderedJson> {
                const auto& value = r.*field;
                if (value) return write(*value);
                if (when_absent == WhenAbsent::written_null) return OrderedJson(nullptr);
                return std::nullopt;
            },
            [field, kind](const Json& v, R& r, ReadNotes& notes, const std::string& at) {
                T value{};
                if (!read_value_leniently(kind, v, value, notes, at)) return false;
                r.*field = std::move(value);
                return true;
            }};
}

// A member with its own reading and writing code, which see the whole record.
template <class R>
Member<R> custom(std::string_view key, Presence presence, std::function<Status(const Json&, R&)> read,
                 std::function<std::optional<OrderedJson>(const R&)> write, std::function<void(R&)> set_default = {}) {
    return {key, presence, std::move(read), std::move(set_default), std::move(write), {}};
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

// The members in declaration order as their write rules give them, then the
// kept unknown members (an own key among them is left out).
template <class R>
OrderedJson write_record(const RecordShape<R>& shape, const R& r) {
    OrderedJson out = OrderedJson::object();
    out.get_ref<OrderedJson::object_t&>().reserve(shape.members.size());
    for (const auto& m : shape.members)
        if (auto value = m.write(r)) append_member(out, m.key, std::move(*value));
    if (shape.extra) append_extra(out, r.*(shape.extra));
    return out;
}

// True when the record declares a member of that key.
template <class R>
bool declares_member(const RecordShape<R>& shape, std::string_view key) {
    for (const auto& m : shape.members)
        if (m.key == key) return true;
    return false;
}

// Reads the members of an object into `r` leniently (see ReadNotes), the
// pointers of its members under `at`; false, `r` as it was, for a value that
// is no object.
template <class R>
bool read_members_leniently(const RecordShape<R>& shape, const Json& v, R& r, ReadNotes& notes,
                            const std::string& at) {
    if (!v.is_object()) return false;
    for (const auto& m : shape.members) {
        const auto found = v.find(m.key);
        if (found == v.end() || found->is_null()) {
            if (m.set_default) m.set_default(r);
            continue;
        }
        std::string here = pointer_within(at, m.key);
        const bool read = m.read_leniently ? m.read_leniently(*found, r, notes, here) : m.read(*found, r).ok();
        if (!read && m.set_default) m.set_default(r);
        (read ? notes.read : notes.refused).push_back(std::move(here));
    }
    if (shape.extra) {
        Json extra = Json::object();
        for (auto it = v.begin(); it != v.end(); ++it)
            if (!declares_member(shape, it.key())) extra[it.key()] = it.value();
        r.*(shape.extra) = std::move(extra);
    }
    return true;
}

// The record as far as `v` gives it; never refuses.
template <class R>
R read_record_leniently(const RecordShape<R>& shape, const Json& v, ReadNotes& notes) {
    R r{};
    read_members_leniently(shape, v, r, notes, "");
    return r;
}

// A record as a member value kind. `shape` must outlive the kind.
template <class R>
auto record_of(const RecordShape<R>& shape) {
    return kind_of([&shape](const Json& v) { return read_record(shape, v); },
                   [&shape](const R& r) { return write_record(shape, r); },
                   [&shape](const Json& v, R& r, ReadNotes& notes, const std::string& at) {
                       return read_members_leniently(shape, v, r, notes, at);
                   });
}

}  // namespace ketterly
