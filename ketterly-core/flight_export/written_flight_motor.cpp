/*
 * Reads back a flight motor file that was already sent and reports its curve, method, revision and
 * other marks of origin. One path finds the file from a design id, reads it and turns its bytes
 * into a record, which can then be written out as JSON. A separate path asks of the same kind of
 * bytes only whether their version is newer than this program writes. Both go through the lenient
 * document reader with different rules, and both answer with nothing instead of an error.
 */
#include "flight_export/written_flight_motor.hpp"

#include <charconv>

#include "case_link/case_id.hpp"
#include "flight_export/flight_motor_document.hpp"
#include "json/write.hpp"
#include "support/exchange_folders.hpp"
#include "support/read_file.hpp"

namespace ketterly {

// A given code wins outright, and the notes are not searched. Otherwise "burn (method abc) then
// (method def)" gives "abc", and "(method )" gives nothing.
std::optional<std::string> erosive_method_from_notes(const std::optional<std::string>& code, std::string_view notes) {
    if (code) return code;
    constexpr std::string_view marker = "(method ";
    const size_t at = notes.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = notes.substr(at + marker.size());
    // Cutting at the next marker keeps a broken first one from borrowing text: "(method (method
    // abc)" is cut to nothing here, where otherwise "(method" would be taken as the code.
    if (const size_t next = rest.find(marker); next != std::string_view::npos) rest = rest.substr(0, next);
    // Without a closing bracket or space the search finds no end, and the rest of the text is the
    // code.
    rest = rest.substr(0, rest.find_first_of(") "));
    if (rest.empty()) return std::nullopt;
    return std::string(rest);
}

std::optional<WrittenFlightMotor> read_flight_motor_state(std::string_view bytes) {
    // Whatever its version, a copy in the flight program's folder tells what
    // was sent: it is read leniently, and only these members are looked at.
    static constexpr DocumentRules rules = any_version_of(kFlightMotorFormat);
    const auto read = read_document_leniently(bytes, rules, flight_motor_shape());
    if (!read.verdict) return std::nullopt;
    const FlightMotorDocument& doc = read.record;
    const ReadNotes& notes = read.notes;
    // The record holds plain strings, so an empty one could mean absent or written empty. The read
    // notes tell the two apart.
    const auto text_of = [&notes](std::string_view pointer, const std::string& text) {
        return notes.was_read(pointer) ? std::optional<std::string>(text) : std::nullopt;
    };

    WrittenFlightMotor w;
    // A file that names its curve is taken at its word: unless that is "erosive", the curve stays
    // "standard" with no method, even if the notes mention one. A file that names none is judged
    // by its method, and finding one makes the curve erosive.
    if (notes.was_read("/ketterly/curve")) {
        if (doc.ketterly.curve == "erosive") {
            w.curve = "erosive";
            w.method = erosive_method_from_notes(doc.ketterly.method, doc.motor.notes);
        }
    } else {
        w.method = erosive_method_from_notes(doc.research.erosive_method, doc.motor.notes);
        if (w.method) w.curve = "erosive";
    }
    w.params = doc.ketterly.params;
    // A revision beyond 32 bits does not read: it is none Ketterly wrote.
    if (notes.was_read("/design/revision")) w.revision = doc.design.revision;
    w.written_utc = text_of("/written_utc", doc.written_utc);
    w.generator = text_of("/generator", doc.generator);
    w.inputs_sha256 = text_of("/inputs_sha256", doc.inputs_sha256);
    w.estimated = doc.estimated;
    return w;
}

std::optional<uint64_t> newer_flight_motor_version(std::string_view bytes) {
    // Only a newer version is refused, its sentence the version alone;
    // anything else is passed over without a word.
    static constexpr DocumentRules rules{
        .envelope = {.format = kFlightMotorFormat,
                     .highest = kFlightMotorEnvelope.highest,
                     .newer = "{version}",
                     .version_required = false},
    };
    const auto read = read_document_leniently(bytes, rules, flight_motor_shape());
    if (read.verdict) return std::nullopt;
    // The rule's sentence is the version alone, so the error text for a newer file is just digits,
    // such as "99", and can be parsed back.
    const std::string& version = read.verdict.error();
    uint64_t value = 0;
    const auto [end, fault] = std::from_chars(version.data(), version.data() + version.size(), value);
    // The whole text must be a number that fits 64 bits. This is what drops other refusals, whose
    // sentences are words, as well as an empty text.
    if (fault != std::errc() || end != version.data() + version.size()) return std::nullopt;
    return value;
}

std::optional<std::string> newer_flight_motor_clause(std::string_view bytes) {
    const auto version = newer_flight_motor_version(bytes);
    if (!version) return std::nullopt;
    return "was written by a newer Ketterly (flight motor version " + std::to_string(*version) +
           "), and this one would lose what it holds, so it was left as it is. Update Ketterly, or remove that file "
           "to send this motor again.";
}

std::optional<std::filesystem::path> flight_motor_path(const std::filesystem::path& shared, std::string_view id) {
    if (!is_design_id(id)) return std::nullopt;
    return exchange::flight_motors_folder(shared) / (std::string(id) + ".bkmotor");
}

// A bad id, an unreadable file and bytes that are no flight motor all give the same empty answer,
// so a caller cannot tell them apart.
std::optional<WrittenFlightMotor> flight_motor_status(const std::filesystem::path& shared, std::string_view id) {
    const auto path = flight_motor_path(shared, id);
    if (!path) return std::nullopt;
    auto bytes = read_whole_file(*path);
    if (!bytes) return std::nullopt;
    return read_flight_motor_state(*bytes);
}

void write_curve_source_field(OrderedJson& answer, std::string_view key,
                              const std::optional<WrittenFlightMotor>& written) {
    if (!written) {
        // The key is written even when there is no file, so a reader finds null and not a missing
        // member.
        answer[std::string(key)] = nullptr;
        return;
    }
    OrderedJson out = OrderedJson::object();
    // The curve and the estimates are not optional in the record, so they come out as "standard"
    // and an empty list, not null, when the file did not give them.
    out["curve"] = written->curve;
    out["method"] = or_null(written->method);
    out["params"] = written->params ? to_ordered(*written->params) : OrderedJson(nullptr);
    out["revision"] = or_null(written->revision);
    out["written_utc"] = or_null(written->written_utc);
    out["generator"] = or_null(written->generator);
    out["inputs_sha256"] = or_null(written->inputs_sha256);
    out["estimated"] = written->estimated;
    answer[std::string(key)] = std::move(out);
}

}  // namespace ketterly
