#pragma once
// The family's exchange folder, Documents/Brennock, and the subfolders the
// programs of the family share. Each subfolder belongs to one writer; the
// names are spelled here only. Nothing here touches the disk.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ketterly::exchange {

inline constexpr std::string_view kSharedFolder = "Brennock";  // under the Documents folder

inline constexpr std::string_view kMotors = "Motors";            // the design library
inline constexpr std::string_view kPropellants = "Propellants";  // the propellant library
inline constexpr std::string_view kBatches = "Batches";
inline constexpr std::string_view kFirings = "Firings";
inline constexpr std::string_view kCampaigns = "Campaigns";
inline constexpr std::string_view kTestPlans = "Test plans";
inline constexpr std::string_view kPredictions = "Predictions";
inline constexpr std::string_view kInbox = "Inbox";  // Inbox/<program>, one per program
inline constexpr std::string_view kInboxDone = "done";  // replies read and put away
inline constexpr std::string_view kInboxSent = "sent";  // copies of what a program sent
inline constexpr std::string_view kApps = "Apps";       // one presence file per program
inline constexpr std::string_view kCases = "Cases";
inline constexpr std::string_view kCaseLoads = "CaseLoads";
inline constexpr std::string_view kThrustCurves = "Thrust Curves";  // Thrust Curves/<program>

// The programs whose inboxes and presence files Ketterly reads or writes.
inline constexpr std::string_view kOwnProgram = "Ketterly";
inline constexpr std::string_view kPropellantProgram = "Ombrant";
inline constexpr std::string_view kCaseProgram = "Wendle";
inline constexpr std::string_view kFlightProgram = "Skarrow";

// `shared` joined with one subfolder name.
std::filesystem::path subfolder(const std::filesystem::path& shared, std::string_view name);

// Inbox/<program>: what is addressed to that program.
std::filesystem::path inbox_folder(const std::filesystem::path& shared, std::string_view program);
// Inbox/<program>/done
std::filesystem::path inbox_done_folder(const std::filesystem::path& shared, std::string_view program);
// Inbox/<program>/sent
std::filesystem::path inbox_sent_folder(const std::filesystem::path& shared, std::string_view program);

// Thrust Curves/Ketterly: the flight motors this program hands to the flight program.
std::filesystem::path flight_motors_folder(const std::filesystem::path& shared);

// "<program>.json": the name of a program's presence file in Apps.
std::string presence_file_name(std::string_view program);

// "<id>.json": the name of an item in an inbox, of its copy in sent, and of
// the reply to it.
std::string item_file_name(std::string_view id);
// "<id>.sent.json": a sent copy filed in done beside the reply to it.
std::string filed_sent_copy_name(std::string_view id);
// "<id>.case.json": an answered case suggestion filed in done.
std::string filed_case_suggestion_name(std::string_view id);

inline constexpr std::string_view kSuggestionIdPrefix = "kts_";   // values and results offered to Ombrant
inline constexpr std::string_view kCaseRequestIdPrefix = "wnq_";  // requests to the case program
// Case suggestions from the case program; Ketterly's reply to one carries its id.
inline constexpr std::string_view kCaseSuggestionIdPrefix = "wnd_";

// The id of an item one program sends another: the prefix ("kts_", "wnq_"),
// the UTC time "YYYY-MM-DDTHH:MM:SS" without its '-' and ':', '_' and the
// number's low 24 bits as six lower-case hexadecimal digits.
std::string item_id(std::string_view prefix, std::string_view utc_text, std::uint32_t number);

}  // namespace ketterly::exchange
