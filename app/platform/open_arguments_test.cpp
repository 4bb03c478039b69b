#include <gtest/gtest.h>

#include "platform/platform.hpp"

namespace ketterly {
namespace {

using Args = std::vector<std::string>;

TEST(OpenArguments, ATargetIsNeverReadAsAnOption) {
    struct Case {
        std::string program, target;
        Args argv;
    };
    const Case cases[] = {
        {"/usr/bin/gio", "wendle://case-request/wnq_20261217T184500_000001",
         {"/usr/bin/gio", "open", "wendle://case-request/wnq_20261217T184500_000001"}},
        {"/usr/bin/gio", "/home/u/Documents/Brennock", {"/usr/bin/gio", "open", "/home/u/Documents/Brennock"}},
        // gio opens a file named "--" rather than ending its options there,
        // so the target is made plainly a path instead.
        {"/usr/bin/gio", "--help", {"/usr/bin/gio", "open", "./--help"}},
        {"/usr/bin/gio", "-x.kty", {"/usr/bin/gio", "open", "./-x.kty"}},
        {"/usr/bin/xdg-open", "-x.kty", {"/usr/bin/xdg-open", "./-x.kty"}},
        {"/usr/bin/xdg-open", "https://example.org/a-b", {"/usr/bin/xdg-open", "https://example.org/a-b"}},
        // A program merely ending in "gio" is not gio.
        {"/opt/adagio", "a", {"/opt/adagio", "a"}},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::open_arguments(c.program, c.target), c.argv) << c.target;
}

}  // namespace
}  // namespace ketterly
