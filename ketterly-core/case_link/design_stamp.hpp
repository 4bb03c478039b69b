#pragma once
// The identity under which a design was last saved. Whether the design has
// changed since is told by comparing the stamp's hash with the hash of the
// design's content now.
#include <cstdint>
#include <optional>
#include <string>

#include "design/motor.hpp"

namespace ketterly {

struct DesignStamp {
    std::string id;
    std::string content_sha256;
    uint32_t revision = 0;

    friend bool operator==(const DesignStamp&, const DesignStamp&) = default;
};

// The design's id, content hash and revision when it carries all three, as
// they stand (callers test the id's form); none otherwise.
inline std::optional<DesignStamp> saved_design_stamp(const Motor& motor) {
    if (!motor.id || !motor.revision || !motor.content_sha256) return std::nullopt;
    return DesignStamp{*motor.id, *motor.content_sha256, *motor.revision};
}

}  // namespace ketterly
