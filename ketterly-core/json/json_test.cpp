#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/parse.hpp"
#include "json/record_reader.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

TEST(JsonNumberFormat, WrittenForms) {
    struct Case { double value; const char* text; };
    const Case cases[] = {
        {25, "25.0"}, {0.00001, "0.00001"}, {0.000001, "1e-6"}, {1e16, "1e+16"},
        {2.5e-7, "2.5e-7"}, {0.00012, "0.00012"}, {1.0, "1.0"}, {0.0, "0.0"}, {-0.0, "-0.0"},
        {1e15, "1000000000000000.0"}, {123456.789, "123456.789"}, {-1.5, "-1.5"},
        {703.0695796391593, "703.0695796391593"}, {6894757.293168, "6894757.293168"},
        {0.1 + 0.2, "0.30000000000000004"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
        {5e-324, "5e-324"}, {std::nan(""), "null"}, {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_json_number(c.value), c.text) << c.text;
    EXPECT_EQ(describe_float(1.5e-7), "1.5e-7");
    EXPECT_EQ(describe_float(1e16), "1e16");
    EXPECT_EQ(describe_float(3.0), "3.0");
}

TEST(JsonWriter, StringEscapes) {
    std::string out;
    append_json_string(out, std::string("a\"b\\c/\b\t\n\f\r\x01\x1f\xc3\xa9", 15));
    EXPECT_EQ(out, "\"a\\\"b\\\\c/\\b\\t\\n\\f\\r\\u0001\\u001f\xc3\xa9\"");
}

TEST(JsonWriter, PrettyAndCompactForms) {
    OrderedJson v = OrderedJson::object();
    v["z"] = 1;
    v["a"] = OrderedJson::array({1.5, OrderedJson::object(), OrderedJson::array()});
    v["m"] = OrderedJson::object({{"k", "v"}});
    EXPECT_EQ(to_compact(v), R"({"z":1,"a":[1.5,{},[]],"m":{"k":"v"}})");
    EXPECT_EQ(to_pretty(v), "{\n  \"z\": 1,\n  \"a\": [\n    1.5,\n    {},\n    []\n  ],\n  \"m\": {\n    \"k\": \"v\"\n  }\n}");
    // The in-memory form orders keys by bytes.
    EXPECT_EQ(to_compact(to_value(v)), R"({"a":[1.5,{},[]],"m":{"k":"v"},"z":1})");
}

TEST(JsonWriter, KeptMembersNeverShadowOwnMembers) {
    OrderedJson own = OrderedJson::object();
    own["name"] = "own";
    Json extra = {{"name", "kept"}, {"zeta", 1}};
    append_extra(own, extra);
    EXPECT_EQ(to_compact(own), R"({"name":"own","zeta":1})");
}

TEST(JsonParse, NumberKindsAndDuplicates) {
    auto v = parse_json(R"({"u": 25, "i": -3, "f": 25.0, "big": 18446744073709551616, "k": 1, "k": 2})");
    ASSERT_TRUE(v) << v.error();
    EXPECT_TRUE((*v)["u"].is_number_unsigned());
    EXPECT_TRUE((*v)["i"].is_number_integer() && !(*v)["i"].is_number_unsigned());
    EXPECT_TRUE((*v)["f"].is_number_float());
    EXPECT_TRUE((*v)["big"].is_number_float());
    EXPECT_EQ((*v)["k"], 2);
    EXPECT_EQ(format_json_number(*parse_json("0.1")), "0.1");
}

TEST(JsonParse, FaultsNameLineAndColumn) {
    struct Case { std::string text; const char* error; };
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {"{} x", "trailing characters at line 1 column 4"},
        {"{\n  \"a\": tru }", "expected ident at line 2 column 11"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"1e400", "number out of range at line 1 column 1"},
        {"\"\\x\"", "invalid escape at line 1 column 3"},
        {"[1", "EOF while parsing a list at line 1 column 2"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"\"a\xff\"", "invalid unicode code point at line 1 column 3"},
    };
    for (const auto& c : cases) {
        auto r = parse_json(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error(), c.error) << c.text;
    }
}

TEST(JsonParse, NestingDepthIsBounded) {
    std::string deep(100000, '[');
    auto r = parse_json(deep);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("recursion limit exceeded"), std::string::npos);
    std::string ok = std::string(max_json_depth, '[') + std::string(max_json_depth, ']');
    EXPECT_TRUE(parse_json(ok));
}

// An invented record exercising the reading rules.
struct Sample {
    std::string name;
    double density = 0;
    std::optional<uint32_t> revision;
    std::vector<double> values{1.0};
    Json extra;
};

const RecordShape<Sample>& sample_shape(bool keeps) {
    static const RecordShape<Sample> dropping{"Sample",
        {required("name", &Sample::name, read_text), required("density", &Sample::density, read_f64),
         optional("revision", &Sample::revision, read_u32), defaulted("values", &Sample::values, list_of(read_f64))}};
    static const RecordShape<Sample> keeping = [] {
        auto s = dropping;
        s.extra = &Sample::extra;
        return s;
    }();
    return keeps ? keeping : dropping;
}

std::string refusal(const std::string& text, bool keeps = false) {
    auto r = read_record(sample_shape(keeps), *parse_json(text));
    return r ? "" : r.error();
}

TEST(RecordReader, RefusalTexts) {
    struct Case { const char* text; const char* error; };
    const Case cases[] = {
        {R"({"Name":"x","density":1})", "missing field `name`"},
        {R"({"density":false})", "invalid type: boolean `false`, expected f64"},
        {R"({"name":"x","density":null,"values":true})", "invalid type: null, expected f64"},
        {R"({})", "missing field `name`"},
        {R"({"name":"x","density":1,"revision":3.0})", "invalid type: floating point `3.0`, expected u32"},
        {R"({"name":"x","density":1,"revision":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"name":"x","density":1,"revision":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"name":"x","density":1,"values":null})", "invalid type: null, expected a sequence"},
        {R"({"name":0.00000015,"density":1})", "invalid type: floating point `1.5e-7`, expected a string"},
        {R"({"name":"x","density":"a\"b"})", "invalid type: string \"a\\\"b\", expected f64"},
        {R"(["x",1,null,[],5])", "invalid length 5, expected fewer elements in array"},
        {R"([])", "invalid length 0, expected struct Sample with 4 elements"},
        {R"(["x"])", "invalid length 1, expected struct Sample with 4 elements"},
        {R"(7)", "invalid type: integer `7`, expected struct Sample"},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal(c.text), c.error) << c.text;
    EXPECT_EQ(refusal("[\"x\",1]", true), "invalid type: sequence, expected struct Sample");
}

TEST(RecordReader, DefaultsOptionalsAndKeptKeys) {
    auto r = read_record(sample_shape(true), *parse_json(R"({"zeta":1,"name":"n","alpha":[true],"density":2,"revision":null})"));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->density, 2.0);
    EXPECT_FALSE(r->revision);
    EXPECT_EQ(r->values, std::vector<double>{1.0});
    EXPECT_EQ(to_compact(r->extra), R"({"alpha":[true],"zeta":1})");
    EXPECT_TRUE(r->extra["zeta"].is_number_unsigned());

    auto a = read_record(sample_shape(false), *parse_json(R"(["n",2,7])"));
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a->revision, 7u);
    EXPECT_EQ(a->values, std::vector<double>{1.0});
}

TEST(RecordReader, NamedChoice) {
    enum class Kind { measured, unknown };
    const std::vector<std::pair<std::string_view, Kind>> names{{"measured", Kind::measured}, {"unknown", Kind::unknown}};
    auto read = [&](const char* t) { return read_named_choice(*parse_json(t), names, Kind::unknown); };
    EXPECT_EQ(*read(R"("measured")"), Kind::measured);
    EXPECT_EQ(*read(R"({"measured":null})"), Kind::measured);
    EXPECT_EQ(*read(R"("Measured")"), Kind::unknown);
    EXPECT_EQ(read("1").error(), "invalid type: integer `1`, expected string or map");
    EXPECT_EQ(read(R"({"a":null,"b":null})").error(), "invalid value: map, expected map with a single key");
    EXPECT_EQ(read(R"({"measured":1})").error(), "invalid type: integer `1`, expected unit");
}

}  // namespace
}  // namespace ketterly

namespace ketterly {
namespace {

TEST(RecordReader, UnknownVariantWording) {
    enum class K { a, b, c };
    EXPECT_EQ(variant_from_text<K>("x", {{"a", K::a}}).error(), "unknown variant `x`, expected `a`");
    EXPECT_EQ(variant_from_text<K>("x", {{"a", K::a}, {"b", K::b}}).error(), "unknown variant `x`, expected `a` or `b`");
    EXPECT_EQ(variant_from_text<K>("x", {{"a", K::a}, {"b", K::b}, {"c", K::c}}).error(),
              "unknown variant `x`, expected one of `a`, `b`, `c`");
    EXPECT_EQ(*read_variant<K>(*parse_json(R"({"b":null})"), {{"a", K::a}, {"b", K::b}}), K::b);
}

}  // namespace
}  // namespace ketterly
