#include "flight_export/written_flight_motor.hpp"

#include <limits>

#include "case_link/case_id.hpp"
#include "flight_export/flight_motor_check.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "support/exchange_folders.hpp"
#include "support/read_file.hpp"

namespace ketterly {

namespace {

const Json& member(const Json& v, const char* key) {
    static const Json null_value;
    if (!v.is_object()) return null_value;
    const auto it = v.find(key);
    return it == v.end() ? null_value : *it;
}

std::optional<std::string> text_of(const Json& v) {
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
}

}  // namespace

std::optional<std::string> erosive_method_from_notes(const std::optional<std::string>& code, std::string_view notes) {
    if (code) return code;
    constexpr std::string_view marker = "(method ";
    const size_t at = notes.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = notes.substr(at + marker.size());
    if (const size_t next = rest.find(marker); next != std::string_view::npos) rest = rest.substr(0, next);
    rest = rest.substr(0, rest.find_first_of(") "));
    if (rest.empty()) return std::nullopt;
    return std::string(rest);
}

std::optional<WrittenFlightMotor> read_flight_motor_state(std::string_view bytes) {
    // Whatever its version, a copy in the flight program's folder tells what
    // was sent; only the fields read here are looked at.
    static constexpr DocumentRules rules = any_version_of(kFlightMotorFormat);
    auto parsed = read_document_value(bytes, rules);
    if (!parsed) return std::nullopt;
    const Json& doc = *parsed;

    const Json& section = member(doc, "ketterly");
    const Json& notes_value = member(member(doc, "motor"), "notes");
    const std::string notes = notes_value.is_string() ? notes_value.get<std::string>() : std::string();

    WrittenFlightMotor w;
    if (const Json& curve = member(section, "curve"); curve.is_string()) {
        if (curve.get<std::string>() == "erosive") {
            w.curve = "erosive";
            w.method = erosive_method_from_notes(text_of(member(section, "method")), notes);
        }
    } else {
        w.method = erosive_method_from_notes(text_of(member(member(doc, "research"), "erosive_method")), notes);
        if (w.method) w.curve = "erosive";
    }
    if (const Json& params = member(section, "params"); params.is_object()) w.params = params;
    if (const Json& revision = member(member(doc, "design"), "revision"); revision.is_number_unsigned()) {
        const auto value = revision.get<uint64_t>();
        if (value <= std::numeric_limits<uint32_t>::max()) w.revision = static_cast<uint32_t>(value);
    }
    w.written_utc = text_of(member(doc, "written_utc"));
    w.generator = text_of(member(doc, "generator"));
    w.inputs_sha256 = text_of(member(doc, "inputs_sha256"));
    if (const Json& estimated = member(doc, "estimated"); estimated.is_array())
        for (const Json& name : estimated)
            if (name.is_string()) w.estimated.push_back(name.get<std::string>());
    return w;
}

std::optional<std::string> newer_flight_motor_clause(std::string_view bytes) {
    static constexpr EnvelopeRules rules{
        .format = kFlightMotorFormat,
        .highest = kFlightMotorEnvelope.highest,
        .newer = "was written by a newer Ketterly (flight motor version {version}), and this one would lose what it "
                 "holds, so it was left as it is. Update Ketterly, or remove that file to send this motor again.",
        .version_required = false,
    };
    auto doc = parse_json(bytes);
    if (!doc || !names_format(*doc, kFlightMotorFormat)) return std::nullopt;
    auto envelope = read_document_envelope(*doc, rules);
    if (envelope) return std::nullopt;
    return envelope.error();
}

std::optional<std::filesystem::path> flight_motor_path(const std::filesystem::path& shared, std::string_view id) {
    if (!is_design_id(id)) return std::nullopt;
    return exchange::flight_motors_folder(shared) / (std::string(id) + ".bkmotor");
}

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
        answer[std::string(key)] = nullptr;
        return;
    }
    OrderedJson out = OrderedJson::object();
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
