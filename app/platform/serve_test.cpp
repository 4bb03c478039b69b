/*
 * Starts a real ServeServer on a free loopback port and sends it HTTP requests, so routing,
 * refusals, headers and bodies are checked as a client receives them. Most tests build a Served,
 * whose server runs on a second thread and hands commands to a small invoker that counts them and
 * answers by name. The test thread reads that count to tell a request that was refused from one
 * that reached the invoker. Events travel the other way, from the hub in Served through an open
 * stream to the client. The policy test recomputes script digests from the served bytes and
 * compares them with the header.
 */
#include "platform/serve.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <sstream>
#include <thread>

#include "page/web_assets.hpp"
#include "platform/http.hpp"
#include "update/minisign.hpp"

namespace ketterly::platform {
namespace {

// A server on a free loopback port whose commands only count their calls.
struct Served {
    // Members are initialised in this order and destroyed in reverse. The server is given the hub
    // by reference, a copy of the token and a lambda that touches the counter, so all three must
    // be declared before it.
    EventHub events;
    std::atomic<int> calls{0};
    std::string token = random_token();
    ServeServer server{[this](CommandRequest request, AnswerSink answer) {
                           // Counted before the answer goes out, so a test that has received its
                           // answer also sees the call. The counter is atomic because this runs on
                           // the server's side while the test thread reads it.
                           ++calls;
                           if (request.name == "burn_field") answer(CommandAnswer::bytes({1, 0, 255}));
                           else if (request.name == "fails") answer(CommandAnswer::error("It went wrong."));
                           else answer(CommandAnswer::value(OrderedJson{{"echo", std::get<Json>(request.payload)}}));
                       },
                       events, token};
    int port = 0;
    std::thread thread;

    // Binding finishes before the thread starts, so the port is known and requests can be sent as
    // soon as the constructor returns.
    Served() {
        port = *server.bind(0);
        thread = std::thread([this] { server.run(); });
    }
    // run() returns only after stop(), so joining first would wait forever. Leaving the thread
    // unjoined would end the program when its destructor runs.
    ~Served() {
        server.stop();
        thread.join();
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(port); }
};

TEST(Serve, RequestsWithoutTheTokenOrFromAnotherHostChangeNothing) {
    Served s;
    httplib::Client client("127.0.0.1", s.port);
    struct Case {
        httplib::Headers headers;
        int status;
    };
    // Each row spoils one thing: no token, a wrong one, the right one short of its first digit (63
    // of 64), a foreign host name, the right address with port 1, and a foreign origin. The last
    // three carry the valid token, so their refusal must come from the other header.
    const Case refused[] = {
        {{}, 403},
        {{{"X-Ketterly-Token", "wrong"}}, 403},
        {{{"X-Ketterly-Token", s.token.substr(1)}}, 403},
        {{{"X-Ketterly-Token", s.token}, {"Host", "evil.example:" + std::to_string(s.port)}}, 403},
        {{{"X-Ketterly-Token", s.token}, {"Host", "127.0.0.1:1"}}, 403},
        {{{"X-Ketterly-Token", s.token}, {"Origin", "http://evil.example"}}, 403},
    };
    for (const auto& c : refused) {
        auto res = client.Post("/invoke/set_dirty", c.headers, R"({"dirty": true})", "application/json");
        // A result is empty when no HTTP response came back at all; reading its status would then
        // be invalid, hence ASSERT rather than EXPECT.
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
    }
    EXPECT_EQ(s.calls, 0);

    auto events = client.Get("/events?token=wrong");
    ASSERT_TRUE(events);
    EXPECT_EQ(events->status, 403);
}

TEST(Serve, CommandsAnswerJsonBytesOrTheirMessage) {
    Served s;
    httplib::Client client("127.0.0.1", s.port);
    const httplib::Headers headers{{"X-Ketterly-Token", s.token}};

    auto ok = client.Post("/invoke/echo", headers, R"({"a": 1})", "application/json");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, R"({"echo":{"a":1}})");

    auto bytes = client.Post("/invoke/burn_field", headers, "{}", "application/json");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->status, 200);
    EXPECT_EQ(bytes->get_header_value("Content-Type"), "application/octet-stream");
    // The length is given because the second byte is zero: without it the expected string would
    // stop after one byte.
    EXPECT_EQ(bytes->body, std::string("\x01\x00\xff", 3));

    auto failed = client.Post("/invoke/fails", headers, "{}", "application/json");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 400);
    EXPECT_EQ(failed->body, R"("It went wrong.")");

    auto not_json = client.Post("/invoke/echo", headers, "{", "application/json");
    ASSERT_TRUE(not_json);
    EXPECT_EQ(not_json->status, 400);
    // echo, burn_field and fails reached the invoker; the unfinished "{" was answered with 400
    // before it, so the count stays at three.
    EXPECT_EQ(s.calls, 3);
}

TEST(Serve, PageFilesComeWithThePolicy) {
    Served s;
    httplib::Client client("127.0.0.1", s.port);
    auto page = client.Get("/?token=" + s.token);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("ketterly-bridge.js"), std::string::npos);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(page->get_header_value("Content-Security-Policy").rfind("default-src 'self'", 0), 0u);
    // Sent without a token: page files are open to a plain GET, while commands and the event
    // stream are not.
    auto bridge = client.Get("/ketterly-bridge.js");
    ASSERT_TRUE(bridge);
    EXPECT_NE(bridge->body.find("X-Ketterly-Token"), std::string::npos);
    EXPECT_EQ(client.Get("/nothing-here.js")->status, 404);
}

// Bodies go out as they are even when the client offers compression: on
// loopback, compressing a large answer only delays it.
TEST(Serve, BodiesAreNotCompressedWhenTheClientOffersIt) {
    Served s;
    httplib::Client client("127.0.0.1", s.port);
    const httplib::Headers offers{{"Accept-Encoding", "br, gzip, deflate"}, {"X-Ketterly-Token", s.token}};
    auto page = client.Get("/", offers);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->get_header_value("Content-Encoding"), "");
    EXPECT_NE(page->body.find("ketterly-bridge.js"), std::string::npos);
    // Written without spaces, as the server writes its JSON, so the echo can be compared byte for
    // byte: 20011 bytes of arguments come back as 20020 with the "echo" wrapper.
    const std::string args = R"({"text":")" + std::string(20000, 'x') + R"("})";
    auto answer = client.Post("/invoke/echo", offers, args, "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Encoding"), "");
    // Compared inside EXPECT_TRUE so that a failure prints the size and not two bodies of 20 kB.
    EXPECT_TRUE(answer->body == R"({"echo":)" + args + "}") << answer->body.size() << " bytes";
    auto failed = client.Post("/invoke/fails", offers, "{}", "application/json");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 400);
    EXPECT_EQ(failed->body, R"("It went wrong.")");
}

// The policy's script sources: 'self' first, then one 'sha256-…' per script.
std::vector<std::string> script_sources(const std::string& policy) {
    const std::string directive = "script-src ";
    const auto at = policy.find(directive);
    if (at == std::string::npos) return {};
    // When script-src is the last directive there is no ';' and find gives npos. The length is
    // then still far larger than the text, and substr stops at the end.
    std::istringstream words(policy.substr(at + directive.size(), policy.find(';', at) - at - directive.size()));
    std::vector<std::string> sources;
    for (std::string w; words >> w;) sources.push_back(w);
    return sources;
}

// Builds the form a policy uses for a script digest: the base64 of the SHA-256 inside single
// quotes.
std::string sha256_source(std::string_view bytes) {
    std::uint8_t digest[32];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    return "'sha256-" + update::base64_encode(digest, size) + "'";
}

TEST(Serve, PolicyListsTheDigestOfEveryServedScript) {
    Served s;
    httplib::Client client("127.0.0.1", s.port);
    auto page = client.Get("/");
    ASSERT_TRUE(page);
    const std::string policy = page->get_header_value("Content-Security-Policy");
    auto sources = script_sources(policy);
    ASSERT_FALSE(sources.empty()) << policy;
    EXPECT_EQ(sources.front(), "'self'");
    // Skips 'self'; the check above that the list is not empty makes begin() + 1 valid.
    const std::vector<std::string> digests(sources.begin() + 1, sources.end());
    EXPECT_TRUE(std::is_sorted(digests.begin(), digests.end()));
    // The search starts at script-src because style-src, earlier in the policy, does allow
    // 'unsafe-inline'.
    EXPECT_EQ(policy.find("unsafe-inline", policy.find("script-src")), std::string::npos) << policy;

    std::set<std::string> served;
    for (const WebAsset& asset : embedded_web_assets()) {
        if (!media_type_for(asset.path).starts_with("text/javascript")) continue;
        auto script = client.Get(asset.path);
        ASSERT_TRUE(script);
        ASSERT_EQ(script->status, 200) << asset.path;
        EXPECT_EQ(script->get_header_value("Content-Security-Policy"), policy) << asset.path;
        served.insert(sha256_source(script->body));
    }
    // The set merges scripts with equal bytes. Comparing sizes as well catches a digest listed
    // twice in the policy, which the set comparison below would hide.
    EXPECT_EQ(served.size(), digests.size());
    EXPECT_EQ(served, std::set<std::string>(digests.begin(), digests.end()));
}

TEST(Serve, EventsReachAnOpenStream) {
    Served s;
    httplib::Client client("127.0.0.1", s.port);
    std::string received;
    bool sent = false;
    // The stream has no end of its own, so the receiver ends the request by returning false once
    // the event's data has arrived. The call then reports a cancelled request, which is why its
    // result is not checked.
    client.Get("/events?token=" + s.token, [&](const char* data, size_t n) {
        // Chunks may split the text anywhere, so searches run over everything received so far.
        received.append(data, n);
        // The stream greets first; from then on it gets every event sent.
        if (!sent && received.find(": ketterly\n\n") != std::string::npos) {
            sent = s.events.send("update-progress", Json(30)).ok();
        }
        return received.find("data: 30\n\n") == std::string::npos;
    });
    EXPECT_NE(received.find("event: update-progress\ndata: 30\n\n"), std::string::npos);
}

TEST(Serve, BannerLine) {
    EXPECT_EQ(serve_banner(8123, "abc"), "Ketterly is serving at http://127.0.0.1:8123/?token=abc");
    const std::string token = random_token();
    EXPECT_EQ(token.size(), 64u);
    EXPECT_NE(token, random_token());
}

}  // namespace
}  // namespace ketterly::platform
