#pragma once
// Self-update: the manifest at the update address names the newest release,
// its tarball and the tarball's signature. A release is installed only after
// its signature holds against the configured key and its signed version equals
// the manifest's and is newer than the running one; it is unpacked into a
// fresh folder of its own and switched in with one rename.
//
// Manifest (JSON): {"version": "0.35.0", "notes": "...",
//   "platforms": {"linux-x86_64": {"url": "https://.../ketterly-0.35.0.tar.gz",
//                                  "signature": "<base64 of the minisign file>"}}}
//
// Installed layout: <root>/versions/<folder>/bin/ketterly, and <root>/current,
// a symbolic link to the folder in use.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace ketterly::update {

struct UpdateConfig {
    std::string endpoint;       // the manifest's address
    std::string public_key;     // one line of base64, see minisign.hpp
    std::string current_version;
    std::string platform = "linux-x86_64";
};

struct Release {
    std::string version;
    std::string notes;
    std::string url;
    std::string signature;
};

// True when the configuration has both an update address and its key: only
// then can this copy update itself.
bool can_update_itself(const UpdateConfig& config);

// The newest release when it is newer than the running version, else nothing.
// Failures carry the reason alone (the command adds its own opening words).
Result<std::optional<Release>> check_for_update(const UpdateConfig& config);

// The same from the manifest's text, as the update host sent it.
Result<std::optional<Release>> read_manifest(std::string_view text, const UpdateConfig& config);

// Percent of a download from the bytes received so far; nothing when the
// length was not announced or is zero.
std::optional<int> download_percent(std::uint64_t received, std::optional<std::uint64_t> total);

// The bytes received so far of one download and the percent each new chunk
// makes of the announced length.
struct DownloadProgress {
    std::uint64_t received = 0;
    std::optional<int> add(std::size_t chunk, std::optional<std::uint64_t> total) {
        received += chunk;
        return download_percent(received, total);
    }
};

// Each received chunk's length and the announced total length.
using ChunkReport = std::function<void(std::size_t chunk, std::optional<std::uint64_t> total)>;

// The whole body of `url`; a status outside 200-299 fails with
// "Download request failed with status: <code> <reason>".
Result<std::string> download(const std::string& url, const ChunkReport& on_chunk);

// Checks the signature and versions of a downloaded tarball (nothing on disk).
Status verify_release(const UpdateConfig& config, const Release& release, std::string_view tarball);

// Unpacks a verified tarball into a fresh folder under <root>/versions and
// makes <root>/current point at it; answers the new program's path.
Result<std::filesystem::path> install_tarball(const std::filesystem::path& root, const Release& release,
                                              std::string_view tarball);

// The install root of the running program: <root>/versions/<folder>/bin/ketterly.
Result<std::filesystem::path> install_root_of(const std::filesystem::path& program);

}  // namespace ketterly::update
