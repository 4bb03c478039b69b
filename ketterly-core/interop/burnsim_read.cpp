#include "interop/burnsim_read.hpp"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <optional>
#include <string>

#include <pugixml.hpp>

#include "interop/outside_text.hpp"
#include "propellant/gas_properties.hpp"
#include "support/text.hpp"

namespace ketterly {

namespace {

// BurnSim's files hold a few dozen elements; these bounds keep the parsed tree
// small whatever the text, and are far above any real list or motor.
constexpr std::size_t kMostTags = 100'000;
constexpr std::size_t kMostNodes = 200'000;  // elements, texts and attributes
constexpr int kMostDepth = 256;

constexpr const char* kTooMuchMarkup =
    "The file has more XML elements, or deeper nesting, than any BurnSim file, so Ketterly does not read it.";

constexpr double kInch = 0.0254;               // m
constexpr double kPsi = 6894.757293168;        // Pa
constexpr double kPoundPerCubicInch = 27679.904710203125;  // kg/m³
constexpr double kStandardGravity = 9.80665;  // m/s²
constexpr double kFoot = 0.3048;              // m

bool is_xml_char(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The length of the entity or character reference at `at` (which holds '&'),
// 0 when it is not one that XML defines without a document type declaration.
std::size_t reference_length(std::string_view text, std::size_t at) {
    const std::string_view rest = text.substr(at + 1);
    for (std::string_view name : {"amp;", "lt;", "gt;", "quot;", "apos;"})
        if (rest.starts_with(name)) return 1 + name.size();
    if (!rest.starts_with('#')) return 0;
    const bool hex = rest.size() > 1 && rest[1] == 'x';
    std::size_t i = hex ? 2 : 1;
    std::uint32_t code = 0;
    const std::size_t first_digit = i;
    for (; i < rest.size() && i - first_digit < 8; ++i) {
        const char c = rest[i];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) break;
        code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    if (i == first_digit || i >= rest.size() || rest[i] != ';' || !is_xml_char(code)) return 0;
    return 1 + i + 1;
}

// Moves `i` past the tag that starts there. pugixml takes a '<' inside an
// attribute value as text; XML does not, so such a tag is not sound.
bool tag_is_sound(std::string_view text, std::size_t& i) {
    char quote = 0;
    for (++i; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') return false;
        if (quote) {
            if (c == quote) quote = 0;
            else if (c == '&') {
                const std::size_t length = reference_length(text, i);
                if (length == 0) return false;
                i += length - 1;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            ++i;
            return true;
        }
    }
    return true;  // an unclosed tag is refused by the parser
}

struct Markup {
    bool sound = true;
    std::size_t tags = 0;
};

// pugixml keeps a reference it does not know as plain text and stops reading
// at a NUL byte, so text that is not XML could pass for a document; this looks
// for both, and counts the tags before anything is built from them.
Markup scan_markup(std::string_view text) {
    Markup markup;
    std::size_t i = 0;
    const auto skip_past = [&](std::string_view end) {
        const std::size_t found = text.find(end, i);
        i = found == std::string_view::npos ? text.size() : found + end.size();
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\0') return {false, markup.tags};
        if (c == '<') {
            ++markup.tags;
            const std::string_view rest = text.substr(i);
            if (rest.starts_with("<!--")) skip_past("-->");
            else if (rest.starts_with("<![CDATA[")) skip_past("]]>");
            else if (rest.starts_with("<?")) skip_past("?>");
            else if (!tag_is_sound(text, i)) return {false, markup.tags};
            continue;
        }
        if (c == '&') {
            const std::size_t length = reference_length(text, i);
            if (length == 0) return {false, markup.tags};
            i += length;
            continue;
        }
        ++i;
    }
    // A NUL inside a skipped comment or section ends pugixml's reading there.
    if (text.find('\0') != std::string_view::npos) markup.sound = false;
    return markup;
}

// The name without a namespace prefix: namespaces play no part in BurnSim's files.
std::string_view local_name(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_attribute attribute(const pugi::xml_node& element, std::string_view name) {
    for (const pugi::xml_attribute& a : element.attributes()) {
        const std::string_view full = a.name();
        if (full.starts_with("xmlns")) continue;
        if (local_name(full) == name) return a;
    }
    return {};
}

// An attribute read as a finite decimal number; missing or unreadable values
// are absent.
std::optional<double> number(const pugi::xml_node& element, std::string_view name) {
    const pugi::xml_attribute a = attribute(element, name);
    if (!a) return std::nullopt;
    return decimal_number(trim_ascii_space(a.value()));
}

// A number of the file in SI units; one that overflows there counts as
// absent, as a number that is not finite in the file does.
std::optional<double> in_units(std::optional<double> value, double unit) {
    if (!value || !std::isfinite(*value * unit)) return std::nullopt;
    return *value * unit;
}

bool has_duplicate_attribute(const pugi::xml_node& element) {
    std::vector<std::string_view> names;
    for (const pugi::xml_attribute& a : element.attributes()) names.emplace_back(a.name());
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) != names.end();
}

std::string trimmed_text(const char* text) { return well_formed_utf8(trim_ascii_space(text)); }

// The Propellant elements in document order, once the document has shown
// itself to be one well-formed XML element within the bounds above.
Result<std::vector<pugi::xml_node>> propellant_elements(const pugi::xml_document& document) {
    int roots = 0;
    for (const pugi::xml_node& top : document.children()) {
        if (top.type() == pugi::node_element) ++roots;
        else if (top.type() != pugi::node_comment && top.type() != pugi::node_pi) return fail(kNotBurnSimFile);
    }
    if (roots != 1) return fail(kNotBurnSimFile);

    std::vector<pugi::xml_node> found;
    std::size_t nodes = 0;
    int depth = 1;
    pugi::xml_node node = document.first_child();
    while (node) {
        if (node.type() == pugi::node_element) {
            for ([[maybe_unused]] const pugi::xml_attribute& a : node.attributes()) ++nodes;
            if (has_duplicate_attribute(node)) return fail(kNotBurnSimFile);
            if (local_name(node.name()) == "Propellant") found.push_back(node);
        }
        if (++nodes > kMostNodes) return fail(kTooMuchMarkup);
        if (pugi::xml_node child = node.first_child()) {
            if (++depth > kMostDepth) return fail(kTooMuchMarkup);
            node = child;
            continue;
        }
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (node) node = node.next_sibling();
    }
    return found;
}

Result<Propellant> read_propellant(const pugi::xml_node& element, std::string name) {
    const std::string label = name.empty() ? "A BurnSim propellant" : "BurnSim propellant \"" + name + "\"";
    // BurnSim writes one of two forms; BallisticA, even unreadable, picks the first.
    const bool ballistic = static_cast<bool>(attribute(element, "BallisticA"));
    const double coefficient = number(element, ballistic ? "BallisticA" : "A").value_or(0.0);
    const double exponent = number(element, ballistic ? "BallisticN" : "N").value_or(0.0);
    const double cstar = ballistic ? in_units(number(element, "ISPStar"), kStandardGravity).value_or(0.0)
                                   : in_units(number(element, "CStar"), kFoot).value_or(0.0);

    const auto density = in_units(number(element, "Density"), kPoundPerCubicInch);
    if (!density) return fail(label + " has no density.");
    const auto k = number(element, "SpecificHeatRatio");
    if (!k) return fail(label + " has no ratio of specific heats.");
    if (!(cstar > 0.0)) return fail(label + " has no c*.");
    const double molar_mass = std::max(number(element, "MolarMass").value_or(0.0), 0.0);
    // The flame temperature at which the ideal c* of this gas is the file's c*.
    double chamber_t = 0.0;
    if (*k > 1.0 && molar_mass > 0.0) {
        chamber_t = flame_temperature_for_cstar(*k, molar_mass, cstar);
        // A c* so large that no temperature gives it is no usable c*.
        if (!std::isfinite(chamber_t)) return fail(label + " has no c*.");
    }

    Propellant p;
    p.name = std::move(name);
    p.density = *density;
    const double rate_coefficient = coefficient * kInch / std::pow(kPsi, exponent);
    // A coefficient whose SI value overflows gives no burn-rate range, as an absent one.
    if (coefficient > 0.0 && std::isfinite(rate_coefficient)) {
        BurnTab tab;
        tab.a = rate_coefficient;
        tab.n = exponent;
        tab.min_pressure = 0.0;
        tab.max_pressure = 1e9;
        p.tabs.push_back(tab);
    }
    p.gamma = *k;
    p.molar_mass = molar_mass;
    p.chamber_t = chamber_t;
    p.cstar = cstar;
    p.cstar_efficiency = 1.0;
    for (const pugi::xml_node& child : element.children()) {
        if (child.type() != pugi::node_element || local_name(child.name()) != "Notes") continue;
        const pugi::xml_node inside = child.first_child();
        if (inside.type() == pugi::node_pcdata || inside.type() == pugi::node_cdata)
            p.notes = trimmed_text(inside.value());
        break;
    }
    p.source = "BurnSim";
    return p;
}

}  // namespace

Result<std::vector<Propellant>> read_burnsim_file(std::string_view text) {
    if (text.size() > kMostOutsideFileBytes) return fail(kOutsideFileTooLarge);
    const Markup markup = scan_markup(text);
    if (markup.tags > kMostTags) return fail(kTooMuchMarkup);
    if (!markup.sound) return fail(kNotBurnSimFile);

    pugi::xml_document document;
    // A fragment keeps text outside the root element, so that it can be refused;
    // a document type declaration is kept for the same reason.
    const unsigned options = pugi::parse_default | pugi::parse_doctype | pugi::parse_fragment | pugi::parse_pi |
                             pugi::parse_comments;
    if (!document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8)) return fail(kNotBurnSimFile);
    auto elements = propellant_elements(document);
    if (!elements) return std::move(elements).take_error();

    std::vector<Propellant> propellants;
    for (const pugi::xml_node& element : *elements) {
        std::string name = trimmed_text(attribute(element, "Name").value());
        const bool repeated = std::any_of(propellants.begin(), propellants.end(),
                                          [&](const Propellant& p) { return equals_ignoring_ascii_case(p.name, name); });
        if (repeated) continue;
        auto propellant = read_propellant(element, std::move(name));
        if (!propellant) return std::move(propellant).take_error();
        propellants.push_back(std::move(*propellant));
    }
    if (propellants.empty()) return fail("The file has no BurnSim propellants in it.");
    return propellants;
}

}  // namespace ketterly
