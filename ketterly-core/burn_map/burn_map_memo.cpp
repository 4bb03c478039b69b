/*
 * Answers a repeated request for equal grains with the map already held and otherwise builds one,
 * taking the mutex only to compare and to store, so two threads asking for the same new grains may
 * each build it.
 */
#include "burn_map/burn_map_memo.hpp"

#include <utility>

namespace ketterly {

std::size_t burn_map_table_bytes(const BurnMap& map) {
    std::size_t entries = 0;
    for (const auto* tables : {&map.tables, &map.face_tables})
        for (const auto& t : *tables) entries += t.size();
    return entries * sizeof(double);
}

Result<std::shared_ptr<const BurnMap>> BurnMapMemo::map_for(const std::vector<Grain>& grains, Resolution resolution) {
    {
        std::lock_guard lock(mutex_);
        if (map_ && resolution_ == resolution && grains_ == grains) return map_;
    }
    // Built outside the lock: a request for other grains does not wait on it.
    auto built = build_burn_map(grains, resolution);
    if (!built) return std::move(built).take_error();
    auto map = std::make_shared<const BurnMap>(std::move(*built));
    // A map over the limit is still returned, and the one kept before stays in place.
    if (burn_map_table_bytes(*map) <= kKeptBytes) {
        std::lock_guard lock(mutex_);
        grains_ = grains;
        resolution_ = resolution;
        map_ = map;
    }
    return map;
}

}  // namespace ketterly
