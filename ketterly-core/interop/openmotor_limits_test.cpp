/*
 * Checks how the openMotor YAML readers treat input at the edge of what they accept: numbers that
 * are not finite, text built to cost far more than its size, and documents that are not exactly
 * one. The oversized texts go through the motor document reader, the propellant library import and
 * the whole motor import, which must all give the same sentence. Smaller cases check that reading
 * leaves the parsed tree unchanged and that ordinary aliases still work.
 */
#include <gtest/gtest.h>

#include <string>

#include "interop/openmotor_import.hpp"
#include "interop/openmotor_read.hpp"
#include "interop/propellant_import.hpp"

namespace ketterly {
namespace {

// The values fail for different reasons: `~` and `[1]` are not scalars, the quoted ones are
// trimmed and must then read as decimal text, and 1e999 is too large for a double. All must give
// nullopt, so that a caller reports a missing value instead of computing with infinity or NaN.
TEST(OpenMotorRead, NumbersThatAreNotFiniteCountAsMissing) {
    for (const char* value : {".nan", ".NaN", ".inf", "-.inf", "+.Inf", "'nan'", "'inf'", "1e999", "-1e999",
                              "!!float .nan", "'0x10'", "''", "~", "[1]"}) {
        const YAML::Node node = YAML::Load(std::string("{x: ") + value + "}");
        EXPECT_EQ(yaml_number(node, "x"), std::nullopt) << value;
    }
    // 18446744073709551615 is 2^64 - 1, too large for the signed read, so it reaches the unsigned
    // one. ' 0.0012 ' is quoted, and only quoted text is trimmed before it is read.
    for (const auto& [value, number] : {std::pair{"12", 12.0}, {"-3.5e2", -350.0}, {"' 0.0012 '", 0.0012},
                                        {"18446744073709551615", 18446744073709551615.0}}) {
        const YAML::Node node = YAML::Load(std::string("{x: ") + value + "}");
        EXPECT_EQ(yaml_number(node, "x"), number) << value;
    }
    auto nan_density = read_openmotor_propellant(
        YAML::Load("{name: N, density: .nan, a: 1.0e-05, n: 0.3, k: 1.2, m: 25, t: 2000}"));
    ASSERT_FALSE(nan_density.ok());
    EXPECT_EQ(nan_density.error(), "Propellant \"N\" in the openMotor file has no usable density.");
    auto inf_rate = read_openmotor_propellant(
        YAML::Load("{name: N, density: 1800, a: .inf, n: 0.3, k: 1.2, m: 25, t: 2000}"));
    ASSERT_FALSE(inf_rate.ok());
    EXPECT_EQ(inf_rate.error(), "Propellant \"N\" in the openMotor file has no usable burn rate coefficient.");
}

TEST(OpenMotorRead, FileTypeIsReadWithoutChangingTheDocument) {
    const YAML::Node document = YAML::Load("type: !!python/object/apply:uilib.fileIO.fileTypes\n- 3\ndata: {}\n");
    EXPECT_EQ(ric_file_type(document), 3);
    // Had the lookup assigned the first element over the list, a second read would still give 3,
    // so it is the sequence check below that shows the document is untouched.
    EXPECT_EQ(ric_file_type(document), 3);
    EXPECT_TRUE(yaml_member(document, "type").IsSequence());
}

// Nine levels of ten aliases each: a billion values once expanded.
std::string billion_laughs(const std::string& top) {
    // Each level lists the one before it ten times, so l9 stands for 10^9 copies of l0. The text
    // stays under a kilobyte with about 100 brackets and commas, so only the walk that counts
    // values through aliases can refuse it.
    std::string text = "l0: &l0 [lol, lol, lol, lol, lol, lol, lol, lol, lol, lol]\n";
    for (int level = 1; level <= 9; ++level) {
        const std::string previous = "*l" + std::to_string(level - 1);
        text.append("l").append(std::to_string(level)).append(": &l").append(std::to_string(level)).append(" [");
        for (int i = 0; i < 10; ++i) text.append(i ? ", " : "").append(previous);
        text += "]\n";
    }
    return text + top;
}

TEST(OpenMotorRead, TextBeyondWhatOpenMotorWritesIsRefusedWithASentence) {
    const std::string too_many_values =
        "The file holds far more YAML values than any openMotor file, counting those its aliases repeat, so Ketterly "
        "does not read it.";
    const std::string too_many_brackets =
        "The file has far more YAML brackets and commas than any openMotor file, so Ketterly does not read it.";
    // 100,000 opening brackets against a bound of 20,000. Lines of about 1,000 bytes, 200 in all,
    // keep the line bounds from answering first.
    std::string deep = "data:";  // on lines of a thousand brackets
    for (int i = 0; i < 100; ++i) deep += " " + std::string(1000, '[') + "\n";
    for (int i = 0; i < 100; ++i) deep += " " + std::string(1000, ']') + "\n";
    std::string long_flow = "data: [";
    // Three commas on each of 7,000 lines make 21,000, just past the bound of 20,000, without any
    // deep nesting.
    for (int i = 0; i < 7'000; ++i) long_flow += "1, 1, 1,\n";
    long_flow += "1]\n";
    std::string anchors = "data: ";
    // 30,000 times three bytes is 90,000 on one line, past the 65,536 allowed.
    for (int i = 0; i < 30'000; ++i) anchors += "&a ";
    std::string lines;
    // Counting starts at one line, so the 20,000th newline already passes the bound.
    for (int i = 0; i < 20'001; ++i) lines += "#\n";

    const struct {
        const char* what;
        std::string text, message;
    } cases[] = {
        {"billion laughs", billion_laughs("data: *l9\n"), too_many_values},
        {"billion laughs under a propellant",
         billion_laughs("data: {propellant: {name: X, density: 1800, tabs: *l9}}\n"), too_many_values},
        {"a collection that holds itself", "data: &d {propellant: *d, grains: [*d]}\n", too_many_values},
        {"100,000 nested brackets", deep, too_many_brackets},
        {"a long bracketed list", long_flow, too_many_brackets},
        {"a line of 30,000 anchors", anchors,
         "The file has a line longer than 64 KiB, far longer than any openMotor file has, so Ketterly does not read "
         "it."},
        {"too many lines", lines,
         "The file has more than 20,000 lines, far more than any openMotor file has, so Ketterly does not read it."},
        {"over 8 MiB", "data: {}\n#" + std::string(std::size_t{8} << 20, 'x'),
         "The file is over 8 MiB, far larger than any propellant or motor file, so Ketterly does not read it."},
    };
    // A text can break several bounds, and the message shows which is checked first: the 8 MiB
    // case is also one huge comment line, but size is tested before the scan for lines.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto motor = read_ric_document(c.text);
        ASSERT_FALSE(motor.ok());
        EXPECT_EQ(motor.error(), c.message);
        auto library = import_propellant_file("yml", c.text);
        ASSERT_FALSE(library.ok());
        EXPECT_EQ(library.error(), c.message);
        auto design = import_openmotor_motor(c.text);
        ASSERT_FALSE(design.ok());
        EXPECT_EQ(design.error(), c.message);
    }
}

// yaml-cpp takes a ',' outside brackets as a token that nothing consumes;
// asking it for every document of such a text never ends.
TEST(OpenMotorRead, StrayCommaOutsideBracketsIsRefused) {
    // Text that is not exactly one document gets the caller's own sentence, so the two readers
    // answer differently here, unlike for the bounds above.
    for (const char* text : {",", ", a", ",,", "- a\n,", "--- ,", "data: {}\n---\n,", "data: {}\n,\n"}) {
        auto motor = read_ric_document(text);
        ASSERT_FALSE(motor.ok()) << text;
        EXPECT_EQ(motor.error(), "This is not an openMotor motor file.") << text;
        auto library = import_propellant_file("yaml", text);
        ASSERT_FALSE(library.ok()) << text;
        EXPECT_EQ(library.error(), "This is not an openMotor propellant library.") << text;
    }
}

TEST(OpenMotorRead, AliasesWithinTheBoundStillRead) {
    const std::string text =
        "gas: &gas {k: 1.2, m: 25, t: 2000}\n"
        "data:\n- {name: A, density: 1800, tabs: [{a: 1.0e-05, n: 0.3, k: 1.2, m: 25, t: 2000}]}\n"
        "- &b {name: B, density: 1700, a: 2.0e-05, n: 0.4, k: 1.25, m: 24, t: 2100}\n- *b\n"
        "type: [2]\n";
    auto read = import_propellant_file("yaml", text);
    ASSERT_TRUE(read.ok()) << read.error();
    // The alias `*b` counts as an entry of its own, so B appears twice and is not merged.
    ASSERT_EQ(read->size(), 3u);
    EXPECT_EQ((*read)[2].name, "B");
}

}  // namespace
}  // namespace ketterly
