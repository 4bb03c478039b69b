#include "reference/reference_commands.hpp"

#include <system_error>

#include "files/atomic_write.hpp"
#include "files/read_file.hpp"
#include "platform/platform.hpp"
#include "reference/reference_designs.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace fs = std::filesystem;

CommandAnswer reference_designs_command(const CommandCall&) {
    OrderedJson designs = OrderedJson::array();
    for (const ReferenceDesign& d : reference_designs()) designs.push_back(reference_design_json(d));
    return CommandAnswer::value(std::move(designs));
}

CommandAnswer reference_document_command(const CommandCall&) {
    // The whole document as one text value, not as an object.
    return CommandAnswer::value(write_reference_registry());
}

std::optional<fs::path> hardware_profile_path() {
    auto folder = platform::data_folder();
    if (!folder) return std::nullopt;
    return *folder / "reference-hardware.json";
}

Status save_reference_hardware(const fs::path& path, const Hardware& hardware) {
    std::error_code ec;
    // A profile a newer Ketterly wrote may hold what this one cannot; it stays
    // until the user updates or removes it.
    if (fs::is_regular_file(path, ec))
        if (auto bytes = read_whole_file(path))
            if (auto newer = newer_hardware_document_version(*bytes))
                return fail("The saved hardware profile " + path.string() +
                            " was written by a newer Ketterly (hardware profile version " + std::to_string(*newer) +
                            "), and this one would lose what it holds, so it was left as it is. Update Ketterly, or "
                            "remove that file to keep this profile.");
    if (hardware.placeholder) {
        if (!fs::remove(path, ec) && ec && ec != std::errc::no_such_file_or_directory)
            return fail("Could not remove " + path.string() + ": " + ec.message());
        return {};
    }
    // The next start reads back only a profile without blockers: keeping any
    // other would be replaced by the placeholder without a word.
    if (const auto blockers = hardware_blockers(hardware); !blockers.empty()) {
        std::string text = "This hardware profile was not kept, because Ketterly could not use it next time:";
        for (const auto& b : blockers) text += " " + b;
        return fail(std::move(text));
    }
    if (path.has_parent_path()) KETTERLY_TRY(create_folder(path.parent_path()));
    return write_file_atomic(path, hardware_document_text(hardware));
}

CommandAnswer reference_hardware_command(const CommandCall&) {
    // Every problem with the stored profile falls back to the placeholder;
    // a profile that is there and cannot be used says why, in "fallback".
    auto path = hardware_profile_path();
    if (!path) return CommandAnswer::value(write_hardware(placeholder_hardware()));
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(*path, ec))) return CommandAnswer::value(write_hardware(placeholder_hardware()));
    StoredHardware stored{placeholder_hardware(), std::nullopt};
    if (auto bytes = read_whole_file(*path)) stored = hardware_from_document(*bytes);
    else stored.unused_because = "it could not be read (" + bytes.error() + ")";
    OrderedJson answer = write_hardware(stored.hardware);
    if (stored.unused_because)
        answer["fallback"] = with_full_stop("The saved hardware profile " + path->string() + " is not used: " +
                                            *stored.unused_because) +
                             " Ketterly's placeholder profile stands in until you enter your own hardware.";
    return CommandAnswer::value(std::move(answer));
}

CommandAnswer reference_hardware_default_query(const CommandCall&) {
    return CommandAnswer::value(placeholder_hardware_json());
}

CommandAnswer reference_hardware_save_query(const CommandCall& call) {
    auto hardware = read_hardware(call.args.json("hardware"));
    if (!hardware) return CommandAnswer::error(invalid_args_text(call.name, "hardware", hardware.error()));
    auto path = hardware_profile_path();
    if (!path) return CommandAnswer::error("Could not find a folder to keep the hardware profile in.");
    if (auto saved = save_reference_hardware(*path, *hardware); !saved) return CommandAnswer::error(saved.error());
    return CommandAnswer::value(nullptr);
}

}  // namespace ketterly
