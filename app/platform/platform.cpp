/*
 * Finds the user's folders from environment variables and hands links, files and folders to the
 * desktop through an external program. The private helpers answer an empty optional when a
 * variable or setting is unusable, and the public folder functions turn that into a fallback or a
 * failure sentence. Nothing is cached, so a changed environment takes effect at the next call.
 * Opening a target first builds an argument vector and then spawns it, with no shell between that
 * would need quoting.
 */
#include "platform/platform.hpp"

#include <gio/gio.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <system_error>

#include "files/read_file.hpp"

namespace ketterly::platform {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> env_text(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

std::optional<fs::path> home_folder() {
    auto home = env_text("HOME");
    if (!home || !fs::path(*home).is_absolute()) return std::nullopt;
    return fs::path(*home);
}

// XDG base folders: the variable when it holds an absolute path, else the
// given folder under $HOME (relative values are to be ignored by the rules).
std::optional<fs::path> xdg_base(const char* variable, const char* under_home) {
    // With HOME=/home/u, an XDG_DATA_HOME of "data" is relative and gives /home/u/.local/share. An
    // absolute value is returned before HOME is looked at, so it works even where HOME is unset.
    if (auto value = env_text(variable); value && fs::path(*value).is_absolute()) return fs::path(*value);
    auto home = home_folder();
    if (!home) return std::nullopt;
    return *home / under_home;
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs: a line XDG_DOCUMENTS_DIR="$HOME/Docs"
// holding either an absolute path or one relative to $HOME.
std::optional<fs::path> user_dirs_documents(const fs::path& home) {
    auto config = xdg_base("XDG_CONFIG_HOME", ".config");
    if (!config) return std::nullopt;
    auto bytes = read_whole_file(*config / "user-dirs.dirs");
    if (!bytes) return std::nullopt;
    std::istringstream in(*bytes);
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        // The key must stand at the very start of the line, which passes over commented lines such
        // as "#XDG_DOCUMENTS_DIR=". The first line that matches decides, because every path below
        // returns.
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        // The length test matters for a lone quote, which is both the first and the last character
        // and would otherwise pass as a quoted value.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
        value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) {
            // For "$HOME/Docs" this leaves "/Docs", and the loop strips it to "Docs". The slash
            // has to go, since joining a path with an absolute one discards the left side and
            // would give /Docs.
            std::string rest = value.substr(5);
            while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
            // "$HOME/" alone means the desktop has no Documents folder of its own.
            if (rest.empty()) return std::nullopt;
            return home / rest;
        }
        if (fs::path(value).is_absolute()) return fs::path(value);
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

Result<fs::path> documents_folder() {
    auto home = home_folder();
    if (!home) return fail("Could not find the Documents folder.");
    // A missing or unusable user-dirs.dirs is no failure here; it leads to $HOME/Documents.
    if (auto configured = user_dirs_documents(*home)) return *configured;
    return *home / "Documents";
}

Result<fs::path> data_folder() {
    auto base = xdg_base("XDG_DATA_HOME", ".local/share");
    if (!base) return fail("Could not find the folder for application data: HOME is not set.");
    return *base / kAppId;
}

Result<fs::path> config_folder() {
    auto base = xdg_base("XDG_CONFIG_HOME", ".config");
    if (!base) return fail("Could not find the folder for application settings: HOME is not set.");
    return *base / kAppId;
}

Result<fs::path> own_program_path() {
    std::error_code ec;
    fs::path path = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fail("Could not find the program's own file: " + ec.message() + ".");
    return path;
}

std::vector<std::string> open_arguments(const std::string& program, const std::string& target) {
    std::vector<std::string> argv{program};
    const std::string_view gio_suffix = "/gio";
    // The slash in the suffix makes /usr/bin/gio match but not /opt/mygio. The size test comes
    // first because the subtraction is unsigned and would wrap for a shorter name.
    if (program == "gio" || (program.size() >= gio_suffix.size() &&
                             program.compare(program.size() - gio_suffix.size(), gio_suffix.size(), gio_suffix) == 0))
        argv.push_back("open");
    argv.push_back(target.starts_with('-') ? "./" + target : target);
    return argv;
}

Status gio_open(const std::string& target, const std::string& what) {
    // "gio open" hands the target to the desktop's registered handler and
    // returns; we start it and do not wait, so a target nobody handles is
    // not reported here, just as a double-click on it would not be.
    gchar* program = g_find_program_in_path("gio");
    if (program == nullptr) program = g_find_program_in_path("xdg-open");
    if (program == nullptr)
        return fail("Could not ask the system to open " + what +
                    ": neither gio nor xdg-open is installed.");
    std::vector<std::string> arguments = open_arguments(program, target);
    std::vector<gchar*> argv;
    // These pointers borrow the strings' own buffers, so `arguments` must neither change nor go
    // out of scope before the spawn has returned.
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    GError* error = nullptr;
    // With no child handle requested, GLib reaps the process itself and no zombie is left behind.
    const gboolean started = g_spawn_async(
        nullptr, argv.data(), nullptr,
        static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
        nullptr, nullptr, &error);
    // open_arguments copied the name, so it can be released here for both outcomes.
    g_free(program);
    if (!started) {
        std::string message = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        return fail("Could not ask the system to open " + what + ": " + message);
    }
    return {};
}

bool gio_link_handler_is(const fs::path& program) {
    GAppInfo* handler = g_app_info_get_default_for_uri_scheme(kLinkScheme);
    if (handler == nullptr) return false;
    bool same = false;
    if (const char* executable = g_app_info_get_executable(handler); executable != nullptr) {
        gchar* found = g_find_program_in_path(executable);
        if (found != nullptr) {
            std::error_code a, b;
            // Resolving symbolic links lets a link in a bin folder equal the file it points to. A
            // path that cannot be resolved counts as a different program.
            const fs::path handler_path = fs::canonical(found, a);
            const fs::path own_path = fs::canonical(program, b);
            same = !a && !b && handler_path == own_path;
            g_free(found);
        }
    }
    // The executable's name belongs to the handler, so the handler is released only after the last
    // use of it.
    g_object_unref(handler);
    return same;
}

}  // namespace ketterly::platform
