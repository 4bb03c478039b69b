#pragma once
// The last burn map built, for the next request of the same grains: the page
// simulates a design at every edit and then predicts, draws or exports that
// same design, and a rastered grain's map is most of each request's work. Only
// a map below a size is kept, so that what stays held between requests is small.
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "burn_map/burn_map.hpp"

namespace ketterly {

// Bytes of a map's tables: what a memo weighs before keeping it.
std::size_t burn_map_table_bytes(const BurnMap& map);

class BurnMapMemo {
public:
    // Largest map kept, in bytes of its tables.
    static constexpr std::size_t kKeptBytes = std::size_t{64} << 20;

    // The map of these grains at this resolution: the one kept when it was
    // built for equal grains, else a new one, kept in place of the last.
    Result<std::shared_ptr<const BurnMap>> map_for(const std::vector<Grain>& grains, Resolution resolution);

private:
    std::mutex mutex_;
    std::vector<Grain> grains_;
    Resolution resolution_ = Resolution::normal;
    std::shared_ptr<const BurnMap> map_;
};

}  // namespace ketterly
