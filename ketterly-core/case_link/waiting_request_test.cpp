/*
 * Puts files in a temporary folder, runs the finder and writer over it together, and compares the
 * exact JSON text they give. A helper builds the request texts, and the fixture supplies a fresh
 * folder for a test and removes it afterwards. Files pile up within a test, so a later expectation
 * also counts those put earlier.
 */
#include "case_link/waiting_request.hpp"
#include "support/test_folder_test_support.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace ketterly {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDesign = "ktd_aaaaaaaaaaaaaaaaaaaaaaaa";

// Revision and target are spliced in raw, so a caller can pass something that is no number, such
// as a quoted word. An empty id or time leaves the member out altogether.
std::string request(const std::string& id, const std::string& created, const std::string& revision = "3",
                    const std::string& meop = "5898680", const std::string& design = kDesign) {
    std::string text = R"({"format":"brennock.case-request","version":1,)";
    if (!id.empty()) text += R"("id":")" + id + R"(",)";
    if (!created.empty()) text += R"("created_utc":")" + created + R"(",)";
    return text + R"("motor":{"id":")" + design + R"(","revision":)" + revision + R"(},"pressure":{"meop_target":)" +
           meop + "}}";
}

struct WendleInbox : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fresh_test_folder("ketterly-waiting");
    }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the finder looks.
    void put(const std::string& name, const std::string& bytes) { std::ofstream(dir / name, std::ios::binary) << bytes; }
    std::string answer() { return write_waiting_request(find_waiting_case_request(dir, kDesign)); }
};

TEST_F(WendleInbox, NoFolderOrNothingOfTheDesignIsNull) {
    EXPECT_EQ(write_waiting_request(find_waiting_case_request(dir / "none", kDesign)), "null");
    // Four near misses: a design id in other letter case, a file name prefix in capitals, a space
    // ahead of the byte-order mark, and a folder with a fitting name.
    put("wnq_1.json", request("wnq_1", "2026-01-01T00:00:00Z", "3", "1", "ktd_AAAAAAAAAAAAAAAAAAAAAAAA"));
    put("WNQ_2.json", request("wnq_2", "2026-01-01T00:00:00Z"));
    put("wnq_3.json", " \xEF\xBB\xBF" + request("wnq_3", "2026-01-01T00:00:00Z"));
    fs::create_directories(dir / "wnq_4.json");
    EXPECT_EQ(answer(), "null");
}

TEST_F(WendleInbox, NewestByCreationThenIdWithTheOlderCounted) {
    put("wnq_a.json", request("wnq_a", "2026-01-02T00:00:00Z"));
    put("wnq_b.json", request("wnq_b", "2026-01-01T00:00:00Z"));
    put("wnq_c.json", request("wnq_c", ""));
    // Ties with wnq_a on time and loses on id, since "0" sorts before "a". Its revision of -1 does
    // not stop it counting, so the older ones are b, c and 0.
    put("wnq_0.json", request("wnq_0", "2026-01-02T00:00:00Z", "-1", "5e6"));
    EXPECT_EQ(answer(), R"({"id":"wnq_a","created_utc":"2026-01-02T00:00:00Z","revision":3,"meop_target":5898680.0,"older":3})");
}

TEST_F(WendleInbox, FallbackIdAndRevisionsThatCannotBeOurs) {
    // 4294967296 is 2^32, one more than 32 bits hold; wrapped round it would show as 0.
    put("wnq_x.JSON", request("", "2026-01-01T00:00:00Z", "4294967296"));
    EXPECT_EQ(answer(), R"({"id":"wnq_x.JSON","created_utc":"2026-01-01T00:00:00Z","revision":null,"meop_target":5898680.0,"older":0})");
    put("wnq_y.json", request("", "2026-01-03T00:00:00Z", "2.5", "\"high\""));
    EXPECT_EQ(answer(), R"({"id":"wnq_y","created_utc":"2026-01-03T00:00:00Z","revision":null,"meop_target":null,"older":1})");
}

// Only what the request's own members say is taken: an empty id is its id,
// and a motor given as a list names no design.
TEST_F(WendleInbox, MembersAreLookedUpByName) {
    const std::string head = R"({"format":"brennock.case-request","version":1,"created_utc":"2026-01-01T00:00:00Z",)";
    put("wnq_list.json", head + R"("id":"wnq_list","motor":[null,null,")" + std::string(kDesign) + R"(","n",3]})");
    EXPECT_EQ(answer(), "null");
    // The file name is no fallback here, because the id was read, though empty. The list request
    // put before it stays uncounted, hence 0 older.
    put("wnq_empty.json", head + R"("id":"","motor":{"id":")" + std::string(kDesign) + R"(","revision":null},)"
                                 R"("pressure":[5898680]})");
    EXPECT_EQ(answer(), R"({"id":"","created_utc":"2026-01-01T00:00:00Z","revision":null,"meop_target":null,"older":0})");
}

}  // namespace
}  // namespace ketterly
