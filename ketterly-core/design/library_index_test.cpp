/*
 * Feeds index texts, whole, odd and broken, to the name reader and compares the resulting map,
 * then repeats the lookup through a real folder. None of the inputs may raise an error: whatever
 * cannot be used must simply give no name. The folder test changes one folder step by step, so its
 * statements depend on their order.
 */
#include "design/library_index.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/test_folder_test_support.hpp"

namespace ketterly {
namespace {

using Names = std::map<std::string, std::string>;

const std::string kA = "ktd_aaaaaaaaaaaaaaaaaaaaaaaa";
const std::string kB = "ktd_bbbbbbbbbbbbbbbbbbbbbbbb";

// Wraps a motors array in a complete index; a case passes its own envelope to change only the
// format or the version.
std::string index_of(const std::string& motors, const std::string& envelope = R"("format":"brennock.motor-index","version":1)") {
    return "{" + envelope + R"(,"generator":"Ketterly 0.34.0","written_utc":"2026-12-15T12:39:07Z","motors":)" + motors + "}";
}

TEST(LibraryIndex, NamesEachDesignItListsByIdAndNoneOfAnotherDocument) {
    // After the good entry for kA come a second name for the same id, an empty name followed by a
    // real one for kB, a missing id, an id and a name of the wrong type, and a bare string. The
    // bad entries must not cost the good ones their names.
    const std::string entries =
        R"([{"file":"A.kty","id":")" + kA + R"(","revision":3,"name":"Alpha","modified_utc":"2026-12-15T12:39:07Z",)"
        R"("propellant":{"name":"Wimpy Red"},"grains":2,"grain_od":0.05,"core_profile":[[0,0.02],[0.1,0.02]]},)"
        R"({"file":"A copy.kty","id":")" + kA + R"(","name":"Alpha copy"},)"
        R"({"file":"B.kty","id":")" + kB + R"(","name":""},)"
        R"({"file":"B again.kty","id":")" + kB + R"(","name":"Beta"},)"
        R"({"file":"noid.kty","name":"No id"},)"
        R"({"file":"odd.kty","id":7,"name":"Odd id"},)"
        R"({"file":"odd name.kty","id":"ktd_cccccccccccccccccccccccc","name":["x"]},)"
        R"("not an entry"])";
    // The second text starts with a UTF-8 byte order mark, which must not stop the reading. The
    // later ones give motors as an object, another format, no envelope, a bare array, a text cut
    // off in the middle and no text at all.
    const std::vector<std::pair<std::string, Names>> cases = {
        // The first entry of an id with a name names it; entries without a usable id or name name nothing.
        {index_of(entries), {{kA, "Alpha"}, {kB, "Beta"}}},
        {"\xEF\xBB\xBF" + index_of(entries), {{kA, "Alpha"}, {kB, "Beta"}}},
        // A newer index is still looked into for the names it gives.
        {index_of(R"([{"id":")" + kA + R"(","name":"Alpha"}])", R"("format":"brennock.motor-index","version":2)"),
         {{kA, "Alpha"}}},
        {index_of(R"([])"), {}},
        {index_of(R"({"id":")" + kA + R"("})"), {}},
        {index_of(R"([{"id":")" + kA + R"(","name":"Alpha"}])", R"("format":"brennock.case-loads","version":1)"), {}},
        {R"({"motors":[{"id":")" + kA + R"(","name":"Alpha"}]})", {}},
        {R"([{"id":")" + kA + R"(","name":"Alpha"}])", {}},
        {"{\"format\":\"brennock.motor-index\",\"motors\":[", {}},
        {"", {}},
    };
    for (const auto& [text, names] : cases) EXPECT_EQ(library_index_names(text), names) << text;
}

TEST(LibraryIndex, ReadsTheIndexOfTheMotorsFolderAndNoFolderOrFileNamesNone) {
    const auto motors = fresh_test_folder("ketterly-library-index");
    EXPECT_EQ(read_library_index_names(motors), Names{});
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next read.
    std::ofstream(motors / "index.json", std::ios::binary) << index_of(R"([{"id":")" + kA + R"(","name":"Alpha"}])");
    EXPECT_EQ(read_library_index_names(motors), (Names{{kA, "Alpha"}}));
    EXPECT_EQ(read_library_index_names(motors / "missing"), Names{});
    std::filesystem::remove(motors / "index.json");
    // A folder of the same name exists but is no regular file. The file has to be removed first,
    // as the folder could not be created over it.
    std::filesystem::create_directory(motors / "index.json");
    EXPECT_EQ(read_library_index_names(motors), Names{});
    std::filesystem::remove_all(motors);
}

}  // namespace
}  // namespace ketterly
