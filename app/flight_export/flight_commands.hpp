#pragma once
// The hand-off of a motor to the flight program (Skarrow): what a flight
// motor would hold for the design on screen, writing one to a file the user
// picks or into the flight program's folder, and bringing that copy up to
// date after a save. Thin handlers over bodies that know no router.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command/command_row.hpp"
#include "design/motor.hpp"
#include "flight_export/motor_dimensions.hpp"
#include "flight_export/written_flight_motor.hpp"
#include "prediction/prediction_request.hpp"
#include "support/result.hpp"

namespace ketterly {

// The rows of this subsystem's commands in the command table.
std::vector<CommandEntry> flight_export_command_rows();

struct FlightState {
    MotorDimensions dimensions;
    std::optional<std::string> case_text;  // "Tube (revision 2)"
    std::optional<std::string> case_unread;  // why the linked case's file could not be read
    std::string curve;                     // "standard" or "erosive"
    std::optional<std::string> erosive_method;
    std::optional<WrittenFlightMotor> last;
    bool behind = false;
    // The flight-motor version of that copy when a newer Ketterly wrote it:
    // neither a save nor a send replaces it then.
    std::optional<uint64_t> newer_version;
};

// Reads only the Cases folder and the design's copy in the flight program's
// folder; runs no simulation.
FlightState flight_state_body(const std::filesystem::path& shared, const Motor& motor, double propellant_mass,
                              const std::optional<Live>& live);
OrderedJson write_flight_state(const FlightState& state);

struct FlightExportAnswer {
    std::string path;  // as the page shows it
    bool shared = false;
    std::optional<WrittenFlightMotor> sent;
    std::vector<std::string> notes;
};

// None when the user cancelled the save dialog. Refusals and notes give their
// quantities in `units`.
Result<std::optional<FlightExportAnswer>> export_skarrow_body(const AppHandle& app, const Motor& motor,
                                                              const std::string& curve,
                                                              const std::optional<Live>& live,
                                                              const std::optional<std::string>& path,
                                                              const std::string& to,
                                                              UnitSystem units = UnitSystem::si);
OrderedJson write_flight_export_answer(const FlightExportAnswer& answer);

struct ResendReport {
    bool updated = false;
    bool failed = false;
    std::string message;
    std::optional<WrittenFlightMotor> sent;
    std::vector<std::string> notes;
};

// None when the flight program's folder holds no copy of this design.
Result<std::optional<ResendReport>> resend_skarrow_body(const AppHandle& app, const Motor& motor,
                                                        const std::optional<Live>& live,
                                                        const std::optional<std::string>& path,
                                                        UnitSystem units = UnitSystem::si);
OrderedJson write_resend_report(const ResendReport& report);

// The words naming the curve of a copy: "the erosive prediction (M-TL)",
// "the erosive prediction", "the standard simulation".
std::string curve_description(const WrittenFlightMotor& written);

// The document as the flight motor's file holds it: two spaces per level,
// one line end.
std::string flight_motor_text(const Json& document);

CommandAnswer flight_state_command(const CommandCall& call);
CommandAnswer export_skarrow_command(const CommandCall& call);
CommandAnswer resend_skarrow_command(const CommandCall& call);
// Shows Thrust Curves/Ketterly in the file manager.
CommandAnswer open_flight_folder_command(const CommandCall& call);
// Whether the flight program reads flight-motor files; every failure answers false.
CommandAnswer skarrow_accepts_query(const CommandCall& call);

}  // namespace ketterly
