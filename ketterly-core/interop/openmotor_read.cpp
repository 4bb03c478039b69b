#include "interop/openmotor_read.hpp"

#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

#include <yaml-cpp/eventhandler.h>

#include "interop/outside_text.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace {

// yaml-cpp's scanner holds back every token that follows a possible implicit
// key until that key is settled: to the end of the line outside brackets, to
// the closing bracket inside them. A long line of anchors, or a deep or long
// bracketed collection, so costs it time and memory far beyond the text's
// size (a million nested brackets: seconds and hundreds of MiB). Outside
// brackets each line holds a few values, so a bound on lines bounds the rest
// of what it builds. openMotor writes short lines and small bracketed ranges,
// so these bounds refuse nothing it writes.
constexpr std::size_t kMostLines = 20'000;
constexpr std::size_t kMostLineBytes = 64 * 1024;
constexpr std::size_t kMostFlowIndicators = 20'000;  // '[', '{' and ','
// The tree as the readers see it, each alias counted as the values it
// repeats: aliases of aliases multiply, and one may even contain itself.
constexpr std::size_t kMostValues = 50'000;

constexpr const char* kTooManyLines =
    "The file has more than 20,000 lines, far more than any openMotor file has, so Ketterly does not read it.";
constexpr const char* kTooLongLine =
    "The file has a line longer than 64 KiB, far longer than any openMotor file has, so Ketterly does not read it.";
constexpr const char* kTooManyBrackets =
    "The file has far more YAML brackets and commas than any openMotor file, so Ketterly does not read it.";
constexpr const char* kTooManyValues =
    "The file holds far more YAML values than any openMotor file, counting those its aliases repeat, so Ketterly "
    "does not read it.";

constexpr const char* kPropellantLibrary =
    "This is openMotor's propellant library, not a motor file. Import it as propellants instead.";

// A plain (unquoted) scalar: YAML decides its type from its text.
bool is_plain(const YAML::Node& node) { return node.IsScalar() && node.Tag() != "!"; }

std::optional<std::string> beyond_parsing_bounds(std::string_view text) {
    if (text.size() > kMostOutsideFileBytes) return kOutsideFileTooLarge;
    std::size_t flow = 0, lines = 1, line_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '[' || c == '{' || c == ',') ++flow;
        if (c == '\n' || c == '\r') {
            line_start = i + 1;
            if (++lines > kMostLines) return kTooManyLines;
        } else if (i - line_start >= kMostLineBytes) {
            return kTooLongLine;
        }
    }
    if (flow > kMostFlowIndicators) return kTooManyBrackets;
    return std::nullopt;
}

// Takes in the parser's events and keeps none: yaml-cpp's LoadAll never ends
// on a ',' outside brackets (the token is never consumed, so every pass gives
// one more empty document, each kept), so documents are counted here first
// and no more than two are asked for.
class EventSink final : public YAML::EventHandler {
public:
    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
    void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
    void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t, const std::string&) override {}
    void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {}
    void OnSequenceEnd() override {}
    void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {}
    void OnMapEnd() override {}
};

// Throws as yaml-cpp does for text that is not YAML.
bool is_one_document(const std::string& text) {
    std::istringstream in(text);
    YAML::Parser parser(in);
    EventSink sink;
    int documents = 0;
    while (documents < 2 && parser.HandleNextDocument(sink)) ++documents;
    return documents == 1;
}

// Walks the tree as a reader would, through aliases, and stops as soon as it
// has met more values than the bound.
bool within_value_bound(const YAML::Node& root) {
    std::vector<YAML::Node> pending{root};
    std::size_t seen = 0;
    while (!pending.empty()) {
        const YAML::Node node = pending.back();
        pending.pop_back();
        if (++seen > kMostValues) return false;
        if (node.IsSequence()) {
            for (const auto& element : node) pending.push_back(element);
        } else if (node.IsMap()) {
            for (const auto& entry : node) {
                pending.push_back(entry.first);
                pending.push_back(entry.second);
            }
        }
    }
    return true;
}

std::optional<std::uint64_t> unsigned_digits(std::string_view text) {
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::optional<std::int64_t> element_integer(const YAML::Node& sequence, std::size_t i) {
    if (!sequence.IsSequence() || i >= sequence.size()) return std::nullopt;
    return yaml_integer(sequence[i]);
}

YAML::Node member(const YAML::Node& mapping, std::string_view key) { return yaml_member(mapping, key); }

}  // namespace

YAML::Node yaml_member(const YAML::Node& mapping, std::string_view key) {
    if (!mapping.IsMap()) return YAML::Node(YAML::NodeType::Undefined);
    for (const auto& entry : mapping) {
        if (entry.first.IsScalar() && entry.first.Scalar() == key) return entry.second;
    }
    return YAML::Node(YAML::NodeType::Undefined);
}

std::optional<std::int64_t> yaml_integer(const YAML::Node& value) {
    if (!is_plain(value)) return std::nullopt;
    std::string_view text = value.Scalar();
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return number;
}

std::optional<bool> yaml_bool(const YAML::Node& value) {
    if (!is_plain(value)) return std::nullopt;
    const std::string& t = value.Scalar();
    if (t == "true" || t == "True" || t == "TRUE") return true;
    if (t == "false" || t == "False" || t == "FALSE") return false;
    return std::nullopt;
}

std::optional<std::string> yaml_text(const YAML::Node& value) {
    if (!value.IsScalar()) return std::nullopt;
    // YAML promises UTF-8 but the parser lets stray bytes through; a design
    // holding them could be saved and never opened again.
    if (!is_plain(value)) return well_formed_utf8(value.Scalar());
    const std::string& t = value.Scalar();
    if (t.empty() || t == "~" || t == "null" || t == "Null" || t == "NULL") return std::nullopt;
    if (yaml_bool(value) || decimal_number(t)) return std::nullopt;
    return well_formed_utf8(t);
}

std::optional<double> yaml_number(const YAML::Node& value, std::string_view key) {
    const YAML::Node node = member(value, key);
    if (!node.IsDefined() || !node.IsScalar()) return std::nullopt;
    const std::string& text = node.Scalar();
    if (is_plain(node)) {
        if (auto n = yaml_integer(node)) return static_cast<double>(*n);
        if (auto u = unsigned_digits(text)) return static_cast<double>(*u);
        return decimal_number(text);
    }
    return decimal_number(trim_ascii_space(text));
}

std::optional<std::int64_t> ric_file_type(const YAML::Node& document) {
    const YAML::Node type = member(document, "type");
    if (!type.IsSequence()) return yaml_integer(type);
    if (type.size() == 0) return std::nullopt;
    // Indexing, not assigning: assigning one yaml-cpp node to another rewrites
    // the document itself.
    return yaml_integer(type[0]);
}

std::string not_openmotor_error() { return "This is not an openMotor motor file."; }

std::string prefix_message(std::string_view prefix, std::string_view message) {
    return std::string(prefix) + ": " + std::string(message);
}

Result<YAML::Node> load_openmotor_yaml(std::string_view text, std::string_view not_yaml) {
    if (auto refusal = beyond_parsing_bounds(text)) return fail(std::move(*refusal));
    const std::string whole(text);
    YAML::Node document;
    try {
        if (!is_one_document(whole)) return fail(std::string(not_yaml));
        document = YAML::Load(whole);
    } catch (const YAML::Exception&) {
        return fail(std::string(not_yaml));
    }
    if (!within_value_bound(document)) return fail(kTooManyValues);
    return document;
}

Result<RicDocument> read_ric_document(std::string_view text) {
    auto loaded = load_openmotor_yaml(text, not_openmotor_error());
    if (!loaded) return std::move(loaded).take_error();
    const YAML::Node& root = *loaded;
    if (ric_file_type(root) == 2) return fail(kPropellantLibrary);

    RicDocument doc;
    const YAML::Node version = member(root, "version");
    if (version.IsSequence()) {
        if (auto major = element_integer(version, 0)) {
            if (auto minor = element_integer(version, 1)) {
                doc.version_major = *major;
                doc.version_minor = *minor;
                doc.version_patch = element_integer(version, 2);
            } else {
                doc.version_major = *major;
            }
        }
    }
    const YAML::Node data = member(root, "data");
    if (!data.IsMap()) return fail(not_openmotor_error());
    doc.data = YAML::Clone(data);
    return doc;
}

Result<Propellant> read_openmotor_propellant(const YAML::Node& value) {
    Propellant p;
    if (auto name = yaml_text(member(value, "name"))) p.name = std::string(trim_ascii_space(*name));
    const std::string label = p.name.empty() ? "A propellant" : "Propellant \"" + p.name + "\"";
    const auto missing = [&](std::string_view word) {
        return fail(label + " in the openMotor file has no usable " + std::string(word) + ".");
    };

    auto density = yaml_number(value, "density");
    if (!density) return missing("density");
    p.density = *density;

    std::vector<YAML::Node> ranges;
    const YAML::Node tabs = member(value, "tabs");
    if (tabs.IsSequence()) {
        for (const auto& tab : tabs) ranges.push_back(tab);
    } else if (member(value, "a").IsDefined()) {
        ranges.push_back(value);
    } else {
        return missing("burn rate");
    }
    if (ranges.empty()) return missing("burn rate");

    struct Gas {
        double k, m, t;
    };
    std::vector<Gas> gases;
    for (const auto& range : ranges) {
        BurnTab tab;
        auto a = yaml_number(range, "a");
        if (!a) return missing("burn rate coefficient");
        auto n = yaml_number(range, "n");
        if (!n) return missing("burn rate exponent");
        tab.a = *a;
        tab.n = *n;
        tab.min_pressure = yaml_number(range, "minPressure").value_or(0.0);
        tab.max_pressure = yaml_number(range, "maxPressure").value_or(1e9);
        auto k = yaml_number(range, "k");
        if (!k) return missing("k");
        auto m = yaml_number(range, "m");
        if (!m) return missing("molar mass");
        auto t = yaml_number(range, "t");
        if (!t) return missing("temperature");
        p.tabs.push_back(tab);
        gases.push_back({*k, *m, *t});
    }

    // The gas of the range that starts lowest; the first listed among equals.
    std::size_t lowest = 0;
    for (std::size_t i = 1; i < p.tabs.size(); ++i)
        if (p.tabs[i].min_pressure < p.tabs[lowest].min_pressure) lowest = i;
    p.gamma = gases[lowest].k;
    p.molar_mass = gases[lowest].m;
    p.chamber_t = gases[lowest].t;

    const auto differs = [](double a, double b) {
        return std::fabs(a - b) > 1e-6 * std::max(std::fabs(a), std::fabs(b));
    };
    for (const auto& g : gases) {
        if (differs(g.k, p.gamma) || differs(g.m, p.molar_mass) || differs(g.t, p.chamber_t)) {
            p.notes = "openMotor gave a different k, molar mass or temperature for each pressure range; "
                      "Ketterly uses one set, taken from the lowest range.";
            break;
        }
    }
    p.cstar_efficiency = 1.0;
    p.source = "openMotor";
    return p;
}

}  // namespace ketterly
