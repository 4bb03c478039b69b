#pragma once
// The one road from a saved design and the Export page's choices to a built
// flight motor: the typed settings checked, the thrust curve made, the
// linked case found, the dimensions resolved, the builder run. Shared by the
// export and the re-send after a save.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ballistics/run_memo.hpp"
#include "design/motor.hpp"
#include "flight_export/build_flight_motor.hpp"
#include "flight_export/written_flight_motor.hpp"
#include "prediction/prediction_request.hpp"
#include "support/result.hpp"
#include "support/unit_words.hpp"

namespace ketterly {

// What the command supplies for one export.
struct FlightExportContext {
    std::string generator;                 // "Ketterly 0.34.0"
    std::string written_utc;               // "2024-05-01T12:00:00Z"
    std::optional<std::string> file_name;  // the design file's name in the design library
    RunMemo* runs = nullptr;               // where the design's standard run may already be kept
    UnitSystem units = UnitSystem::si;     // of the sentences for the user
};

// The first failure, unchanged, or the built motor. `choice` "erosive" asks
// for the erosive curve; `written` is the copy already in the flight
// program's folder, whose erosive method an erosive curve keeps.
Result<BuiltFlightMotor> prepare_flight_motor(const std::filesystem::path& shared_folder, const Motor& motor,
                                              std::string_view choice, const std::optional<Live>& live,
                                              const std::optional<WrittenFlightMotor>& written,
                                              const FlightExportContext& context);

}  // namespace ketterly
