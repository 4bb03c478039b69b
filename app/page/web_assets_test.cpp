/*
 * Checks path lookup, media types and the exact policy text, then the embedded tables themselves.
 * The lookup and digest tests read the real built-in files, while the policy test passes its own
 * short digests so the expected text stays fixed whatever scripts are built in.
 */
#include "page/web_assets.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace ketterly::platform {
namespace {

TEST(WebAssets, PagePathsAndTypes) {
    auto index = find_page_file("/?token=abc", "bridge");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->media_type, "text/html; charset=utf-8");
    EXPECT_NE(index->bytes.find("<html"), std::string_view::npos);
    // An empty path must give the same bytes as "/" with a query.
    EXPECT_EQ(find_page_file("", "bridge")->bytes, index->bytes);

    auto bridge = find_page_file("/ketterly-bridge.js#x", "the bridge");
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->bytes, "the bridge");
    EXPECT_EQ(bridge->media_type, "text/javascript; charset=utf-8");

    // Parent steps, a trailing slash, a missing leading slash and other letter case each miss,
    // because lookup is by exact path.
    for (const char* path : {"/../CMakeLists.txt", "/index.html/", "index.html", "/INDEX.HTML"})
        EXPECT_FALSE(find_page_file(path, "b")) << path;
    EXPECT_EQ(media_type_for("/logo.png"), "image/png");
    EXPECT_EQ(media_type_for("/styles.css"), "text/css; charset=utf-8");
    EXPECT_EQ(media_type_for("/data.bin"), "application/octet-stream");
}

TEST(WebAssets, PolicyAdmitsOnlyThePagesOwnOrigin) {
    const std::string_view digests[] = {"'sha256-AAAA'", "'sha256-BBBB'"};
    EXPECT_EQ(content_security_policy("'self'", digests),
              "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
              "connect-src 'self'; script-src 'self' 'sha256-AAAA' 'sha256-BBBB'");
    // An origin other than 'self' is listed after it in every directive, and an empty digest list
    // leaves no trailing space.
    EXPECT_EQ(content_security_policy("ketterly-app:", {}),
              "default-src 'self' ketterly-app:; style-src 'self' ketterly-app: 'unsafe-inline'; "
              "img-src 'self' ketterly-app: data: blob:; connect-src 'self' ketterly-app:; "
              "script-src 'self' ketterly-app:");
}

TEST(WebAssets, ScriptDigestsAreSortedAndInTheirSourceForm) {
    const auto digests = embedded_script_digests();
    std::size_t scripts = 0;
    for (const WebAsset& asset : embedded_web_assets())
        if (media_type_for(asset.path).starts_with("text/javascript")) ++scripts;
    // Without this, an empty file table would let the digest checks pass with nothing checked.
    ASSERT_GT(scripts, 0u);
    EXPECT_EQ(digests.size(), scripts);
    for (std::string_view d : digests) {
        // 53 is 8 characters of opening quote and "sha256-", 44 of base64 and the closing quote. A
        // 32-byte digest encodes to 43 characters and one "=", hence the ending tested next.
        EXPECT_EQ(d.size(), 53u) << d;
        EXPECT_TRUE(d.starts_with("'sha256-") && d.ends_with("='")) << d;
    }
    EXPECT_TRUE(std::is_sorted(digests.begin(), digests.end()));
    // Only the test harnesses' own files would end in .mjs; none is a page file.
    for (const WebAsset& asset : embedded_web_assets()) {
        const std::string_view path = asset.path;
        EXPECT_FALSE(path.ends_with(".mjs") || path.starts_with("/test/") || path.starts_with("/e2e/")) << path;
    }
}

}  // namespace
}  // namespace ketterly::platform
