#pragma once
// A member of a study's request record read by a reader of its own. Study
// requests come only from the page and are never written back, so these
// members have no written form.
#include <optional>
#include <string_view>
#include <utility>

#include "json/record.hpp"

namespace ketterly {

template <class R, class T, class F>
Member<R> read_only_member(std::string_view key, Presence presence, T R::*field, F read) {
    return custom<R>(
        key, presence,
        [field, read](const Json& v, R& r) -> Status {
            auto x = read(v);
            if (!x) return std::move(x).take_error();
            r.*field = std::move(*x);
            return {};
        },
        [](const R&) -> std::optional<OrderedJson> { return std::nullopt; });
}

}  // namespace ketterly
