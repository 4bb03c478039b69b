/*
 * Finds, downloads, verifies and installs a new release. check_for_update fetches the manifest and
 * read_manifest turns it into a Release, or into nothing when it is not newer; the caller then
 * passes that Release through download, verify_release and install_tarball, in that order.
 * install_tarball does not check the signature itself, so verify_release has to come first. Both
 * network requests go through fetch, whose curl callbacks share one Transfer. An installation is a
 * folder under versions, chosen by the link named current.
 */
#include "update/updater.hpp"

#include <curl/curl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <system_error>

#include "family/presence.hpp"
#include "files/atomic_write.hpp"
#include "json/parse.hpp"
#include "update/minisign.hpp"

extern char** environ;

namespace ketterly::update {

namespace fs = std::filesystem;

namespace {

// curl's global setup must not run twice at once, so the first fetch on whichever thread does it
// and others wait.
void global_curl_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string reason_phrase(long status) {
    switch (status) {
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 410: return "Gone";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        default: return "";
    }
}

// The most a manifest or an installer may hold: a host that sends more is
// misconfigured or hostile, and must not fill the memory.
constexpr std::size_t kManifestLimit = std::size_t{1} << 20;     // 1 MiB
constexpr std::size_t kInstallerLimit = std::size_t{512} << 20;  // 512 MiB

// Lives on fetch's stack for one request. The callbacks write why they stopped into it, because
// curl itself reports just a write error.
struct Transfer {
    std::string body;
    std::size_t limit = 0;
    bool too_large = false;
    std::string status_line;
    // Stays empty when the server states no length; progress then has no percentage.
    std::optional<std::uint64_t> total;
    const ChunkReport* on_chunk = nullptr;
    CURL* handle = nullptr;
    bool status_checked = false;
    // 0 means that no HTTP response arrived, as when the connection failed.
    long status = 0;
};

// Runs once per header line, for redirect responses too. Returning the full size tells curl to go
// on.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        t->status_line = std::string(line);  // the last response of redirects wins
    }
    return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    // The status is checked at the first chunk, so an error page is neither stored nor reported as
    // download progress.
    if (!t->status_checked) {
        t->status_checked = true;
        curl_easy_getinfo(t->handle, CURLINFO_RESPONSE_CODE, &t->status);
        if (t->status < 200 || t->status > 299) return 0;  // ends the transfer; reported by the caller
        // curl answers -1 for an unknown length, which leaves total empty.
        curl_off_t length = -1;
        curl_easy_getinfo(t->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length >= 0) t->total = static_cast<std::uint64_t>(length);
    }
    // Checked before appending, so the body never grows past the limit, even when the stated
    // length is missing or wrong.
    if (t->body.size() + size * count > t->limit) {
        t->too_large = true;
        return 0;  // ends the transfer; reported by the caller
    }
    t->body.append(data, size * count);
    if (t->on_chunk && *t->on_chunk) (*t->on_chunk)(size * count, t->total);
    return size * count;
}

// HTTP/2 sends no phrase, so a line such as "HTTP/2 404 " falls through to the table and becomes
// "404 Not Found". A code missing from the table is shown as the bare number.
std::string status_text(const Transfer& t) {
    // "HTTP/1.1 404 Not Found": the code and the server's phrase.
    std::string_view line = t.status_line;
    const auto first = line.find(' ');
    if (first != std::string_view::npos) {
        std::string_view rest = line.substr(first + 1);
        const auto second = rest.find(' ');
        if (second != std::string_view::npos && !rest.substr(second + 1).empty()) return std::string(rest);
    }
    const std::string phrase = reason_phrase(t.status);
    return std::to_string(t.status) + (phrase.empty() ? "" : " " + phrase);
}

Result<std::string> fetch(const std::string& url, const ChunkReport* on_chunk, std::string_view what,
                          std::size_t limit) {
    global_curl_init();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return fail("The network library could not start.");
    Transfer t;
    t.on_chunk = on_chunk;
    t.limit = limit;
    t.handle = curl.get();
    char error[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
    // Only web addresses: a manifest must not point the download at a file.
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    // The first address may be plain http, but a redirect is followed only to https.
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 20L);
    // There is no limit on the total time: a large download may take long, and is given up when it
    // stays below 1 byte per second for 60 seconds.
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, 60L);
    // Keeps curl from using signals for its timeouts, which would be unsuitable in a program with
    // several threads.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "Ketterly updater");
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &t);
    const CURLcode code = curl_easy_perform(curl.get());

    // A response without a body never reaches on_body, so its status has to be read here.
    if (!t.status_checked) curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &t.status);
    // Status and size are tested before curl's own code: a stop by on_body also appears there as a
    // write error, which would hide the real reason.
    if (t.status != 0 && (t.status < 200 || t.status > 299))
        return fail(std::string(what) + " request failed with status: " + status_text(t));
    if (t.too_large)
        return fail(std::string(what) + " stopped: the update host sent more than " +
                    std::to_string(limit >> 20) + " MiB, more than any release needs. The update host may be "
                    "misconfigured; try again later.");
    // curl does not fill the error buffer for every failure; the general text for the code stands
    // in when it is empty.
    if (code != CURLE_OK)
        return fail(std::string(what) + " failed: " + (error[0] ? std::string(error) : curl_easy_strerror(code)));
    return std::move(t.body);
}

// A missing member and one that is not a string both give empty text, so callers test for
// emptiness alone.
std::string text_member(const Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

bool can_update_itself(const UpdateConfig& config) {
    // Both are build settings: an address without its key could find an update but never trust it.
    return !config.endpoint.empty() && !config.public_key.empty();
}

// The messages start in lower case because the commands put "Could not check for updates: " in
// front of them.
Result<std::optional<Release>> check_for_update(const UpdateConfig& config) {
    if (!can_update_itself(config))
        return fail("this copy was built without an update address and key, so it cannot update itself.");
    auto body = fetch(config.endpoint, nullptr, "Manifest", kManifestLimit);
    if (!body) return std::move(body).take_error();
    return read_manifest(*body, config);
}

// Three outcomes: an error for an unusable manifest, an empty optional when there is nothing
// newer, and otherwise a Release with version, url and signature filled in. Notes may be empty.
Result<std::optional<Release>> read_manifest(std::string_view text, const UpdateConfig& config) {
    auto manifest = parse_json(text);
    if (!manifest || !manifest->is_object()) return fail("the update manifest is not a JSON object.");

    Release release;
    release.version = text_member(*manifest, "version");
    if (release.version.empty()) return fail("the update manifest names no version.");
    release.notes = text_member(*manifest, "notes");
    // Compared before the platforms are read, so a copy that is up to date gets no error when the
    // manifest lacks its platform.
    if (platform::parse_version(release.version) <= platform::parse_version(config.current_version))
        return std::optional<Release>{};

    auto platforms = manifest->find("platforms");
    if (platforms == manifest->end() || !platforms->is_object() || !platforms->contains(config.platform) ||
        !(*platforms)[config.platform].is_object())
        return fail("the update manifest has no release for " + config.platform + ".");
    const Json& entry = (*platforms)[config.platform];
    release.url = text_member(entry, "url");
    release.signature = text_member(entry, "signature");
    if (release.url.empty() || release.signature.empty())
        return fail("the update manifest's release for " + config.platform + " lacks its url or signature.");
    return std::optional<Release>{std::move(release)};
}

// The product is formed in 128 bits, so it cannot overflow. 50 of 200 bytes give 25; more bytes
// than announced stay at 100. An unknown or zero total gives no percentage, which also avoids
// dividing by zero.
std::optional<int> download_percent(std::uint64_t received, std::optional<std::uint64_t> total) {
    if (!total || *total == 0) return std::nullopt;
    const unsigned __int128 percent = static_cast<unsigned __int128>(received) * 100 / *total;
    return percent > 100 ? 100 : static_cast<int>(percent);
}

Result<std::string> download(const std::string& url, const ChunkReport& on_chunk) {
    return fetch(url, &on_chunk, "Download", kInstallerLimit);
}

Status verify_release(const UpdateConfig& config, const Release& release, std::string_view tarball) {
    auto key = read_public_key(config.public_key);
    if (!key) return std::move(key).take_error();
    auto comment = verify_signature(*key, release.signature, tarball);
    if (!comment) return std::move(comment).take_error();
    auto signed_version = trusted_version(*comment);
    if (!signed_version) return fail("The update's signature does not name its version.");
    // The manifest's version is not itself signed, so it must agree with the version in the signed
    // comment. Without this, a correctly signed older tarball could be announced under a newer
    // number.
    if (platform::parse_version(*signed_version) != platform::parse_version(release.version))
        return fail("The update's signature is for version " + *signed_version + ", not the announced " +
                    release.version + ".");
    // read_manifest made this comparison with the announced version; here it is made with the
    // signed one, whatever path the Release took to get here.
    if (platform::parse_version(*signed_version) <= platform::parse_version(config.current_version))
        return fail("The signed update is version " + *signed_version + ", which is not newer than this copy (" +
                    config.current_version + ").");
    return {};
}

// Works on the path's text alone: /opt/k/versions/0.35.0-17/bin/ketterly gives /opt/k. Any other
// layout, such as /usr/bin/ketterly, is refused.
Result<fs::path> install_root_of(const fs::path& program) {
    const fs::path version_folder = program.parent_path().parent_path();
    if (program.parent_path().filename() != "bin" || version_folder.parent_path().filename() != "versions")
        return fail("This copy of Ketterly was not installed in a folder that can update itself; "
                    "install the new version with your package manager.");
    return version_folder.parent_path().parent_path();
}

// Unpacks into a hidden folder, renames that into place and switches the link last, so a failure
// before the switch leaves the current version in use. Earlier version folders are not removed
// here.
Result<fs::path> install_tarball(const fs::path& root, const Release& release, std::string_view tarball) {
    std::error_code ec;
    const fs::path versions = root / "versions";
    KETTERLY_TRY(create_folder(versions));

    // A folder name no earlier install used, so nothing running is overwritten.
    const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    // The version becomes part of a folder name, so other characters, a slash among them, turn
    // into underscores: "1.0/b" becomes "1.0_b".
    std::string safe_version;
    for (char c : release.version)
        safe_version += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-') ? c : '_';
    const std::string name = safe_version + "-" + std::to_string(stamp);
    // The partial folder sits beside its final place, so the later rename stays within one
    // directory and needs no copying.
    const fs::path partial = versions / ("." + name + ".partial");
    const fs::path folder = versions / name;
    const fs::path archive = versions / ("." + name + ".tar.gz");

    auto cleanup = [&] {
        fs::remove_all(partial, ec);
        fs::remove(archive, ec);
    };
    {
        // The inner block closes the file before tar opens it. The flush brings out write errors,
        // such as a full disk, while they can still be reported.
        std::ofstream out(archive, std::ios::binary);
        out.write(tarball.data(), static_cast<std::streamsize>(tarball.size()));
        if (!out.flush()) {
            cleanup();
            return fail("Could not write " + archive.string() + ".");
        }
    }
    // tar does not create the folder given with -C, so it has to exist beforehand.
    fs::create_directories(partial, ec);
    // The argument list holds bare pointers into these two strings, so they need names that
    // outlive the spawn.
    const std::string archive_text = archive.string(), partial_text = partial.string();
    const char* argv[] = {"tar", "-xzf", archive_text.c_str(), "-C", partial_text.c_str(), "--no-same-owner",
                          "--no-overwrite-dir", nullptr};
    pid_t pid = 0;
    int status = 0;
    // The tests run in order: tar started, was waited for, ended normally, and returned 0. waitpid
    // is skipped when the start failed, as there is no process to wait for.
    if (posix_spawnp(&pid, "tar", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        cleanup();
        return fail("The downloaded archive could not be unpacked.");
    }
    fs::remove(archive, ec);
    // Checked before the rename, so an archive without the program never becomes a version folder
    // that the link could name.
    if (!fs::is_regular_file(partial / "bin" / "ketterly")) {
        cleanup();
        return fail("The downloaded archive does not hold bin/ketterly.");
    }
    fs::rename(partial, folder, ec);
    if (ec) {
        cleanup();
        return fail("Could not move the new version into place: " + ec.message());
    }

    // One rename replaces the link: a start at any moment finds the old
    // version or the new one, never neither.
    const fs::path link = root / "current";
    // A symlink cannot be created over an existing name, so it is made under a temporary one and
    // renamed. Its target is relative to the root, as in versions/0.35.0-17, and still holds if
    // the whole root is moved.
    const fs::path next_link = root / (".current-" + name);
    fs::create_directory_symlink(fs::path("versions") / name, next_link, ec);
    if (!ec) fs::rename(next_link, link, ec);
    if (ec) {
        fs::remove(next_link, ec);
        return fail("Could not switch to the new version: " + ec.message());
    }
    return link / "bin" / "ketterly";
}

}  // namespace ketterly::update
