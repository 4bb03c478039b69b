/*
 * Checks the readers and the writer of a basis against literal JSON: the exact text of each
 * refusal, the object and array forms that have to give equal values, and the round trip from
 * struct to JSON and back. Most cases are put together from one good propellant and one good law,
 * so that a single part is wrong at a time.
 */
#include "firings/basis_json.hpp"

#include <gtest/gtest.h>

#include "json/parse.hpp"
#include "json/write.hpp"

namespace ketterly {
namespace {

// Text that does not parse is reported as a test failure, and reading goes on with null, so the
// failed result is never dereferenced.
Result<std::optional<Basis>> read(const std::string& text) {
    auto v = parse_json(text);
    EXPECT_TRUE(v) << text;
    return read_basis_arg(v ? *v : Json());
}

const char* const good_propellant = R"({"id":"bkp_0123456789abcdef01234567","revision":4,"name":"KNSB"})";
const char* const good_law = R"({"a_mm_s":8.26,"n":0.319,"p_ref_Pa":1e6})";

TEST(BasisReader, Refusals) {
    const std::string p = good_propellant, l = good_law;
    struct Case { std::string json; const char* error; };
    // The first problem met decides the message: {} names the propellant, the first field
    // declared, and [5] fails on the type of its element before the missing second one is noticed.
    // 4294967296 is 2^32, one more than a u32 holds. A revision of 1.0 is refused although it is
    // whole, while a law takes the integer 1 for a_mm_s.
    const Case cases[] = {
        {"{}", "missing field `propellant`"},
        {R"({"propellant":)" + p + "}", "missing field `law`"},
        {R"({"law":)" + l + "}", "missing field `propellant`"},
        // "law" sorts before "propellant".
        {R"({"law":null,"propellant":null})", "invalid type: null, expected struct BasisLaw"},
        {R"({"law":)" + l + R"(,"propellant":null})", "invalid type: null, expected struct BasisPropellant"},
        {"[" + p + "," + l + ",1]", "invalid length 3, expected fewer elements in array"},
        {"[" + p + "]", "invalid length 1, expected struct Basis with 2 elements"},
        {"[]", "invalid length 0, expected struct Basis with 2 elements"},
        {"[5]", "invalid type: integer `5`, expected struct BasisPropellant"},
        {R"("basis")", "invalid type: string \"basis\", expected struct Basis"},
        // The propellant's own rules.
        {R"([{"revision":1},)" + l + "]", "missing field `id`"},
        {R"([{"id":"x"},)" + l + "]", "missing field `revision`"},
        {R"([{"id":"x","revision":4294967296},)" + l + "]", "invalid value: integer `4294967296`, expected u32"},
        {R"([{"id":"x","revision":-1},)" + l + "]", "invalid value: integer `-1`, expected u32"},
        {R"([{"id":"x","revision":1.0},)" + l + "]", "invalid type: floating point `1.0`, expected u32"},
        {R"([{"id":7,"revision":1},)" + l + "]", "invalid type: integer `7`, expected a string"},
        {R"([["x"],)" + l + "]", "invalid length 1, expected struct BasisPropellant with 3 elements"},
        {R"([["x",1,"n",0],)" + l + "]", "invalid length 4, expected fewer elements in array"},
        // The law's own rules.
        {"[" + p + R"(,{"n":0.3,"p_ref_Pa":1e6}])", "missing field `a_mm_s`"},
        {"[" + p + R"(,{"a_mm_s":1,"n":0.3}])", "missing field `p_ref_Pa`"},
        {"[" + p + R"(,{"a_mm_s":1,"n":null,"p_ref_Pa":1}])", "invalid type: null, expected f64"},
        {"[" + p + R"(,[1,2]])", "invalid length 2, expected struct BasisLaw with 3 elements"},
        {"[" + p + R"(,[1,2,3,4]])", "invalid length 4, expected fewer elements in array"},
        {"[" + p + R"(,true])", "invalid type: boolean `true`, expected struct BasisLaw"},
    };
    for (const auto& c : cases) {
        auto r = read(c.json);
        ASSERT_FALSE(r) << c.json;
        EXPECT_EQ(r.error(), c.error) << c.json;
    }
}

TEST(BasisReader, FormsGiveTheSameBasis) {
    const Basis expected{{"bkp_0123456789abcdef01234567", 4, "KNSB"}, {8.26, 0.319, 1e6}};
    const std::string p = good_propellant, l = good_law;
    // The first form carries an unknown key that has to be skipped. The last gives the reference
    // pressure as an integer, which has to read as the same double as 1e6.
    const std::string forms[] = {
        R"({"propellant":)" + p + R"(,"law":)" + l + R"(,"note":{"any":[1]}})",
        "[" + p + "," + l + "]",
        R"([["bkp_0123456789abcdef01234567",4,"KNSB"],[8.26,0.319,1000000]])",
    };
    for (const auto& f : forms) {
        auto r = read(f);
        ASSERT_TRUE(r) << f << ": " << r.error();
        // Two layers to open: r tells whether reading worked, *r whether there was a basis at all.
        // Null passes the first and fails the second.
        ASSERT_TRUE(*r) << f;
        EXPECT_EQ(**r, expected) << f;
    }
    auto none = read("null");
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);

    // A name may be left out.
    auto unnamed = read_basis_propellant(Json::array({"x", 0u}));
    ASSERT_TRUE(unnamed) << unnamed.error();
    EXPECT_EQ(*unnamed, (BasisPropellant{"x", 0, ""}));
}

TEST(BasisWriter, WrittenBasisReadsBack) {
    // The revision is the largest u32, which would come back changed if it passed through a signed
    // 32-bit integer.
    const Basis basis{{"bkp_0123456789abcdef01234567", 4294967295u, "KNSB"}, {8.26, 0.319, 1e6}};
    // The reference pressure is written as 1000000.0, with its point, so it stays a floating-point
    // number in the text.
    EXPECT_EQ(to_compact(write_basis(basis)),
              R"({"propellant":{"id":"bkp_0123456789abcdef01234567","revision":4294967295,"name":"KNSB"},)"
              R"("law":{"a_mm_s":8.26,"n":0.319,"p_ref_Pa":1000000.0}})");
    auto back = read_basis_arg(to_value(write_basis(basis)));
    ASSERT_TRUE(back && *back);
    EXPECT_EQ(**back, basis);
}

TEST(BasisWriter, EmptyNameIsLeftOutAndReadsBackEmpty) {
    // Only the empty name is dropped; a revision of 0 is still written, as the reader requires it.
    // The negative exponent shows that the law's values are carried through without a range check.
    const Basis basis{{"bkp_0123456789abcdef01234567", 0, ""}, {5.0, -0.1, 1e6}};
    EXPECT_EQ(to_compact(write_basis(basis)),
              R"({"propellant":{"id":"bkp_0123456789abcdef01234567","revision":0},)"
              R"("law":{"a_mm_s":5.0,"n":-0.1,"p_ref_Pa":1000000.0}})");
    auto back = read_basis(to_value(write_basis(basis)));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, basis);
}

}  // namespace
}  // namespace ketterly
