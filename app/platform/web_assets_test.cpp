#include "platform/web_assets.hpp"

#include <gtest/gtest.h>

namespace ketterly::platform {
namespace {

TEST(WebAssets, PagePathsAndTypes) {
    auto index = find_page_file("/?token=abc", "bridge");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->media_type, "text/html; charset=utf-8");
    EXPECT_NE(index->bytes.find("<html"), std::string_view::npos);
    // An empty path, like "/", leads to the index page.
    EXPECT_EQ(find_page_file("", "bridge")->bytes, index->bytes);

    auto bridge = find_page_file("/ketterly-bridge.js#x", "the bridge");
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->bytes, "the bridge");
    EXPECT_EQ(bridge->media_type, "text/javascript; charset=utf-8");

    // Near misses of real names: a parent folder, a trailing slash, a missing leading slash and
    // different case.
    for (const char* path : {"/../CMakeLists.txt", "/index.html/", "index.html", "/INDEX.HTML"})
        EXPECT_FALSE(find_page_file(path, "b")) << path;
    EXPECT_EQ(media_type_for("/logo.png"), "image/png");
    EXPECT_EQ(media_type_for("/styles.css"), "text/css; charset=utf-8");
    EXPECT_EQ(media_type_for("/data.bin"), "application/octet-stream");
}

TEST(WebAssets, PolicyAdmitsOnlyThePagesOwnOrigin) {
    EXPECT_EQ(content_security_policy(),
              "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; connect-src 'self'");
    EXPECT_EQ(content_security_policy("ketterly-app:"),
              "default-src 'self' ketterly-app:; style-src 'self' ketterly-app: 'unsafe-inline'; "
              "img-src 'self' ketterly-app: data: blob:; connect-src 'self' ketterly-app:");
}

}  // namespace
}  // namespace ketterly::platform
