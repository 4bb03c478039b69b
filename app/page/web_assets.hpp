#pragma once
// The page's files as built into the program, and how they are served: the
// media type of each and the security policy that comes with the page.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ketterly::platform {

struct WebAsset {
    const char* path;  // absolute, "/index.html"
    const unsigned char* data;
    std::size_t size;
};

// Every page file, embedded at build time.
std::span<const WebAsset> embedded_web_assets();

// The SHA-256 digest of every embedded script file, computed at build time, in
// the policy's source form ("'sha256-<base64 of the digest>'", 53 characters),
// sorted by their text.
std::span<const std::string_view> embedded_script_digests();

struct ServedFile {
    std::string_view bytes;
    std::string media_type;
};

// The file for a request path ("/" and "" mean "/index.html"; a query or a
// fragment is ignored). The bridge script "/ketterly-bridge.js" is not a page
// file: each shell serves its own, given here as `bridge`.
std::optional<ServedFile> find_page_file(std::string_view request_path, std::string_view bridge);

// The media type by extension: HTML, script, style sheet, PNG, SVG, JSON, or
// bytes for anything else.
std::string media_type_for(std::string_view path);

// The Content-Security-Policy served with the page: only the page's own
// files, inline styles, data: and blob: images, and connections to the
// shell's own origin. `own_source` names the page's origin in the policy's
// source form; a custom scheme's origin is opaque, so the window names its
// scheme ("ketterly-app:") beside 'self'.
// Scripts: the page's origin and the digests of its script files. Browsers
// check a digest only against inline scripts or scripts loaded with an
// integrity attribute, so the origin is what lets the page's own files load;
// the digests still keep every inline script and handler attribute out
// ('unsafe-inline' is never given).
std::string content_security_policy(std::string_view own_source = "'self'",
                                    std::span<const std::string_view> script_digests = embedded_script_digests());

inline constexpr std::string_view kBridgePath = "/ketterly-bridge.js";

// The page's `invoke` and `listen` over the window's script message handler.
std::string_view window_bridge_script();
// The same two over HTTP to serve mode, with the token from the page address.
std::string_view http_bridge_script();

}  // namespace ketterly::platform
