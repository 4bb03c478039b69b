/*
 * Answers page requests from the table of embedded files and writes the security policy for the
 * page. A request path loses its query and fragment, is compared with the bridge path and then
 * with the table, and takes its media type from its extension. File bytes are handed out as views,
 * not copies.
 */
#include "page/web_assets.hpp"

namespace ketterly::platform {

namespace {

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::string media_type_for(std::string_view path) {
    if (ends_with(path, ".html")) return "text/html; charset=utf-8";
    if (ends_with(path, ".js") || ends_with(path, ".mjs")) return "text/javascript; charset=utf-8";
    if (ends_with(path, ".css")) return "text/css; charset=utf-8";
    if (ends_with(path, ".png")) return "image/png";
    if (ends_with(path, ".svg")) return "image/svg+xml";
    if (ends_with(path, ".json")) return "application/json";
    return "application/octet-stream";
}

// Each directive starts from the same origin list; the digests are added to script-src alone.
std::string content_security_policy(std::string_view own_source, std::span<const std::string_view> script_digests) {
    std::string own = "'self'";
    // Keeps 'self' from being listed twice when the page's origin is already 'self'.
    if (own_source != own) {
        own += ' ';
        own += own_source;
    }
    std::string scripts = own;
    for (std::string_view digest : script_digests) {
        scripts += ' ';
        scripts += digest;
    }
    return "default-src " + own + "; style-src " + own + " 'unsafe-inline'; img-src " + own +
           " data: blob:; connect-src " + own + "; script-src " + scripts;
}

std::optional<ServedFile> find_page_file(std::string_view request_path, std::string_view bridge) {
    // Without a query or fragment find_first_of gives npos, and substr then keeps the whole path.
    std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
    if (path.empty() || path == "/") path = "/index.html";
    // The result views the caller's bridge text, which must outlive it.
    if (path == kBridgePath) return ServedFile{bridge, media_type_for(path)};
    // Paths must match exactly, letter case included; nothing is normalised, so "/../x" is just a
    // name that matches no entry.
    for (const WebAsset& asset : embedded_web_assets()) {
        if (path == asset.path)
            return ServedFile{std::string_view(reinterpret_cast<const char*>(asset.data), asset.size),
                              media_type_for(path)};
    }
    return std::nullopt;
}

namespace {

std::string_view embedded_file(std::string_view path) {
    for (const WebAsset& asset : embedded_web_assets())
        if (path == asset.path) return {reinterpret_cast<const char*>(asset.data), asset.size};
    // An unlisted path gives an empty view, not an error.
    return {};
}

}  // namespace

std::string_view window_bridge_script() { return embedded_file("/bridge/window.js"); }

std::string_view http_bridge_script() { return embedded_file("/bridge/serve.js"); }

}  // namespace ketterly::platform
