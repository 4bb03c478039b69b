#include "interop/openmotor_read.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include "support/text.hpp"

namespace ketterly {

namespace {

constexpr const char* kPropellantLibrary =
    "This is openMotor's propellant library, not a motor file. Import it as propellants instead.";

std::string_view trim(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// A plain (unquoted) scalar: YAML decides its type from its text.
bool is_plain(const YAML::Node& node) { return node.IsScalar() && node.Tag() != "!"; }

// The usual decimal forms: optional sign, digits with an optional point,
// optional exponent. No inf, nan or hexadecimal.
std::optional<double> decimal_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string_view body = text;
    if (body.front() == '+' || body.front() == '-') body.remove_prefix(1);
    bool digits = false, point = false;
    std::size_t i = 0;
    for (; i < body.size(); ++i) {
        const char c = body[i];
        if (c >= '0' && c <= '9') digits = true;
        else if (c == '.' && !point) point = true;
        else break;
    }
    if (!digits) return std::nullopt;
    if (i < body.size()) {
        if (body[i] != 'e' && body[i] != 'E') return std::nullopt;
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        const std::size_t exponent_start = i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i;
        if (i == exponent_start || i != body.size()) return std::nullopt;
    }
    double value = 0.0;
    const char* first = text.data() + (text.front() == '+' ? 1 : 0);
    auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    if (end != text.data() + text.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) return std::nullopt;
    return value;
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
    return decimal_number(trim(text));
}

std::optional<std::int64_t> ric_file_type(const YAML::Node& document) {
    YAML::Node type = member(document, "type");
    if (!type.IsDefined()) return std::nullopt;
    if (type.IsSequence()) {
        if (type.size() == 0) return std::nullopt;
        type = type[0];
    }
    return yaml_integer(type);
}

std::string not_openmotor_error() { return "This is not an openMotor motor file."; }

std::string prefix_message(std::string_view prefix, std::string_view message) {
    return std::string(prefix) + ": " + std::string(message);
}

Result<RicDocument> read_ric_document(std::string_view text) {
    std::vector<YAML::Node> documents;
    try {
        documents = YAML::LoadAll(std::string(text));
    } catch (const YAML::Exception&) {
        return fail(not_openmotor_error());
    }
    if (documents.size() != 1) return fail(not_openmotor_error());
    const YAML::Node& root = documents.front();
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
    if (auto name = yaml_text(member(value, "name"))) p.name = std::string(trim(*name));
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
