/*
 * Pins the requirement registry, the method registry and the document built from them to literal
 * counts, keys and text, so a change to a published value has to be made here too. The first two
 * tests look records up by code and evaluate their conditions against parameter values. The other
 * two check that each descriptor is joined to its own requirements, then write the document,
 * compare its raw text, parse it back and inspect single members. The raw text matters because
 * number formatting, escaping and member order no longer show after parsing.
 */
#include <gtest/gtest.h>

#include <map>

#include "eb/fields.hpp"
#include "eb/method_registry.hpp"
#include "eb/requirements.hpp"
#include "erosive/erosive_model.hpp"
#include "json/parse.hpp"

namespace ketterly {
namespace {

// The case table stands in registry order, because each record found by code is also compared with
// the registry element at the same index. Reordering the registry fails here even when the lookup
// still works.
TEST(RequirementRegistry, CountsAndLookup) {
    struct Case {
        const char* code;
        size_t requires_count, policies;
        bool provisional;
    };
    const Case cases[] = {
        {"M-SRV", 4, 0, false}, {"M-LR", 13, 2, false}, {"M-KG", 16, 1, true},
        {"M-MP", 8, 5, false},  {"M-MA", 17, 1, false}, {"M-TL", 5, 2, false},
    };
    // An assertion that stops the test, since the loop below indexes six elements.
    ASSERT_EQ(requirement_registry().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const auto& c = cases[i];
        const MethodRequirements* r = requirements_for(c.code);
        ASSERT_NE(r, nullptr) << c.code;
        // Compares addresses, not contents: the lookup must hand out the registry's own record
        // rather than a copy.
        EXPECT_EQ(r, &requirement_registry()[i]) << c.code;
        EXPECT_EQ(r->requires_inputs.size(), c.requires_count) << c.code;
        EXPECT_EQ(r->constant_policies.size(), c.policies) << c.code;
        EXPECT_EQ(r->provisional, c.provisional) << c.code;
        // Every required key is a field, in the role the field itself has.
        for (const auto& input : r->requires_inputs) {
            const FieldSpec* field = field_spec(input.key);
            ASSERT_NE(field, nullptr) << c.code << " " << input.key;
            EXPECT_EQ(field->role, input.role) << c.code << " " << input.key;
        }
        // The descriptor carries the same class scope.
        const auto& validity = model_by_code(c.code)->descriptor().validity;
        EXPECT_TRUE(std::ranges::equal(validity.propellant_classes, r->propellant_classes)) << c.code;
        EXPECT_EQ(validity.classes_note, r->classes_note) << c.code;
    }
    // The lookup is an exact match. A shortened code, an empty one, a code that is not registered,
    // lower case and a trailing space each give null.
    for (const char* unknown : {"M-SR", "", "M-XX", "m-srv", "M-SRV "}) EXPECT_EQ(requirements_for(unknown), nullptr);

    // The field registry the requirements point into: 22 fields, rho_p to L_port.
    ASSERT_EQ(field_registry().size(), 22u);
    EXPECT_EQ(field_registry().front().key, "rho_p");
    EXPECT_EQ(field_registry().back().key, "L_port");
}

// No parameters at all, a number, a text and an unrelated number are four different situations for
// a mode parameter, and a condition on a requirement follows from how each is resolved.
TEST(RequirementRegistry, ParameterTextsDecideConditions) {
    const RequiredWhen computed{"alpha_mode", "computed"}, specified{"alpha_mode", "specified"};
    ParamValues fitted_alpha;
    // A stored number for alpha, without any alpha_mode text, is enough to make the mode read as
    // specified.
    fitted_alpha.numbers["alpha"] = 0.02;
    ParamValues named_mode;
    named_mode.texts["alpha_mode"] = "specified";
    ParamValues text_alpha;
    // A text under alpha is not a fitted number, so the mode stays at its default, computed.
    text_alpha.texts["alpha"] = "x";
    ParamValues numeric_only;
    numeric_only.numbers["beta"] = 53;

    EXPECT_EQ(method_param_text(nullptr, "alpha_mode"), "computed");
    EXPECT_EQ(method_param_text(&fitted_alpha, "alpha_mode"), "specified");
    EXPECT_EQ(method_param_text(&named_mode, "alpha_mode"), "specified");
    EXPECT_EQ(method_param_text(&text_alpha, "alpha_mode"), "computed");
    // A parameter held just as a number has no text form, so the result is empty and not "53".
    EXPECT_EQ(method_param_text(&numeric_only, "beta"), std::nullopt);
    EXPECT_EQ(method_param_text(&text_alpha, "alpha"), "x");

    EXPECT_TRUE(required_when_met(computed, nullptr));
    EXPECT_FALSE(required_when_met(specified, nullptr));
    EXPECT_TRUE(required_when_met(specified, &fitted_alpha));
    // With no parameters the length mode is not local_x, so a requirement tied to local_x does not
    // apply by default.
    EXPECT_FALSE(required_when_met(RequiredWhen{"length_mode", "local_x"}, nullptr));
}

TEST(MethodRegistry, EntriesJoinDescriptorsAndRequirements) {
    const auto entries = method_registry();
    ASSERT_EQ(entries.size(), 6u);
    for (const auto& e : entries) {
        EXPECT_EQ(e.descriptor->code, e.requirements->code);
        EXPECT_EQ(model_by_code(e.descriptor->code)->descriptor().code, e.descriptor->code);
    }
    EXPECT_EQ(entries.front().descriptor->code, "M-SRV");
    EXPECT_EQ(entries.back().descriptor->code, "M-TL");
}

TEST(MethodRegistry, Document) {
    const std::string text = write_method_registry();
    // Two calls must give identical bytes, so nothing that varies between runs may enter the
    // document.
    EXPECT_EQ(text, write_method_registry());
    ASSERT_TRUE(text.ends_with("}\n"));
    EXPECT_FALSE(text.ends_with("\n\n"));
    EXPECT_TRUE(text.starts_with("{\n  \"format\": \"brennock.erosive-methods\",\n  \"version\": 2,\n  \"generator\": "
                                 "\"Ketterly\",\n  \"schema\": \"brennock.eb/2\",\n  \"notice\": \"Ketterly's method "
                                 "registry. "));
    // Dashes as raw UTF-8, never escaped; whole numbers with a point.
    for (const char* raw : {"\"name\": \"Lenoir–Robillard\"", "\"name\": \"Mukunda–Paul\"",
                            "\"name\": \"King (1979, 1981) — provisional, not verified\"", "\"value\": 53.0",
                            "\"default\": 1000.0", "\"default\": -0.125", "\"default_value\": 298.15",
                            "\"default_value\": 0.0", "\"plausible\": [\n", "\"constants\": [],"})
        EXPECT_NE(text.find(raw), std::string::npos) << raw;
    // Searches the whole text, so a single escaped character in any name, note or citation fails
    // the test.
    EXPECT_EQ(text.find("\\u"), std::string::npos);

    auto doc = parse_json(text);
    ASSERT_TRUE(doc) << doc.error();
    const Json& methods = (*doc)["methods"];
    ASSERT_EQ(methods.size(), 6u);
    std::map<std::string, const Json*> by_code;
    // The map keeps pointers into the parsed document, so doc has to outlive by_code and must not
    // be changed while it is used.
    for (const auto& m : methods) by_code[m["code"]] = &m;

    // The names read back as they were written.
    for (const auto& e : method_registry())
        EXPECT_EQ((*by_code[std::string(e.descriptor->code)])["name"], std::string(e.descriptor->name));

    // Parameters: a number without default writes nulls; a conditional one
    // carries required_when, the others leave the key out.
    const Json& ma_params = (*by_code["M-MA"])["params"];
    // Stops the test here if the count is wrong, because index 2 is read next.
    ASSERT_EQ(ma_params.size(), 3u);
    EXPECT_EQ(ma_params[2]["name"], "surface_roughness_override_m");
    EXPECT_TRUE(ma_params[2]["default"].is_null());
    EXPECT_TRUE(ma_params[2]["default_provenance"].is_null());
    EXPECT_EQ(ma_params[1]["kind"], "choice");
    EXPECT_EQ(ma_params[1]["allowed"], (Json{"port_length", "local_x"}));
    const Json& lr_params = (*by_code["M-LR"])["params"];
    EXPECT_EQ(lr_params[2]["name"], "alpha");
    EXPECT_EQ(lr_params[2]["required_when"], (Json{{"param", "alpha_mode"}, {"equals", "specified"}}));
    EXPECT_FALSE(lr_params[0].contains("required_when"));
    EXPECT_EQ(lr_params[0]["default_provenance"], "literature");

    // Requirements: optional members only when present.
    const Json& ma_requires = (*by_code["M-MA"])["requires"];
    ASSERT_EQ(ma_requires.size(), 17u);
    // Whole objects are compared, so an extra member fails as surely as a missing one. For the
    // input at index 0 this proves that absent options are left out, not written as null.
    EXPECT_EQ(ma_requires[9], (Json{{"key", "surface_roughness_m"},
                                    {"role", "propellant"},
                                    {"default", "0 (smooth: the paper's own default)"},
                                    {"default_value", 0.0},
                                    {"optional", true}}));
    EXPECT_EQ(ma_requires[1]["acceptable_for_met"], (Json{"fitted", "measured"}));
    EXPECT_EQ(ma_requires[0], (Json{{"key", "rho_p"}, {"role", "base"}}));
    const Json& lr_requires = (*by_code["M-LR"])["requires"];
    EXPECT_EQ(lr_requires[9]["key"], "T_initial");
    // The structured condition is flattened to one readable string here, while a parameter's
    // required_when stays an object with param and equals.
    EXPECT_EQ(lr_requires[9]["when"], "alpha_mode == 'computed'");

    const Json& alpha_policy = (*by_code["M-LR"])["constant_policies"][1];
    EXPECT_EQ(alpha_policy["policy"], "computed_or_fitted");
    EXPECT_FALSE(alpha_policy.contains("default"));
    EXPECT_FALSE(alpha_policy.contains("plausible"));
    EXPECT_EQ(alpha_policy["computed_from"].size(), 8u);
    EXPECT_EQ((*by_code["M-KG"])["computes"], false);
    EXPECT_EQ((*by_code["M-KG"])["provisional"], true);
    EXPECT_EQ((*by_code["M-TL"])["characterized_requires"], "calibration");
    EXPECT_TRUE((*by_code["M-TL"])["validity"]["g"].is_null());
    for (const auto& m : methods) {
        EXPECT_EQ(m["verification"]["citation_checked"], false);
        EXPECT_EQ(m["mass_flux_convention"], "total");
        // At least five entries are needed before index 4, the cstar entry, can be read.
        ASSERT_GE(m["required_inputs"].size(), 5u);
        EXPECT_EQ(m["required_inputs"][4], (Json{{"key", "cstar"}, {"unit", "m/s"}, {"estimate", {{"kind", "not_acceptable"}}}}));
    }
    // The member order of an entry.
    size_t at = text.find("\"code\": \"M-TL\"");
    for (const char* key : {"\"version\"", "\"name\"", "\"summary\"", "\"citation\"", "\"equation\"", "\"variables\"",
                            "\"constants\"", "\"required_inputs\"", "\"params\"", "\"validity\"", "\"has_threshold\"",
                            "\"computes\"", "\"mass_flux_convention\"", "\"verification\"", "\"help_id\"",
                            "\"requires\"", "\"constant_policies\"", "\"characterized_requires\"", "\"provisional\""}) {
        // Each search starts where the previous key was found. A key written too early is passed
        // over and the search runs to npos, which is how a wrong order shows up.
        at = text.find(key, at);
        ASSERT_NE(at, std::string::npos) << key;
    }
}

}  // namespace
}  // namespace ketterly
