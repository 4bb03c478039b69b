/*
 * Writes a motor into a design file and decides which id and revision that file carries. The
 * target comes from the page or the save dialog and is locked before any identity is read from it.
 * Comparing the content hash with that identity settles the revision, and the motor is stamped
 * with the result before it is written. The library index and the unsaved-changes flag are touched
 * only after the write has succeeded.
 */
#include "library/save_design.hpp"

#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <mutex>

#include "design/design_file.hpp"
#include "design/design_id.hpp"
#include "files/atomic_write.hpp"
#include "files/file_names.hpp"
#include "files/page_paths.hpp"
#include "files/read_file.hpp"
#include "files/shared_folders.hpp"
#include "json/write.hpp"
#include "library/design_listing.hpp"
#include "platform/deep_link.hpp"
#include "platform/save_dialog.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

struct Identity {
    std::string id;
    std::uint32_t revision = 0;
    std::string content_sha256;
};

// All or nothing: a motor lacking any of the three values has no identity, because a revision can
// only be judged against the hash it was given for.
std::optional<Identity> design_identity(const Motor& m) {
    if (!m.id || !m.revision || !m.content_sha256) return std::nullopt;
    return Identity{*m.id, *m.revision, *m.content_sha256};
}

// Nanoseconds since 1970 (0 before), as a 128-bit count split in two halves.
std::pair<std::uint64_t, std::uint64_t> nanos_since_1970() {
    auto n = std::chrono::duration_cast<std::chrono::nanoseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
                 .count();
    // The count fits the low half, so the high half is 0, yet it still takes up eight bytes of the
    // input hashed in new_design_id.
    return {n < 0 ? 0 : static_cast<std::uint64_t>(n), 0};
}

// Writes the lowest byte first whatever the machine's own byte order: 0x0102 over two bytes
// becomes 02, 01.
void put_le(std::uint8_t* out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

Result<std::optional<fs::path>> ask_target(const AppHandle& app, const Motor& motor) {
    std::optional<fs::path> start;
    if (auto motors = motors_folder(app)) {
        std::error_code ec;
        fs::create_directories(*motors, ec);
        // A folder that cannot be created costs only the dialog's starting place, not the save.
        if (!ec && fs::is_directory(*motors, ec)) start = *motors;
    }
    return ask_save_path(app, "Save motor design", dialog_file_stem(motor.name, "Motor") + ".kty",
                         "Ketterly design", {"kty"}, start);
}

// The identity the saved file continues: the one in the target file, else the
// design's own.
std::optional<Identity> identity_at(const fs::path& target, const Motor& motor) {
    // No file yet, an unreadable one, or one with an incomplete identity falls through to the
    // motor's own identity instead of failing the save.
    if (auto bytes = read_whole_file(target, kMaxDesignFileBytes)) {
        if (auto file = read_design_file(*bytes)) {
            if (auto stored = design_identity(file->motor)) return stored;
        }
    }
    return design_identity(motor);
}

}  // namespace

std::string new_design_id(std::uint64_t nanos_within_second) {
    const auto [low, high] = nanos_since_1970();
    // Three 8-byte numbers and the 4-byte process id fill the 28 bytes exactly.
    std::array<std::uint8_t, 28> input{};
    put_le(input.data(), low, 8);
    put_le(input.data() + 8, high, 8);
    put_le(input.data() + 16, nanos_within_second, 8);
    put_le(input.data() + 24, static_cast<std::uint32_t>(::getpid()), 4);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char hex[] = "0123456789abcdef";
    std::string id = "ktd_";
    // The first 12 digest bytes give two digits each, so a byte 0xA7 adds "a7" and the total is 24
    // digits.
    for (int i = 0; i < 12; ++i) {
        id += hex[digest[i] >> 4];
        id += hex[digest[i] & 0x0F];
    }
    return id;
}

Result<std::optional<SaveOutcome>> save_design(const AppHandle& app, SaveRequest request,
                                               std::uint64_t unsaved_reports) {
    Motor& motor = request.motor;

    // 1. Target, and the identity the file continues.
    fs::path target;
    std::optional<Identity> identity;
    std::optional<fs::path> from;
    if (request.from) {
        auto checked = page_path(app, *request.from);
        if (!checked) return std::move(checked).take_error();
        from = std::move(*checked);
    }
    // Declared outside the branches so that it lasts until the write is done. It stays empty when
    // there is no app state, hence the test before unlocking.
    std::unique_lock<std::mutex> file_lock;
    if (request.path) {
        auto checked = page_path(app, *request.path);
        if (!checked) return std::move(checked).take_error();
        target = std::move(*checked);
        // Held from reading the identity to the rename, so that the case
        // loads never write an older copy of this file back over the save.
        if (app.state) file_lock = app.state->design_files.lock(target);
        identity = identity_at(target, motor);
    } else {
        auto chosen = ask_target(app, motor);
        if (!chosen) return std::move(chosen).take_error();
        if (!*chosen) return std::optional<SaveOutcome>{};
        target = **chosen;
        if (app.state) file_lock = app.state->design_files.lock(target);
        // A file picked in the dialog continues an identity only if it is the design's current
        // file. Otherwise identity stays empty and a new id is made, even when the pick overwrites
        // another design.
        if (from && is_same_file(*from, target)) identity = identity_at(target, motor);
    }

    // 2.-4. Identity of the saved file.
    const std::uint64_t nanos_a = nanos_since_1970().first % 1000000000ull;
    const std::string hash = compute_design_id(motor);
    SaveOutcome outcome;
    outcome.content_sha256 = hash;
    // An id that is_design_id rejects counts as none, and the save starts a new design at revision
    // 1.
    if (identity && platform::is_design_id(identity->id)) {
        outcome.id = identity->id;
        outcome.revision = identity->revision;
        // With revision 4 stored, an equal hash keeps 4 and a different one gives 5. The largest
        // value stays put, since adding one would wrap it to 0.
        if (identity->content_sha256 != hash && outcome.revision != UINT32_MAX) ++outcome.revision;
    } else {
        outcome.id = new_design_id(nanos_a);
        outcome.revision = 1;
    }

    // 5. A design saved under another id is a copy: the flight-export
    // settings belonged to the design it came from.
    outcome.copied = motor.id && *motor.id != outcome.id;
    if (outcome.copied) motor.flight_export.reset();

    // 6.-7. Write the file.
    motor.id = outcome.id;
    motor.revision = outcome.revision;
    motor.content_sha256 = outcome.content_sha256;
    auto text = write_design_file(motor, request.summary);
    if (!text) return std::move(text).take_error();
    auto written = write_file_atomic(target, *text);
    if (!written) return fail("Could not save the design: " + written.error());
    // The file is complete by now, so the lock is not held while the index is written.
    if (file_lock) file_lock.unlock();

    // 8. The library index, the unsaved-changes flag, the answer.
    if (auto motors = motors_folder(app)) outcome.index_error = write_motor_index(*motors).index_error;
    if (app.state) app.state->clear_unsaved_since(unsaved_reports);
    outcome.path = target.native();
    return std::optional<SaveOutcome>{std::move(outcome)};
}

OrderedJson write_save_outcome(const SaveOutcome& o) {
    OrderedJson out = OrderedJson::object();
    out["path"] = page_text_of_path(o.path);
    out["id"] = o.id;
    out["revision"] = o.revision;
    out["content_sha256"] = o.content_sha256;
    out["index_error"] = or_null(o.index_error);
    out["copied"] = o.copied;
    return out;
}

}  // namespace ketterly
