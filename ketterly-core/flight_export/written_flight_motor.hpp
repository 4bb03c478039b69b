#pragma once
// What a flight-motor file already handed to the flight program says about
// itself: its curve and erosive method, the design revision it was made from,
// when and by what it was written, the digest of its inputs and which of its
// values were estimates. Read from the file itself; never refuses a field.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"

namespace ketterly {

struct WrittenFlightMotor {
    std::string curve = "standard";     // "standard" or "erosive"
    std::optional<std::string> method;  // erosive method code of an erosive curve
    std::optional<Json> params;         // the erosive method's parameters, as written
    std::optional<uint32_t> revision;   // the design revision the file was made from
    std::optional<std::string> written_utc;
    std::optional<std::string> generator;
    std::optional<std::string> inputs_sha256;
    std::vector<std::string> estimated;

    bool operator==(const WrittenFlightMotor&) const = default;
};

// Nothing when the bytes are not JSON or do not carry the format tag
// "brennock.flight-motor"; otherwise every field that is missing or of the
// wrong kind reads as absent. A design revision that does not fit 32 bits is
// no revision Ketterly ever wrote, so it reads as absent too.
std::optional<WrittenFlightMotor> read_flight_motor_state(std::string_view bytes);

// Why a flight motor of a newer version than this Ketterly writes is not to be
// replaced, as a clause to follow the file's name: "was written by a newer
// Ketterly (flight motor version 99), and this one would lose what it holds,
// …". None for any other bytes, whatever they hold.
std::optional<std::string> newer_flight_motor_clause(std::string_view bytes);

// The version of a flight motor newer than this Ketterly writes (99 in the
// clause above); none for any other bytes.
std::optional<uint64_t> newer_flight_motor_version(std::string_view bytes);

// The method code given, else the first "(method CODE)" of the notes.
std::optional<std::string> erosive_method_from_notes(const std::optional<std::string>& code, std::string_view notes);

// <shared>/Thrust Curves/Ketterly/<id>.bkmotor; none for an id that is not a
// design id, so nothing from outside ever reaches the path.
std::optional<std::filesystem::path> flight_motor_path(const std::filesystem::path& shared, std::string_view id);

// The design's copy in the flight program's folder, read back; nothing when
// there is none or it cannot be read (a regular file of at most 8 MiB).
std::optional<WrittenFlightMotor> flight_motor_status(const std::filesystem::path& shared, std::string_view id);

// `key`: null, or {curve, method, params, revision, written_utc, generator,
// inputs_sha256, estimated} with absent values as null.
void write_curve_source_field(OrderedJson& answer, std::string_view key,
                              const std::optional<WrittenFlightMotor>& written);

}  // namespace ketterly
