/*
 * Compares the STEP text of small meshes with results worked out by hand. One test checks a whole
 * file character by character; the others pick entity lines out of the data section by keyword and
 * check their text or number, or call the string and real formatters directly. Expected
 * identifiers follow from the order of writing, so adding or moving one entity shifts the numbers
 * in several tests.
 */
#include "export/step_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace ketterly {
namespace {

// Stands in for the current time, which would change the FILE_NAME line from run to run and rule
// out comparing the whole text.
constexpr std::string_view kTime = "2025-01-07T09:05:03";

Mesh mesh_of(std::vector<float> positions, std::vector<uint32_t> indices) {
    return Mesh{std::move(positions), std::move(indices)};
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The entity lines whose text starts with `head`.
std::vector<std::string> entities(const std::string& text, std::string_view head) {
    std::vector<std::string> out;
    for (const std::string& line : lines_of(text)) {
        const size_t eq = line.find('=');
        // The npos check has to come before substr: npos + 1 wraps to 0, and a line without '='
        // would be compared from its start. The match is a prefix, so "PRODUCT" would also find
        // PRODUCT_CONTEXT.
        if (line.starts_with("#") && eq != std::string::npos && std::string_view(line).substr(eq + 1).starts_with(head))
            out.push_back(line);
    }
    return out;
}

size_t entity_count(const std::string& text) { return entities(text, "").size(); }

// Fixes the layout: #1 to #9 are written once per file, #10 to #21 are the part's geometry, #22 to
// #32 its placement and product. The placement writes its own origin and axes (#22 to #24)
// although equal entities exist as #10, #15 and #16; the counts in later tests rely on that.
TEST(StepFile, SingleTriangleIsTheWorkedExample) {
    const std::vector<ExportPart> parts{{"Core", mesh_of({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2})}};
    const std::string expected =
        "ISO-10303-21;\n"
        "HEADER;\n"
        "FILE_DESCRIPTION(('Ketterly solid rocket motor grain'),'2;1');\n"
        "FILE_NAME('Core.stp','2025-01-07T09:05:03',('Ketterly'),('Brennock'),'Ketterly','Ketterly','');\n"
        "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));\n"
        "ENDSEC;\n"
        "DATA;\n"
        "#1=APPLICATION_CONTEXT('core data for automotive mechanical design processes');\n"
        "#2=APPLICATION_PROTOCOL_DEFINITION('international standard','automotive_design',2000,#1);\n"
        "#3=PRODUCT_CONTEXT('',#1,'mechanical');\n"
        "#4=PRODUCT_DEFINITION_CONTEXT('part definition',#1,'design');\n"
        "#5=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
        "#6=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));\n"
        "#7=(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT());\n"
        "#8=UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-05),#5,'distance_accuracy_value','confusion accuracy');\n"
        "#9=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#8))GLOBAL_UNIT_ASSIGNED_CONTEXT("
        "(#5,#6,#7))REPRESENTATION_CONTEXT('Context #1','3D Context with UNIT and UNCERTAINTY'));\n"
        "#10=CARTESIAN_POINT('',(0.,0.,0.));\n"
        "#11=CARTESIAN_POINT('',(1000.,0.,0.));\n"
        "#12=CARTESIAN_POINT('',(0.,1000.,0.));\n"
        "#13=POLY_LOOP('',(#10,#11,#12));\n"
        "#14=FACE_OUTER_BOUND('',#13,.T.);\n"
        "#15=DIRECTION('',(0.,0.,1.));\n"
        "#16=DIRECTION('',(1.,0.,0.));\n"
        "#17=AXIS2_PLACEMENT_3D('',#10,#15,#16);\n"
        "#18=PLANE('',#17);\n"
        "#19=FACE_SURFACE('',(#14),#18,.T.);\n"
        "#20=CLOSED_SHELL('',(#19));\n"
        "#21=FACETED_BREP('Core',#20);\n"
        "#22=CARTESIAN_POINT('',(0.,0.,0.));\n"
        "#23=DIRECTION('',(0.,0.,1.));\n"
        "#24=DIRECTION('',(1.,0.,0.));\n"
        "#25=AXIS2_PLACEMENT_3D('',#22,#23,#24);\n"
        "#26=FACETED_BREP_SHAPE_REPRESENTATION('Core',(#21,#25),#9);\n"
        "#27=PRODUCT('Core','Core','',(#3));\n"
        "#28=PRODUCT_RELATED_PRODUCT_CATEGORY('part',$,(#27));\n"
        "#29=PRODUCT_DEFINITION_FORMATION('','',#27);\n"
        "#30=PRODUCT_DEFINITION('design','',#29,#4);\n"
        "#31=PRODUCT_DEFINITION_SHAPE('','',#30);\n"
        "#32=SHAPE_DEFINITION_REPRESENTATION(#31,#26);\n"
        "ENDSEC;\n"
        "END-ISO-10303-21;\n";
    EXPECT_EQ(write_step_file(parts, 1000, false, kTime), expected);
}

TEST(StepFile, CoplanarNeighboursMergeIntoOneLoop) {
    const Mesh square = mesh_of({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3});
    const std::string text = write_step_file({{"Sq", square}}, 1000, false, kTime);
    // The shared diagonal runs from #10 to #12. The loop starts at the corner between them, #11,
    // goes on to #12, takes in the new corner #13 and closes with #10, which keeps the winding of
    // the first triangle.
    EXPECT_EQ(entities(text, "POLY_LOOP"), std::vector<std::string>{"#14=POLY_LOOP('',(#11,#12,#13,#10));"});
    EXPECT_EQ(entities(text, "CARTESIAN_POINT").front(), "#10=CARTESIAN_POINT('',(0.,0.,0.));");
    const auto directions = entities(text, "DIRECTION");
    EXPECT_EQ(directions[0], "#16=DIRECTION('',(0.,0.,1.));");
    EXPECT_EQ(directions[1], "#17=DIRECTION('',(0.,1.,0.));");
    // The plane is placed at the loop's first corner, #11 and not #10, and its reference direction
    // is the edge from #11 to #12, hence (0,1,0).
    EXPECT_EQ(entities(text, "AXIS2_PLACEMENT_3D").front(), "#18=AXIS2_PLACEMENT_3D('',#11,#16,#17);");
}

TEST(StepFile, OnlyAdjacentCoplanarTrianglesWithDistinctFourthCornersMerge) {
    const std::vector<float> square{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 5, 5, 1, 6, 5, 1, 5, 6, 1};
    struct Case {
        const char* name;
        std::vector<uint32_t> indices;
        size_t loops;
    };
    // In the second case the far triangle 4 5 6 keeps the halves of the square from following each
    // other. In the third the corner off the shared edge is one the first triangle already has, so
    // there is no fourth corner. In the last, corner 4 has z = 1 while the shared edge lies at z =
    // 0.
    const Case cases[] = {
        {"neighbours", {0, 1, 2, 0, 2, 3}, 1},
        {"a triangle between them", {0, 1, 2, 4, 5, 6, 0, 2, 3}, 3},
        {"a triangle and its own reversal", {0, 1, 2, 0, 2, 1}, 2},
        {"folded along the shared edge", {0, 1, 2, 2, 1, 4}, 2},
    };
    for (const Case& c : cases) {
        const std::string text = write_step_file({{"P", mesh_of(square, c.indices)}}, 1000, false, kTime);
        EXPECT_EQ(entities(text, "POLY_LOOP").size(), c.loops) << c.name;
    }
}

// A closed cube of side 1 m, each side two triangles sharing its diagonal.
Mesh cube() {
    Mesh m;
    // The bits of the index are the coordinates: bit 0 is x, bit 1 is y, bit 2 is z, so vertex 5
    // is (1, 0, 1).
    for (int i = 0; i < 8; ++i) push_vertex(m, i & 1, (i >> 1) & 1, (i >> 2) & 1);
    // Each side runs anticlockwise seen from outside, so its normal points outwards: 0 2 3 gives
    // (0, 0, -1). With mixed winding opposite sides could share a normal, and the count of
    // directions would change.
    const uint32_t sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& s : sides) {
        // Both halves are pushed one after the other, since a triangle merges only with the one
        // right after it.
        push_triangle(m, s[0], s[1], s[2]);
        push_triangle(m, s[0], s[2], s[3]);
    }
    return m;
}

TEST(StepFile, CubeSharesItsSixDirectionsWithinAPart) {
    const std::string one = write_step_file({{"Cube", cube()}}, 1000, false, kTime);
    EXPECT_EQ(entities(one, "CARTESIAN_POINT").size(), 8u + 1u);  // and the part's origin
    const auto loops = entities(one, "POLY_LOOP");
    ASSERT_EQ(loops.size(), 6u);
    for (const auto& loop : loops) EXPECT_EQ(std::count(loop.begin(), loop.end(), '#'), 5) << loop;
    // The reference directions run along +x, +y or +z and so are found among the six normals.
    EXPECT_EQ(entities(one, "DIRECTION").size(), 6u + 2u);  // and the part's placement axes
    // 9 for the file, 8 points, 6 directions, 5 for each of the 6 faces, shell and solid, and 11
    // for placement and product: 9 + 8 + 6 + 30 + 2 + 11 = 66. A second part adds all but the
    // first 9.
    EXPECT_EQ(entity_count(one), 66u);
    // Nothing is shared between parts.
    const std::string two = write_step_file({{"A", cube()}, {"B", cube()}}, 1000, false, kTime);
    EXPECT_EQ(entities(two, "DIRECTION").size(), 16u);
    EXPECT_EQ(entity_count(two), 66u + 57u);
}

TEST(StepFile, VerticesMergeOnTheMillionthOfTheUnit) {
    // Two triangles meeting at (1, 0, 0) as seen at scale 1 (the coordinates
    // read as millimetres), the second one's copy of it nudged.
    struct Case {
        float copy_x;
        size_t points;
    };
    // To six decimals the first triangle's corner is 1.000000, and so are the first two copies,
    // while 1.0000006 becomes 1.000001. The rounded value decides, not the distance between the
    // two corners.
    for (const Case c : {Case{1.0000004f, 4}, Case{1.0000001f, 4}, Case{1.0000006f, 5}}) {
        const Mesh m = mesh_of({0, 0, 0, 1.0000004f, 0, 0, 0, 1, 0, c.copy_x, 0, 0, 1, 1, 0}, {0, 1, 2, 3, 4, 2});
        const std::string text = write_step_file({{"M", m}}, 1, false, kTime);
        EXPECT_EQ(entities(text, "CARTESIAN_POINT").size(), c.points + 1) << c.copy_x;
    }
}

TEST(StepFile, DegenerateTrianglesAndTheirLonelyVerticesAreLeftOut) {
    // Kept: 0 1 2. Left out: corners merging into two (3 is 1 again), a line
    // (0 1 4), and an index beyond the vertices.
    const Mesh m = mesh_of({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 2, 0, 0, 9, 9, 9},
                           {0, 1, 2, 0, 1, 3, 0, 1, 4, 0, 1, 99, 5, 1, 0});
    // The last triangle, 5 1 0, is kept as well. Its corner (9, 9, 9) lies off the plane z = 0, so
    // it stays apart from 0 1 2 although they share an edge. Unused vertices take no identifier,
    // which makes vertex 5 #13.
    const std::string text = write_step_file({{"M", m}}, 1000, false, kTime);
    EXPECT_EQ(entities(text, "POLY_LOOP"),
              (std::vector<std::string>{"#14=POLY_LOOP('',(#10,#11,#12));", "#21=POLY_LOOP('',(#13,#11,#10));"}));
    EXPECT_EQ(entities(text, "CARTESIAN_POINT").size(), 4u + 1u);  // 0, 1, 2 and 5; 4 is unused
}

TEST(StepFile, EmptyListsAndInchFiles) {
    const std::string mm = write_step_file({}, 1000, false, kTime);
    EXPECT_EQ(entity_count(mm), 9u);
    EXPECT_NE(mm.find("FILE_NAME('Ketterly.stp',"), std::string::npos);
    const std::string inch = write_step_file({}, 39.37007874015748, true, kTime);
    EXPECT_EQ(entity_count(inch), 12u);
    EXPECT_NE(inch.find("#8=(CONVERSION_BASED_UNIT('INCH',#6)LENGTH_UNIT()NAMED_UNIT(#7));\n"), std::string::npos);
    // The same tolerance as 1.E-05 mm, converted and cut to one digit: 0.00001 / 25.4 is about
    // 3.94E-07.
    EXPECT_NE(inch.find("LENGTH_MEASURE(4.E-07),#8,"), std::string::npos);
    EXPECT_NE(inch.find("GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#11))GLOBAL_UNIT_ASSIGNED_CONTEXT((#8,#9,#10))"),
              std::string::npos);

    // 0.0254 m in inches is 1 after rounding; no coordinate is "-0.".
    const Mesh m = mesh_of({0.0254f, -0.0f, 0, 0, 0.0254f, 0, 0, 0, 0.0254f}, {0, 1, 2});
    const std::string text = write_step_file({{"In", m}}, 39.37007874015748, true, kTime);
    EXPECT_EQ(entities(text, "CARTESIAN_POINT").front(), "#13=CARTESIAN_POINT('',(1.,0.,0.));");
    // The three searches cover a first, a middle and a last component. The comma or bracket after
    // the point keeps true negatives such as -0.5 from matching.
    EXPECT_EQ(text.find("(-0.,"), std::string::npos);
    EXPECT_EQ(text.find(",-0.,"), std::string::npos);
    EXPECT_EQ(text.find(",-0.)"), std::string::npos);
    // An empty part still makes its shell and product.
    const std::string empty = write_step_file({{"E", Mesh{}}}, 1000, false, kTime);
    EXPECT_EQ(entities(empty, "CLOSED_SHELL"), std::vector<std::string>{"#10=CLOSED_SHELL('',());"});
    EXPECT_EQ(entity_count(empty), 9u + 13u);
}

TEST(StepFile, RealsAreFixedPointWithoutTrailingZeros) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // At 7 decimals -0.00000004 rounds to zero and has to lose its sign; at 12 it survives. 0.125
    // and 0.375 are exact in binary, so at 2 decimals they are true ties.
    const Case cases[] = {
        {0, 7, "0."},
        {1000, 7, "1000."},
        {-1, 7, "-1."},
        {25.4, 7, "25.4"},
        {12.5, 7, "12.5"},
        {-0.00000004, 7, "0."},
        {-0.00000004, 12, "-0.00000004"},
        {-0.0, 12, "0."},
        {0.70710678118654757, 7, "0.7071068"},
        {0.70710678118654757, 12, "0.707106781187"},
        {0.125, 2, "0.12"},  // an exact tie goes to the even digit
        {0.375, 2, "0.38"},
        {1e20, 7, "100000000000000000000."},
        {std::nan(""), 7, "0."},
    };
    for (const Case& c : cases) EXPECT_EQ(step_real(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
}

TEST(StepFile, StringsEscapeEverythingButPrintableAscii) {
    struct Case {
        std::string text;
        const char* literal;
    };
    // C++ doubles the backslashes once more: four in the source are two in the file. U+1F600 needs
    // two UTF-16 units, D83D and DE00, which share one group, whereas two characters in a row get
    // a group each.
    const Case cases[] = {
        {"O'Brien", "'O''Brien'"},
        {"a\\b", "'a\\\\b'"},
        {"caf\xC3\xA9", "'caf\\X2\\00E9\\X0\\'"},
        {"a\tb", "'a\\X2\\0009\\X0\\b'"},
        {"\xF0\x9F\x98\x80", "'\\X2\\D83DDE00\\X0\\'"},
        {"\xC3\xA9\xC3\xA9", "'\\X2\\00E9\\X0\\\\X2\\00E9\\X0\\'"},
        {"\xFF", "'\\X2\\FFFD\\X0\\'"},
        {"", "''"},
    };
    for (const Case& c : cases) EXPECT_EQ(step_string(c.text), c.literal) << c.text;
    // The quoted name stands wherever the part is named.
    const std::string text = write_step_file({{"O'Brien", Mesh{}}}, 1000, false, kTime);
    EXPECT_NE(text.find("FACETED_BREP('O''Brien',"), std::string::npos);
    EXPECT_NE(text.find("FACETED_BREP_SHAPE_REPRESENTATION('O''Brien',"), std::string::npos);
    EXPECT_NE(text.find("PRODUCT('O''Brien','O''Brien','',(#3))"), std::string::npos);
    EXPECT_NE(text.find("FILE_NAME('O''Brien.stp',"), std::string::npos);
}

}  // namespace
}  // namespace ketterly
