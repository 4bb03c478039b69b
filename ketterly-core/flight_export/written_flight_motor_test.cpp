/*
 * Checks how the text of a written flight motor becomes a WrittenFlightMotor or nullopt, where its
 * file lies under the shared folder, and how the result is written out again as a JSON field. The
 * reading cases work on text in memory, while the path test also writes a real file in a temporary
 * folder and reads it back through flight_motor_status. The tests share no state and can run in
 * any order.
 */
#include "flight_export/written_flight_motor.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "json/write.hpp"

namespace ketterly {
namespace {

TEST(ReadFlightMotorState, WhatTheFileSaysOfItself) {
    const std::string head = R"({"format":"brennock.flight-motor",)";
    struct Case {
        const char* what;
        std::string text;
        // nullopt means the text is refused as a whole; a file that is accepted but says little
        // gives a value with its defaults instead.
        std::optional<WrittenFlightMotor> read;
    };
    // Members not set here keep their defaults, so a row built with w also asserts that nothing
    // else was taken from the text: params given as a list must end up the same as no params at
    // all.
    const auto w = [](std::string curve, std::optional<std::string> method) {
        WrittenFlightMotor m;
        m.curve = std::move(curve);
        m.method = std::move(method);
        return m;
    };
    WrittenFlightMotor full = w("erosive", "M-TL");
    full.params = Json{{"k_G", 1}};
    full.revision = 7;
    full.written_utc = "2024-05-01T12:00:00Z";
    full.generator = "Ketterly 0.34.0";
    full.inputs_sha256 = "ab";
    // The text lists "diameter_m", 3, "length_m": the number is dropped and the order of the names
    // kept.
    full.estimated = {"diameter_m", "length_m"};
    WrittenFlightMotor largest = w("standard", std::nullopt);
    // 2^32 - 1, the last value a 32-bit revision can hold; the row after it, one higher, must
    // leave the revision unset.
    largest.revision = 4294967295u;
    const Case cases[] = {
        {"everything", head + R"("ketterly":{"curve":"erosive","method":"M-TL","params":{"k_G":1}},)"
                              R"("design":{"revision":7},"written_utc":"2024-05-01T12:00:00Z",)"
                              R"("generator":"Ketterly 0.34.0","inputs_sha256":"ab",)"
                              R"("estimated":["diameter_m",3,"length_m"]})",
         full},
        {"method from the notes", head + R"("ketterly":{"curve":"erosive","method":null},)"
                                         R"("motor":{"notes":"Predicted (method M-MA v1), x."}})",
         w("erosive", "M-MA")},
        {"standard whatever the research says", head + R"("ketterly":{"curve":"standard"},)"
                                                       R"("research":{"erosive_method":"M-TL"}})",
         w("standard", std::nullopt)},
        {"no section: the research's method", head + R"("research":{"erosive_method":"M-SRV"}})",
         w("erosive", "M-SRV")},
        {"no section, no method", head + R"("motor":{"notes":"Predicted, no method."}})", w("standard", std::nullopt)},
        {"a section that is no object: the research's method",
         head + R"("ketterly":"erosive","research":{"erosive_method":"M-KG"}})", w("erosive", "M-KG")},
        {"a method that is no text: the notes'", head + R"("ketterly":{"curve":"erosive","method":7},)"
                                                        R"("motor":{"notes":"Predicted (method M-TL v1)."}})",
         w("erosive", "M-TL")},
        {"a design and estimates of the wrong kinds", head + R"("design":[7],"estimated":"diameter_m",)"
                                                             R"("generator":3,"written_utc":null})",
         w("standard", std::nullopt)},
        {"params that are a list", head + R"("ketterly":{"curve":"standard","params":[1]}})",
         w("standard", std::nullopt)},
        {"revision 7.0", head + R"("design":{"revision":7.0}})", w("standard", std::nullopt)},
        {"revision \"7\"", head + R"("design":{"revision":"7"}})", w("standard", std::nullopt)},
        {"the largest 32-bit revision", head + R"("design":{"revision":4294967295}})", largest},
        // Ketterly never wrote such a revision: it does not wrap round to 0.
        {"a revision beyond 32 bits", head + R"("design":{"revision":4294967296}})", w("standard", std::nullopt)},
        {"empty", "", std::nullopt},
        {"trailing comma", head + R"("version":1,})", std::nullopt},
        {"a case design", R"({"format":"brennock.wendle.design","version":1})", std::nullopt},
        {"not an object", R"(["brennock.flight-motor"])", std::nullopt},
    };
    // The optionals are compared whole, so a refusal never passes for a value made of defaults.
    for (const Case& c : cases) EXPECT_EQ(read_flight_motor_state(c.text), c.read) << c.what;
}

TEST(ErosiveMethodFromNotes, TheFirstMethodNamed) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"x (method M-TL) y", "M-TL"},
        {"x (method M-TL and more words", "M-TL"},
        {"x (method ", std::nullopt},
        {"x (method M-KG v2) (method M-TL)", "M-KG"},
        {"no method here", std::nullopt},
    };
    // With no method given, the notes alone decide. The code ends at a space or the closing
    // bracket, so "(method M-KG v2)" gives M-KG.
    for (const auto& [notes, code] : cases) EXPECT_EQ(erosive_method_from_notes(std::nullopt, notes), code) << notes;
    // A method given outright wins over the one in the notes.
    EXPECT_EQ(erosive_method_from_notes("M-LR", "(method M-TL)"), "M-LR");
}

TEST(FlightMotorPath, OnlyForADesignId) {
    // A valid id here is "ktd_" and 24 lower-case hex digits; the refused ones include capitals, a
    // path that climbs out of the folder, and 23 digits.
    const std::string id = "ktd_0123456789abcdef01234567";
    const auto path = flight_motor_path("/docs/Brennock", id);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, std::filesystem::path("/docs/Brennock/Thrust Curves/Ketterly") / (id + ".bkmotor"));
    for (const char* bad : {"ktd_0123456789ABCDEF01234567", "../../etc/passwd", "", "ktd_0123456789abcdef0123456"})
        EXPECT_FALSE(flight_motor_path("/docs/Brennock", bad)) << bad;

    // The process id keeps runs side by side apart.
    const auto shared = std::filesystem::temp_directory_path() / ("ketterly-written-" + std::to_string(::getpid()));
    std::filesystem::remove_all(shared);
    EXPECT_FALSE(flight_motor_status(shared, id));  // nothing there
    // Making a folder at the file's own path also makes the parents that the stream below needs.
    std::filesystem::create_directories(*flight_motor_path(shared, id));  // a folder is no copy
    EXPECT_FALSE(flight_motor_status(shared, id));
    std::filesystem::remove(*flight_motor_path(shared, id));
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // status is read.
    std::ofstream(*flight_motor_path(shared, id)) << R"({"format":"brennock.flight-motor","design":{"revision":2}})";
    const auto status = flight_motor_status(shared, id);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->revision, 2u);
    std::filesystem::remove_all(shared);
}

TEST(CurveSourceField, NullOrEveryMemberInOrder) {
    OrderedJson answer = OrderedJson::object();
    write_curve_source_field(answer, "last", std::nullopt);
    WrittenFlightMotor w;
    w.estimated = {"length_m"};
    write_curve_source_field(answer, "sent", w);
    // Comparing the compact text pins the order of the members as well as their values, and shows
    // that unset ones are written as null, not left out.
    EXPECT_EQ(to_compact(answer), R"({"last":null,"sent":{"curve":"standard","method":null,"params":null,)"
                                  R"("revision":null,"written_utc":null,"generator":null,"inputs_sha256":null,)"
                                  R"("estimated":["length_m"]}})");
}

}  // namespace
}  // namespace ketterly
