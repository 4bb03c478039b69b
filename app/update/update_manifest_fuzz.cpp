// Feeds arbitrary bytes to the reading of the update manifest, as the update
// host sends it, and of the signature it carries: the release a manifest
// names is newer than the running copy and has its address and signature, a
// refusal has its reason, and a signature holds only as the key's own, over
// the tarball it was made for and for the version announced. The minisign
// readers also take the bytes as a key, a signature and a trusted comment.
//
// The seeds' signatures were made with a key whose secret was thrown away;
// its public half is the key below.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "family/presence.hpp"
#include "update/minisign.hpp"
#include "update/updater.hpp"

namespace {

using namespace ketterly;
using namespace ketterly::update;

constexpr std::string_view kPublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkKUldSTFpYUjBaWEpzZVJHS1daczFDOHNHN3RZdlBmcEhTTmdMZnpPd1k0Wn"
    "ZpK2I3YWVxWDQyZ0IK";
constexpr std::string_view kTarball = "the release tarball of Ketterly 0.35.0";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const UpdateConfig config{.endpoint = "https://updates.example/ketterly/latest.json",
                                     .public_key = std::string(kPublicKey),
                                     .current_version = "0.34.0"};
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto found = read_manifest(text, config);
    if (!found) {
        if (found.error().empty()) std::abort();
    } else if (*found) {
        const Release& release = **found;
        if (release.url.empty() || release.signature.empty()) std::abort();
        if (!(platform::parse_version(release.version) > platform::parse_version(config.current_version)))
            std::abort();
        if (verify_release(config, release, kTarball)) {
            // Only the key's own signature passes, and it names a newer version.
            auto key = read_public_key(config.public_key);
            if (!key) std::abort();
            auto comment = verify_signature(*key, release.signature, kTarball);
            if (!comment || !trusted_version(*comment)) std::abort();
            if (platform::parse_version(*trusted_version(*comment)) != platform::parse_version(release.version))
                std::abort();
        }
    }

    // The same bytes as a configured key, a signature and a trusted comment.
    if (auto key = read_public_key(text)) (void)verify_signature(*key, text, kTarball);
    if (auto key = read_public_key(config.public_key)) (void)verify_signature(*key, text, text);
    (void)trusted_version(text);
    if (auto bytes = base64_decode(text)) (void)base64_encode(bytes->data(), bytes->size());
    return 0;
}
