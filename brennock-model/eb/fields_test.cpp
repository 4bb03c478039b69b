/*
 * Pins the erosive field registry at three points: key lookup with the facts derived from it, the
 * physical-bounds check, and the JSON document the registry is published as. The document test
 * works on two forms of the same output: the raw text shows member order, layout and character
 * encoding, and the parsed tree shows values. The tests read the registry and change nothing, so
 * they can run in any order. A change to a row, a limit or the writer's layout is expected to fail
 * here first.
 */
#include <gtest/gtest.h>

#include <set>

#include "eb/fields.hpp"
#include "eb/input_facts.hpp"
#include "json/parse.hpp"

namespace ketterly {
namespace {

TEST(FieldRegistry, LookupIsExactAndCaseSensitive) {
    // Asserted rather than expected, because the next line dereferences the pointer.
    ASSERT_NE(field_spec("G"), nullptr);
    EXPECT_EQ(field_spec("G")->label, "Port mass flux");
    ASSERT_NE(field_spec("P"), nullptr);
    EXPECT_EQ(field_spec("P")->unit_si, "Pa");
    // Near misses of real keys: "g" differs from "G" in case, "T_flame " has a trailing space, and
    // "gamma_gas" extends "gamma". A trimming, case-folding or prefix lookup would find one of
    // them.
    for (const char* unknown : {"g", "", "gamma_gas", "T_flame ", "rho"}) EXPECT_EQ(field_spec(unknown), nullptr) << unknown;

    // Keys are unique, and every key a field is derived from or bounded by is a field.
    std::set<std::string_view> keys;
    // All keys are collected before any reference is checked, since a row may be derived from or
    // bounded by a row further down the table.
    for (const auto& f : field_registry()) {
        EXPECT_TRUE(keys.insert(f.key).second) << f.key;
        // Compares addresses, so the lookup must return the registry's own element, and repeated
        // calls must see the same storage.
        EXPECT_EQ(field_spec(f.key), &f);
    }
    for (const auto& f : field_registry()) {
        for (auto k : f.derived_from) EXPECT_TRUE(keys.count(k)) << f.key << " <- " << k;
        // Most bounds are plain numbers or absent, so an empty reference is skipped; only a named
        // one must be a key.
        for (auto ref : {f.limits.physical.min_exclusive_ref, f.limits.physical.max_exclusive_ref})
            if (ref) {
                EXPECT_TRUE(keys.count(*ref)) << f.key << " bound " << *ref;
            }
    }
}

TEST(FieldRegistry, InputFactsForPredictionNotes) {
    // An empty `facts` means the key must not be found: "rho_P" differs from "rho_p" only in case,
    // and "n" is what burn_rate_law's limits apply to, not a key.
    struct Case {
        const char* key;
        std::optional<std::pair<std::string_view, bool>> facts;  // label, of the propellant
    } cases[] = {
        {"rho_p", std::pair{"Propellant density", true}},            // base
        {"T_flame", std::pair{"Flame temperature", true}},           // propellant
        {"T_initial", std::pair{"Grain temperature at firing", false}},  // run condition
        {"lambda_gas", std::pair{"Gas thermal conductivity", false}},    // derived
        {"G", std::pair{"Port mass flux", false}},                   // computed at prediction
        {"n", std::nullopt},
        {"rho_P", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto facts = registry_input_facts(c.key);
        // Both sides agree on holding a value from here on, so after the `continue` the expected
        // pair can be read as well as the result.
        ASSERT_EQ(facts.has_value(), c.facts.has_value()) << c.key;
        if (!facts) continue;
        EXPECT_EQ(facts->label, c.facts->first) << c.key;
        EXPECT_EQ(facts->of_propellant, c.facts->second) << c.key;
    }
}

TEST(FieldRegistry, PhysicalBounds) {
    // Bounds are exclusive, yet a roughness of zero has to pass, so the lower bound sits just
    // below it at -1e-300: 0.0 is above that, -0.000001 is not.
    const auto& roughness = field_spec("surface_roughness_m")->limits.physical;
    EXPECT_TRUE(within_physical_limits(roughness, 0.0));
    EXPECT_FALSE(within_physical_limits(roughness, -0.000001));
    // Each ordered comparison with NaN is false, so a check that only rejects `value <= min` would
    // let NaN through.
    EXPECT_FALSE(within_physical_limits(roughness, std::nan("")));

    const auto& density = field_spec("rho_p")->limits.physical;
    EXPECT_FALSE(within_physical_limits(density, 0.0));
    EXPECT_TRUE(within_physical_limits(density, 1700.0));

    // The limits of this field apply to the exponent, and exactly 1.0 is already outside them.
    const auto& n = field_spec("burn_rate_law")->limits.physical;
    EXPECT_FALSE(within_physical_limits(n, 1.0));
    EXPECT_TRUE(within_physical_limits(n, 0.35));

    // T_surface lies strictly between the grain temperature and the flame temperature.
    const auto& surface = field_spec("T_surface")->limits.physical;
    // The arguments after the value are the lower and then the upper referenced value: 293 < 900 <
    // 1700 passes, while a value equal to either end fails.
    EXPECT_TRUE(within_physical_limits(surface, 900.0, 293.0, 1700.0));
    EXPECT_FALSE(within_physical_limits(surface, 1700.0, 293.0, 1700.0));
    EXPECT_FALSE(within_physical_limits(surface, 293.0, 293.0, 1700.0));
    EXPECT_TRUE(within_physical_limits(surface, 900.0));  // bounds not given are not checked
}

TEST(FieldRegistry, Document) {
    const std::string text = write_field_registry();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text, write_field_registry());  // the same bytes every time

    // Non-ASCII characters are written as they are.
    for (const char* raw : {"\"symbol\": \"ρp\"", "\"symbol\": \"μ\"", "\"symbol\": \"λ\"", "\"symbol\": \"γ\"",
                            "\"screen\": \"Formulation › Erosive Burning\""})
        EXPECT_NE(text.find(raw), std::string::npos) << raw;
    EXPECT_EQ(text.find("\\u"), std::string::npos);

    // The parse result is checked before it is dereferenced, and its error text is printed on
    // failure.
    auto doc = parse_json(text);
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_EQ((*doc)["format"], "brennock.erosive-fields");
    EXPECT_EQ((*doc)["version"], 1u);
    // write_method_registry writes the same schema name, but each document counts its own version:
    // 1 here, 2 there.
    EXPECT_EQ((*doc)["schema"], "brennock.eb/2");
    EXPECT_EQ((*doc)["generator"], "Ketterly");
    EXPECT_EQ((*doc)["acquisition"]["min_sample_rate_hz"]["erosive_characterization"], 1000u);
    EXPECT_EQ((*doc)["acquisition"]["min_sample_rate_hz"]["validation"], 1000u);
    // The document's members in their written order.
    size_t at = 0;
    for (const char* key : {"\"format\"", "\"version\"", "\"schema\"", "\"generator\"", "\"notice\"", "\"fields\"",
                            "\"acquisition\""}) {
        // The search resumes at the previous hit, so a member written ahead of its turn is not
        // found.
        auto found = text.find(key, at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found;
    }

    const Json& fields = (*doc)["fields"];
    // Asserted first because front() and back() need a non-empty array.
    ASSERT_EQ(fields.size(), 22u);
    EXPECT_EQ(fields.front()["key"], "rho_p");
    EXPECT_EQ(fields.back()["key"], "L_port");

    // Returns a reference into the parsed document. An unknown key records a failure and yields a
    // null value, which is static so that the reference outlives the call.
    auto field = [&](const std::string& key) -> const Json& {
        for (const auto& f : fields)
            if (f["key"] == key) return f;
        static const Json none;
        ADD_FAILURE() << key;
        return none;
    };
    // These fields share one help page, and a missing plausible range is left out of the document,
    // not written as null.
    for (const char* key : {"G", "D_h", "P", "r0", "Re", "L_port"}) {
        EXPECT_FALSE(field(key)["limits"].contains("plausible")) << key;
        EXPECT_EQ(field(key)["help_id"], "fields/computed-at-prediction") << key;
        EXPECT_EQ(field(key)["role"], "computed_at_prediction") << key;
    }
    // Unlike the plausible range, an empty class list is still written, as [].
    for (const char* key : {"gamma", "k_solid", "surface_roughness_m", "G", "D_h", "P", "r0", "Re", "L_port"})
        EXPECT_EQ(field(key)["limits"]["typical_by_class"], Json::array()) << key;
    for (const char* key : {"Pr", "gamma", "Re"}) {
        EXPECT_EQ(field(key)["unit_si"], "-") << key;
        EXPECT_EQ(field(key)["display_units"], Json::array({"-"})) << key;
    }

    const Json& surface = field("T_surface")["limits"];
    // A bound by reference is written as the other field's key; numeric bounds the field lacks do
    // not appear.
    EXPECT_EQ(surface["physical"], Json({{"max_exclusive_ref", "T_flame"}, {"min_exclusive_ref", "T_initial"}}));
    EXPECT_EQ(surface["typical_by_class"][0]["class"], "ap_composite");
    EXPECT_EQ(surface["typical_by_class"][0]["class_default"], 1000.0);
    EXPECT_EQ(surface["typical_by_class"][1]["class"], "kn_sugar");
    EXPECT_EQ(surface["typical_by_class"][1]["class_default"], 700.0);
    // With the two T_surface defaults checked above, a total of 2 means no other range carries a
    // class_default.
    int defaults = 0;
    for (const auto& f : fields)
        for (const auto& range : f["limits"]["typical_by_class"]) defaults += range.contains("class_default");
    EXPECT_EQ(defaults, 2);

    // A field written whole, members in their order.
    const size_t lambda = text.find("\"key\": \"lambda_gas\"");
    // substr throws when its start is npos, so the position is asserted first.
    ASSERT_NE(lambda, std::string::npos);
    // Cut just before "sensitivity", so that prose can change without touching this test; the
    // indentation in front of it remains at the end of the expected text.
    const std::string lambda_text = text.substr(lambda, text.find("\"sensitivity\"", lambda) - lambda);
    EXPECT_EQ(lambda_text,
              "\"key\": \"lambda_gas\",\n"
              "      \"label\": \"Gas thermal conductivity\",\n"
              "      \"symbol\": \"λ\",\n"
              "      \"unit_si\": \"W/(m K)\",\n"
              "      \"display_units\": [\n        \"W/(m K)\"\n      ],\n"
              "      \"owner\": {\n"
              "        \"app\": \"Ombrant\",\n"
              "        \"screen\": \"Formulation › Erosive Burning\",\n"
              "        \"field\": \"Propellant properties for this model\"\n"
              "      },\n"
              "      \"role\": \"derived\",\n"
              "      \"limits\": {\n"
              "        \"physical\": {\n          \"min_exclusive\": 0.0\n        },\n"
              "        \"plausible\": [\n          0.01,\n          2.0\n        ],\n"
              "        \"typical_by_class\": [\n"
              "          {\n            \"class\": \"ap_composite\",\n            \"low\": 0.1,\n"
              "            \"high\": 0.5\n          },\n"
              "          {\n            \"class\": \"kn_sugar\",\n            \"low\": 0.1,\n"
              "            \"high\": 0.5\n          }\n        ],\n"
              "        \"guidance\": true\n"
              "      },\n"
              "      \"acceptable_for_met\": [\n        \"computed\",\n        \"measured\",\n"
              "        \"literature\"\n      ],\n"
              "      \"estimators\": [\n        \"mu_cp_over_pr\"\n      ],\n"
              "      \"derived_from\": [\n        \"mu_gas\",\n        \"cp_gas\",\n        \"Pr\"\n      ],\n"
              "      \"help_id\": \"fields/lambda_gas\",\n"
              "      \"figures\": [],\n      ");

    // The tiny bound must survive writing and parsing; rounded to 0 it would exclude a roughness
    // of zero.
    EXPECT_EQ(field("surface_roughness_m")["limits"]["physical"]["min_exclusive"], -1e-300);
    EXPECT_EQ(field("T_initial")["limits"]["guidance"], false);
    // Order matters: the first estimator is the one offered for a missing value.
    EXPECT_EQ(field("T_initial")["estimators"], Json::array({"burn_law_conditioning", "room_temperature"}));
}

}  // namespace
}  // namespace ketterly
