#include "reference/reference_commands.hpp"

#include <system_error>

#include "files/atomic_write.hpp"
#include "files/read_file.hpp"
#include "platform/platform.hpp"
#include "reference/reference_designs.hpp"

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
    if (hardware.placeholder) {
        if (!fs::remove(path, ec) && ec && ec != std::errc::no_such_file_or_directory)
            return fail("Could not remove " + path.string() + ": " + ec.message());
        return {};
    }
    if (path.has_parent_path()) KETTERLY_TRY(create_folder(path.parent_path()));
    return write_file_atomic(path, hardware_document_text(hardware));
}

CommandAnswer reference_hardware_command(const CommandCall&) {
    // Every problem with the stored profile falls back to the placeholder.
    Hardware hardware = placeholder_hardware();
    if (auto path = hardware_profile_path())
        if (auto bytes = read_whole_file(*path)) hardware = usable_hardware_from_document(*bytes);
    return CommandAnswer::value(write_hardware(hardware));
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
