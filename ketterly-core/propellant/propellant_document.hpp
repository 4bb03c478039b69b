#pragma once
// The propellant document "brennock.propellant": a small envelope naming the
// kind of document, its version, the program that wrote it and the schema of
// its erosive-burning data, around one propellant record. Files carry the
// extension ".bkprop".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "propellant/propellant.hpp"
#include "support/read_file.hpp"
#include "support/result.hpp"

namespace ketterly {

inline constexpr std::string_view propellant_format_tag = "brennock.propellant";
// The newest document version read and written.
inline constexpr uint32_t propellant_format_version = 3;
// The erosive-data schema written; the two schemas read without a warning.
inline constexpr std::string_view erosive_schema_current = "brennock.eb/2";
inline constexpr std::string_view erosive_schema_previous = "brennock.eb/1";

// The largest propellant file Ketterly reads, and so the largest it writes:
// a file it wrote is never listed as unreadable for its size.
inline constexpr std::uint64_t kMaxPropellantFileBytes = kMaxDocumentBytes;

struct PropellantDocument {
    Propellant propellant;  // an empty `source` filled from the generator
    std::string generator;
    std::string eb_schema;
    std::optional<std::string> warning;  // an erosive-data schema newer than this program knows
};

// What a listing shows of a file, even one the full reader refuses.
struct PropellantHeader {
    std::string generator;
    std::optional<std::string> id;
    std::optional<std::string> name;
    std::optional<uint32_t> revision;

    bool operator==(const PropellantHeader&) const = default;
};

// Reads the whole file's bytes as a document; the refusal is a sentence for the user.
Result<PropellantDocument> parse_propellant_document(std::string_view bytes);
// The record alone.
Result<Propellant> parse_propellant(std::string_view bytes);
// A light look at a file: none only when the bytes are not JSON. Neither the
// format nor the version is tested.
std::optional<PropellantHeader> read_propellant_header(std::string_view bytes);

// The version a record is written with: 3 with a composition, a provenance
// block or a test point with a mass flux; else 2 with gas, an id or a
// revision; else 1.
uint32_t propellant_document_version(const Propellant& propellant);
// The erosive-data schema a record is written with: the current one when it
// has properties or erosive sets, else empty.
std::string_view propellant_document_schema(const Propellant& propellant);

// The document text (indented, no final line break). The record is written as
// it is: nothing is assigned, filled or checked, except that a record holding
// a number that is not finite is refused, since its file could never be read,
// and so is a document over kMaxPropellantFileBytes.
Result<std::string> write_propellant_document(const Propellant& propellant, std::string_view generator);

}  // namespace ketterly
