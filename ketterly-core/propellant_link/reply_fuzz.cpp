// Feeds arbitrary bytes to the reply reader: a reply it takes comes back the
// same when written and read again, and a file it refuses always gets one of
// the listing's sentences.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/write.hpp"
#include "propellant_link/reply.hpp"
#include "propellant_link/reply_listing.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ketterly;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto reply = read_reply(bytes);
    if (!reply) {
        const std::string reason = unreadable_reply_reason(bytes);
        if (reason.empty() || reason.back() != '.') std::abort();
        return 0;
    }
    const std::string written = to_compact(write_reply(*reply));
    auto again = read_reply(written);
    if (!again) std::abort();
    if (to_compact(write_reply(*again)) != written) std::abort();
    return 0;
}
