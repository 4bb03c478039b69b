#pragma once
// A map over a list on the data-parallel pool, one task per item, whose
// results come back in the list's order whatever order they finished in.
#include <cstddef>
#include <type_traits>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace ketterly {

template <class T, class F>
auto parallel_map(const std::vector<T>& items, F fn) {
    using R = std::decay_t<std::invoke_result_t<F, const T&>>;
    std::vector<R> out(items.size());
    tbb::parallel_for(tbb::blocked_range<size_t>(0, items.size(), 1), [&](const tbb::blocked_range<size_t>& range) {
        for (size_t i = range.begin(); i != range.end(); ++i) out[i] = fn(items[i]);
    });
    return out;
}

}  // namespace ketterly
