/*
 * Resolves dotted paths in the JSON form of a motor and writes study values through them. Two
 * walkers take a path one component at a time, one to read a number and one to set it. The study
 * writer sits on top of them and adjusts neighbouring sections, section scale or throat sizing
 * before or after the plain write. A study's values are applied in order to one JSON copy of the
 * motor, which is read back into a motor only at the end, so the request keeps its own design.
 */
#include "studies/design_paths.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "design/design_id.hpp"
#include "design/motor_json.hpp"
#include "studies/study_request.hpp"

namespace ketterly {
namespace {

// Empty pieces are kept: "nozzle." gives "nozzle" and "", and "" gives one empty piece. The result
// therefore has at least one entry, which the setter relies on when it takes the last one. The
// views point into the path's text, which has to outlive them.
std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t dot = path.find('.', start);
        if (dot == std::string_view::npos) {
            out.push_back(path.substr(start));
            return out;
        }
        out.push_back(path.substr(start, dot - start));
        start = dot + 1;
    }
}

// Decimal digits, optionally after a "+", that fit in 64 bits.
std::optional<uint64_t> as_index(std::string_view c) {
    // from_chars takes no leading plus, so one is dropped here. The digit check then turns away a
    // second sign, and "-0" counts as a name.
    if (!c.empty() && c.front() == '+') c.remove_prefix(1);
    if (c.empty()) return std::nullopt;
    for (char ch : c)
        if (ch < '0' || ch > '9') return std::nullopt;
    uint64_t x = 0;
    auto [end, ec] = std::from_chars(c.data(), c.data() + c.size(), x);
    // A run of digits too large for 64 bits ends here with an error code and is treated as a name.
    if (ec != std::errc() || end != c.data() + c.size()) return std::nullopt;
    return x;
}

Error no_setting(std::string_view path) { return fail("No design setting called " + std::string(path) + "."); }

// A number as JSON: null when it is not finite.
Json number_value(double x) { return std::isfinite(x) ? Json(x) : Json(nullptr); }

}  // namespace

std::optional<double> number_at_path(const Json& motor_value, std::string_view path) {
    const Json* current = &motor_value;
    for (std::string_view c : components(path)) {
        // A numeric component steps into arrays only; an object is refused even if it has a member
        // of that name.
        if (auto index = as_index(c)) {
            if (!current->is_array() || *index >= current->size()) return std::nullopt;
            current = &(*current)[*index];
            continue;
        }
        if (!current->is_object()) return std::nullopt;
        auto it = current->find(std::string(c));
        if (it == current->end()) return std::nullopt;
        if (c == "end" && it->is_null()) {
            it = current->find("start");
            if (it == current->end()) return std::nullopt;
        }
        current = &*it;
    }
    if (!current->is_number()) return std::nullopt;
    return current->get<double>();
}

// The last component is taken as a member name even when it is all digits, so an array element
// cannot be replaced directly. A last member that does not exist yet is created.
Status set_number_at_path(Json& motor_value, std::string_view path, double x) {
    const auto parts = components(path);
    Json* current = &motor_value;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        std::string_view c = parts[i];
        if (auto index = as_index(c)) {
            if (!current->is_array() || *index >= current->size()) return no_setting(path);
            current = &(*current)[*index];
            continue;
        }
        if (!current->is_object()) return no_setting(path);
        auto it = current->find(std::string(c));
        if (it == current->end()) return no_setting(path);
        // Without this copy the next step would meet a null and be refused. With a start core_d of
        // 0.02 and a null end, writing 0.03 to end.core_d leaves the start at 0.02.
        if (c == "end" && it->is_null()) {
            // Writing one dimension of a straight section's end keeps the
            // others equal to its start.
            auto start = current->find("start");
            *it = start == current->end() ? Json(nullptr) : *start;
        }
        current = &*it;
    }
    if (!current->is_object()) return no_setting(path);
    (*current)[std::string(parts.back())] = number_value(x);
    return {};
}

namespace {

// Indices as they stand in the path, not yet checked against the design.
struct Located {
    uint64_t grain = 0;
    uint64_t section = 0;
};

// "grains.G.sections.S.length"
std::optional<Located> section_length_path(const std::vector<std::string_view>& c) {
    if (c.size() != 5 || c[0] != "grains" || c[2] != "sections" || c[4] != "length") return std::nullopt;
    auto g = as_index(c[1]);
    auto s = as_index(c[3]);
    if (!g || !s) return std::nullopt;
    return Located{*g, *s};
}

// "grains.G.length"
std::optional<uint64_t> grain_length_path(const std::vector<std::string_view>& c) {
    if (c.size() != 3 || c[0] != "grains" || c[2] != "length") return std::nullopt;
    return as_index(c[1]);
}

// The pointer leads into the given JSON value, so it holds only while that value's grains and
// sections are not restructured. Null means some step towards the section list is absent or of
// another type.
Json* sections_of(Json& motor_value, uint64_t grain) {
    auto grains = motor_value.find("grains");
    if (grains == motor_value.end() || !grains->is_array() || grain >= grains->size()) return nullptr;
    Json& g = (*grains)[grain];
    if (!g.is_object()) return nullptr;
    auto sections = g.find("sections");
    if (sections == g.end() || !sections->is_array()) return nullptr;
    return &*sections;
}

std::string grain_path(uint64_t grain) { return "grains." + std::to_string(grain) + ".length"; }
std::string section_path(uint64_t grain, uint64_t section) {
    return "grains." + std::to_string(grain) + ".sections." + std::to_string(section) + ".length";
}

// Side effects come before the path's own write because they need the old length. With sections
// 0.05, 0.07 and 0.08, writing 0.1 to the first changes the second to 0.07 - (0.1 - 0.05) = 0.02,
// and the sum stays 0.2.
Status write_path(Json& form, std::string_view p, double x) {
    const auto c = components(p);
    if (auto at = section_length_path(c)) {
        auto old = number_at_path(form, p);
        if (!old) return no_setting(p);
        const Json* sections = sections_of(form, at->grain);
        const uint64_t m = sections ? sections->size() : 0;
        std::optional<uint64_t> neighbour;
        // The following section gives or takes the difference; the last section has none after it
        // and uses the one before.
        if (at->section + 1 < m) neighbour = at->section + 1;
        else if (at->section != 0) neighbour = at->section - 1;
        if (neighbour) {
            const std::string q = section_path(at->grain, *neighbour);
            KETTERLY_TRY(set_number_at_path(form, q, number_at_path(form, q).value_or(0.0) - (x - *old)));
        } else {
            // The only section of a grain carries the grain's length with it.
            KETTERLY_TRY(set_number_at_path(form, grain_path(at->grain), x));
        }
    } else if (auto grain = grain_length_path(c)) {
        auto old = number_at_path(form, p);
        if (!old) return no_setting(p);
        // The scale is new length over old length, so a zero old length leaves the sections as
        // they are. Going from 0.2 to 0.3 turns sections of 0.05 and 0.15 into 0.075 and 0.225.
        if (*old > 0.0) {
            if (Json* sections = sections_of(form, *grain)) {
                for (Json& s : *sections) {
                    if (!s.is_object()) continue;
                    auto w = s.find("length");
                    if (w == s.end() || !w->is_number()) continue;
                    *w = number_value(w->get<double>() * x / *old);
                }
            }
        }
    }
    KETTERLY_TRY(set_number_at_path(form, p, x));
    if (p == "nozzle.throat_d") {
        // A throat the study writes is used as written, not sized again.
        form["nozzle"]["sizing"] = Json{{"mode", "fixed"}};
    }
    return {};
}

}  // namespace

Result<Motor> apply_study_variable(const Request& request, const std::vector<double>& values) {
    Json form = motor_to_value(request.motor);
    const size_t n = std::min(values.size(), request.variables.size());
    // Each write sees the result of the ones before it, so order matters: a later variable on the
    // same path wins, and a later section length is balanced against lengths already changed.
    for (size_t i = 0; i < n; ++i)
        for (const std::string& p : request.variables[i].paths) KETTERLY_TRY(write_path(form, p, values[i]));
    return read_motor(form);
}

}  // namespace ketterly

namespace ketterly {

// Looks at the form of the path only; whether that grain exists is not checked.
bool is_grain_length_path(std::string_view path) { return grain_length_path(components(path)).has_value(); }

}  // namespace ketterly
