#include "design/design_scan.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "design/design_file.hpp"
#include "design/testdata/design_fixtures.hpp"
#include "support/test_folder_test_support.hpp"

namespace ketterly {
namespace {

namespace fs = std::filesystem;

class DesignScan : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fresh_test_folder("ketterly_scan");
    }
    void TearDown() override { fs::remove_all(dir_); }

    void write(const std::string& name, const std::string& text) {
        std::ofstream out(dir_ / name, std::ios::binary);
        out << text;
    }
    std::string design(const std::string& id, const std::string& name) {
        auto m = testing::load_design_fixture("bates_two_grain");
        EXPECT_TRUE(m.ok());
        m->id = id;
        m->name = name;
        auto text = write_design_file(*m, std::nullopt);
        EXPECT_TRUE(text.ok());
        return *text;
    }
    // The names of the motors found for `id`, in the order given.
    std::vector<std::string> scan(const std::string& id) {
        std::vector<std::string> names;
        for (const Motor& m : designs_with_ids(dir_, {id})) names.push_back(m.name);
        return names;
    }

    fs::path dir_;
};

const std::string kId = "ktd_0123456789abcdef01234567";

TEST_F(DesignScan, FindsEveryCopyByExtensionAndExactId) {
    write("a.kty", design(kId, "a"));
    write("B.KTY", design(kId, "B"));
    write("c.kty.bak", design(kId, "c"));
    write(".kty", design(kId, "dot"));
    write("other.kty", design("ktd_0123456789ABCDEF01234567", "upper"));
    write("noid.kty", design("", "noid"));
    write("broken.kty", "{not json");
    write("nomotor.kty", R"({"format":"brennock.ketterly.design","version":1})");
    write("badmotor.kty", R"({"motor":{"id":")" + kId + R"("}})");
    fs::create_directory(dir_ / "folder.kty");
    EXPECT_EQ(scan(kId), (std::vector<std::string>{"B", "a"}));
}

TEST_F(DesignScan, ReadsLenientlyAndAsTheDesignFileReaderParses) {
    // A newer version or another format tag does not hide the motor.
    std::string newer = design(kId, "newer");
    newer.replace(newer.find("\"version\": 1"), 12, "\"version\": 7");
    write("newer.kty", newer);
    // A leading byte-order mark: the design-file reader opens it, so the scan finds it.
    write("bom.kty", "\xEF\xBB\xBF" + design(kId, "bom"));
    EXPECT_EQ(scan(kId), (std::vector<std::string>{"bom", "newer"}));
}

TEST_F(DesignScan, PipesDevicesAndOversizedFilesArePassedOverWithoutWaiting) {
    write("a.kty", design(kId, "a"));
    // A FIFO with no writer would block an ordinary open for ever.
    ASSERT_EQ(::mkfifo((dir_ / "pipe.kty").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir_ / "zeros.kty");
    write("huge.kty", design(kId, "huge"));
    fs::resize_file(dir_ / "huge.kty", std::uint64_t(1) << 31);  // sparse: costs no disk
    EXPECT_EQ(scan(kId), (std::vector<std::string>{"a"}));
}

TEST_F(DesignScan, EmptyFolderGivesNothing) {
    write("notes.txt", "x");
    EXPECT_TRUE(scan(kId).empty());
    EXPECT_TRUE(designs_with_ids(dir_ / "missing", {kId}).empty());
}

}  // namespace
}  // namespace ketterly
