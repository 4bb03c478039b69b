#pragma once
// The case program's case design files, as Ketterly reads them from the
// shared Cases folder: each file's case identity, the interface the case
// offers a motor and the design the case was made for. Ketterly never writes
// there; the folder is read afresh at every call.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "design/case_ref.hpp"
#include "json/json.hpp"
#include "support/result.hpp"

namespace ketterly {

// What the case offers the motor. Lengths in metres, pressures in pascals,
// masses in kilograms; every member may be missing.
struct Interface {
    std::string pressure_basis;
    std::optional<double> case_od;
    std::optional<double> case_id;  // inside diameter of the tube
    std::optional<double> liner_thickness;
    std::optional<std::string> liner_material;
    std::optional<double> bore_d;
    std::optional<double> grain_length;
    std::optional<double> meop;
    std::optional<std::string> meop_basis;
    std::optional<std::string> meop_provenance;  // "assumed" marks a rating not calculated
    std::optional<double> design_pressure;
    std::optional<double> proof_pressure;
    std::optional<double> burst_pressure;
    std::optional<double> df_ultimate;
    std::optional<double> df_yield;
    std::optional<double> nozzle_throat_max_d;
    std::optional<std::string> construction;
    std::optional<std::string> material;
    std::optional<std::string> retention;
    bool proof_tested = false;
    std::optional<std::string> proof_provenance;
    bool liner_case_bonded = false;
    std::optional<double> hardware_mass;
    std::optional<double> overall_length;
    std::optional<double> aft_overhang;
    std::optional<double> hardware_cg_from_aft;
    std::optional<double> grain_aft_from_exit;  // nozzle exit to the aft face of the grain space
    std::optional<double> nozzle_exit_d;
    Json extra = Json::object();  // keys of other meanings, kept to travel on

    friend bool operator==(const Interface&, const Interface&) = default;
};

// The motor design a case was made for.
struct CaseMotor {
    std::string id;  // a design id, or the block is not kept
    std::optional<uint32_t> revision;
    std::string name;
    std::optional<std::string> erosive;
    std::optional<std::string> loads_utc;
    Json extra = Json::object();

    friend bool operator==(const CaseMotor&, const CaseMotor&) = default;
};

struct CaseDesign {
    CaseRef case_ref;  // the file's case id, revision and name
    Interface interface;
    std::string file;  // the file's name, without the folder
    std::optional<CaseMotor> motor;
    std::optional<std::string> saved_utc;
    std::vector<std::string> unread;  // interface keys whose values could not be read
};

// A file set aside, with the reason as a sentence and what its case block said.
struct UnreadableFile {
    std::string file;
    std::string reason;
    std::optional<std::string> id;
    std::optional<std::string> name;

    friend bool operator==(const UnreadableFile&, const UnreadableFile&) = default;
};

struct CaseDesignListing {
    std::string folder;
    std::vector<CaseDesign> cases;  // one per case id, by lower-cased name, then id
    std::vector<UnreadableFile> unreadable;  // by file name
    std::vector<std::string> shadowed;  // files of a case id another file of the folder answers for
};

// An interface object read strictly: a known key of the wrong kind refuses
// the whole ("struct Interface"); other keys are kept.
Result<Interface> read_interface_value(const Json& value);
// The members in their fixed order, absent ones as null (but
// grain_aft_from_exit left out), then the kept keys.
OrderedJson write_interface(const Interface& interface);

// The interface of a file, read leniently: a value of the wrong kind costs
// only itself and its key is listed; not an object gives the default
// interface and the key "interface".
std::pair<Interface, std::vector<std::string>> read_case_design_value(const Json& value);

Result<CaseMotor> read_case_motor(const Json& value);

// True when the rating's provenance is "assumed", ASCII case ignored.
bool is_assumed(const Interface& interface);

// The bytes of one case design file named `file`: the design, or the file set
// aside with the reason as a sentence and what its case block said.
std::variant<CaseDesign, UnreadableFile> read_case_design_text(std::string_view bytes, std::string file);

// Every case design file ("*.wndl", any letter case) directly in the folder.
// Never fails: a missing folder gives empty lists. Files are read as outside
// data: regular files only, of bounded size, within one ListingBudget; the
// files left for want of room are named last by one unreadable entry, the
// first of them, with a sentence naming the first few and counting the rest.
CaseDesignListing read_case_design(const std::filesystem::path& folder);

// The case design a case link names, found one way for every command: the
// file named after the case id ("<id>.wndl") read first, by its own name and
// outside any listing's budget, then the folder's other files of that id as
// its listing reads them, the preferred design of the id taken (the latest
// revision). A link whose id is no case id names none.
struct LinkedCase {
    std::optional<CaseDesign> design;
    // With no design: why the linked case could not be read, in sentences
    // naming its file; empty when the folder holds no file of that case.
    std::string unread;
};
LinkedCase find_linked_case(const std::optional<CaseRef>& link, const std::filesystem::path& folder);

}  // namespace ketterly
