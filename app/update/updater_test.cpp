/*
 * Drives the check and install commands against a loopback HTTP server, with key pairs and
 * tarballs made on the spot. The usual path is to put tarball bytes in UpdateHost, sign them with
 * SigningKey, announce that signature in the manifest and pass the host's config to check_update
 * or install_update. The order matters, since a signature covers the bytes and the trusted comment
 * as they stood at signing. Refusals are judged by the error text and by what reached the disk,
 * success by the program found through the current link. The progress arithmetic and the copies
 * lacking an address or key are tested without the host.
 */
#include "update/update_commands.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <future>
#include <memory>
#include <thread>

#include "json/write.hpp"
#include "shells/serve/http.hpp"
#include "router/router.hpp"
#include "update/minisign.hpp"

// POSIX leaves this declaration to the program. It hands tar the environment of the test process.
extern char** environ;

namespace ketterly::update {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// An Ed25519 key pair in minisign's forms, made afresh for each test.
struct SigningKey {
    // The owning pointer makes SigningKey move-only, so the tests pass keys by reference or
    // pointer.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey{nullptr, EVP_PKEY_free};
    std::array<std::uint8_t, 8> id{};

    // Fills all eight id bytes with one value. Two keys built from the same byte share an id but
    // still have different key pairs, which the refusal test relies on.
    explicit SigningKey(std::uint8_t id_byte) {
        EVP_PKEY* raw = nullptr;
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
            EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), EVP_PKEY_CTX_free);
        EVP_PKEY_keygen_init(ctx.get());
        EVP_PKEY_keygen(ctx.get(), &raw);
        pkey.reset(raw);
        id.fill(id_byte);
    }

    // Ed25519 does its own hashing, so the digest type stays null and the message must go through
    // the one-shot call. The size goes in as the buffer's capacity, and an Ed25519 signature fills
    // exactly 64 bytes.
    Bytes sign(const Bytes& message) const {
        Bytes sig(64);
        size_t size = sig.size();
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get());
        EVP_DigestSign(ctx.get(), sig.data(), &size, message.data(), message.size());
        return sig;
    }

    // The binary key is 2 + 8 + 32 = 42 bytes: algorithm, id and public key. It is encoded once as
    // the second line of the key file, then the whole two-line file is encoded again, which gives
    // the single line that public_key holds.
    std::string public_key_line() const {
        Bytes raw = {'E', 'd'};
        raw.insert(raw.end(), id.begin(), id.end());
        Bytes pk(32);
        size_t size = 32;
        EVP_PKEY_get_raw_public_key(pkey.get(), pk.data(), &size);
        raw.insert(raw.end(), pk.begin(), pk.end());
        const std::string file = "untrusted comment: minisign public key\n" + base64_encode(raw.data(), raw.size()) + "\n";
        return base64_encode(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    }

    // The prehashed form ("ED"), as minisign writes by default.
    std::string signature_of(std::string_view bytes, const std::string& trusted_comment) const {
        Bytes digest(64);
        unsigned int n = 0;
        EVP_Digest(bytes.data(), bytes.size(), digest.data(), &n, EVP_blake2b512(), nullptr);
        // The signature is made over the 64-byte BLAKE2b digest, not over the tarball itself; the
        // letters "ED" below mark this form.
        const Bytes sig = sign(digest);
        Bytes line = {'E', 'D'};
        line.insert(line.end(), id.begin(), id.end());
        line.insert(line.end(), sig.begin(), sig.end());
        // The second signature covers the first one followed by the trusted comment. This binds
        // the version written in the comment to these tarball bytes, so neither can be swapped
        // alone.
        Bytes global_message = sig;
        global_message.insert(global_message.end(), trusted_comment.begin(), trusted_comment.end());
        const Bytes global = sign(global_message);
        const std::string file = "untrusted comment: signature\n" + base64_encode(line.data(), line.size()) +
                                 "\ntrusted comment: " + trusted_comment + "\n" +
                                 base64_encode(global.data(), global.size()) + "\n";
        return base64_encode(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    }
};

// The process id keeps test processes running side by side apart. Within one process the same name
// gives the same path and wipes what was there, so loops that reuse a name start from an empty
// folder.
fs::path fresh_folder(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("ketterly-update-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A release tarball holding bin/ketterly.
std::string make_tarball(const fs::path& work) {
    fs::create_directories(work / "tree" / "bin");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // tar reads it.
    std::ofstream(work / "tree" / "bin" / "ketterly") << "new program";
    const std::string out = (work / "release.tar.gz").string(), tree = (work / "tree").string();
    // With -C the archive's entries start at bin/ and not at the path of the work folder.
    const char* argv[] = {"tar", "-czf", out.c_str(), "-C", tree.c_str(), "bin", nullptr};
    pid_t pid = 0;
    int status = 0;
    EXPECT_EQ(posix_spawnp(&pid, "tar", nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
    // The archive is complete only once tar has exited, so the wait must come before the read.
    waitpid(pid, &status, 0);
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The update host: a manifest and a tarball on a loopback port.
struct UpdateHost {
    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::string manifest;
    std::string tarball;
    bool tarball_missing = false;

    UpdateHost() {
        // The handlers capture this and read the fields at request time, so a test can change the
        // manifest or tarball between two commands without restarting the server.
        server.Get("/ketterly/latest.json", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(manifest, "application/json");
        });
        server.Get("/ketterly.tar.gz", [this](const httplib::Request&, httplib::Response& res) {
            if (tarball_missing) {
                res.status = 404;
                return;
            }
            res.set_content(tarball, "application/gzip");
        });
        // Binding happens before the thread starts, so the port is already known when the
        // constructor returns and base() can build addresses from it.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~UpdateHost() {
        // Stopping makes listen_after_bind return; without it the join would wait forever, and
        // destroying a thread that was not joined would end the process.
        server.stop();
        thread.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }

    // Without notes the key is left out of the manifest altogether, which the check is expected to
    // answer as an empty string.
    void announce(const std::string& version, const std::string& signature, const char* notes = nullptr) {
        Json m = {{"version", version},
                  {"platforms", {{"linux-x86_64", {{"url", base() + "/ketterly.tar.gz"}, {"signature", signature}}}}}};
        if (notes) m["notes"] = notes;
        manifest = m.dump();
    }
    UpdateConfig config(const SigningKey& trusted, const std::string& current = "0.34.0") const {
        // The platform keeps its default, linux-x86_64, the same key that announce writes.
        return UpdateConfig{base() + "/ketterly/latest.json", trusted.public_key_line(), current};
    }
};

TEST(Update, ProgressOfAThousandBytesInFourChunks) {
    DownloadProgress progress;
    std::vector<int> events;
    for (std::size_t chunk : {300u, 300u, 300u, 100u})
        if (auto p = progress.add(chunk, 1000)) events.push_back(*p);
    EXPECT_EQ(events, (std::vector<int>{30, 60, 90, 100}));

    // 900 of 500 bytes would be 180 percent; the answer is held at 100.
    DownloadProgress longer;  // the server announced less than it sends
    EXPECT_EQ(longer.add(900, 500), 100);
    EXPECT_EQ(longer.add(100, 500), 100);
    DownloadProgress unknown;
    EXPECT_EQ(unknown.add(100, std::nullopt), std::nullopt);
    EXPECT_EQ(unknown.add(100, 0), std::nullopt);
}

TEST(Update, CheckAnswersNewerReleasesOnly) {
    UpdateHost host;
    SigningKey key(1);
    host.announce("0.35.0", "sig");
    auto newer = check_update(host.config(key));
    ASSERT_TRUE(newer.ok()) << newer.error();
    EXPECT_EQ(to_compact(*newer), R"({"version":"0.35.0","current":"0.34.0","notes":""})");

    for (const char* version : {"0.34.0", "0.33.9", "v0.34"}) {
        host.announce(version, "sig");
        auto none = check_update(host.config(key));
        ASSERT_TRUE(none.ok());
        EXPECT_TRUE(none->is_null()) << version;
        // With nothing newer to install, the command must fail with its own message, not succeed
        // without doing anything.
        auto install = install_update(host.config(key), nullptr, fresh_folder("none"));
        ASSERT_FALSE(install.ok());
        EXPECT_EQ(install.error(), "This copy is already up to date.");
    }

    // Nothing is expected to listen on port 1, so the connection fails. Only the opening words are
    // compared, as the rest is the network's reason, but it must differ from the reason given by a
    // copy without an address.
    auto offline = check_update(UpdateConfig{"http://127.0.0.1:1/ketterly/latest.json", key.public_key_line(), "0.34.0"});
    ASSERT_FALSE(offline.ok());
    EXPECT_EQ(offline.error().rfind("Could not check for updates: ", 0), 0u);
    EXPECT_EQ(offline.error().find("without an update address"), std::string::npos) << offline.error();
}

// A build without its update address or its key: checking and installing both say why.
TEST(Update, WithoutAnUpdateAddressAndKeyTheCheckSaysSo) {
    SigningKey key(1);
    const std::string said = "Could not check for updates: this copy was built without an update address and key, so it cannot update itself.";
    const UpdateConfig unset[] = {{"", "", "0.34.0"},
                                  {"", key.public_key_line(), "0.34.0"},
                                  {"https://updates.example/ketterly/latest.json", "", "0.34.0"}};
    for (const UpdateConfig& config : unset) {
        auto check = check_update(config);
        ASSERT_FALSE(check.ok()) << config.endpoint;
        EXPECT_EQ(check.error(), said);
        auto install = install_update(config, nullptr, fresh_folder("unset"));
        // Installing is expected to fail with the check's wording, not with "The update could not
        // be installed".
        ASSERT_FALSE(install.ok());
        EXPECT_EQ(install.error(), said);
    }
}

// The page asks can_update before its quiet check at start: only a copy with
// both an address and a key says yes.
TEST(Update, OnlyACopyWithAnAddressAndKeySaysItCanUpdate) {
    SigningKey key(1);
    const std::string address = "https://updates.example/ketterly/latest.json";
    const std::pair<UpdateConfig, bool> cases[] = {{{"", "", "0.34.0"}, false},
                                                   {{"", key.public_key_line(), "0.34.0"}, false},
                                                   {{address, "", "0.34.0"}, false},
                                                   {{address, key.public_key_line(), "0.34.0"}, true}};
    for (const auto& [config, can] : cases) {
        AppState state;
        AppHandle app;
        app.state = &state;
        install_updater(app, config);
        Router router(app, RouterOptions{1, 2});
        // The router answers through a callback, so the promise makes the test wait for the answer
        // before it looks at it.
        std::promise<CommandAnswer> answered;
        router.invoke({"can_update", Json::object()}, [&](CommandAnswer a) { answered.set_value(std::move(a)); });
        CommandAnswer answer = answered.get_future().get();
        ASSERT_TRUE(answer.ok()) << answer.error_text();
        EXPECT_EQ(*answer.json(), OrderedJson(can)) << config.endpoint << " " << config.public_key;
    }
}

TEST(Update, AnOversizedManifestIsRefusedBeforeItFillsTheMemory) {
    UpdateHost host;
    SigningKey key(1);
    // Two MiB of spaces before "{}" is still valid JSON, so the text's syntax gives no reason to
    // refuse it; the expected error names the 1 MiB limit.
    host.manifest = std::string(std::size_t{2} << 20, ' ') + "{}";
    auto result = check_update(host.config(key));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().rfind("Could not check for updates: Manifest stopped: the update host sent more than 1 MiB", 0),
              0u)
        << result.error();
}

TEST(Update, MissingDownloadIsReportedWithItsStatus) {
    UpdateHost host;
    SigningKey key(1);
    host.announce("0.35.0", "sig");
    host.tarball_missing = true;
    // The signature "sig" is never reached here: the failed download must be reported first.
    auto result = install_update(host.config(key), nullptr, fresh_folder("404"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "The update could not be installed: Download request failed with status: 404 Not Found");
}

TEST(Update, ForeignKeyOrOlderSignedVersionInstallsNothing) {
    UpdateHost host;
    SigningKey trusted(1), stranger(2), stranger_same_id(1);
    const fs::path work = fresh_folder("refused");
    host.tarball = make_tarball(work);

    struct Case {
        const SigningKey* signer;
        std::string comment;
        std::string tamper;  // appended to the served bytes after signing
    };
    // The second signer carries the trusted key's id, so comparing ids cannot reject it and only
    // the signature itself can. The fourth case is signed properly but its comment names no
    // version.
    const Case cases[] = {
        {&stranger, "timestamp:1 file:ketterly.tar.gz version:0.35.0", ""},
        {&stranger_same_id, "timestamp:1 file:ketterly.tar.gz version:0.35.0", ""},
        {&trusted, "timestamp:1 file:ketterly.tar.gz version:0.33.0", ""},  // an old release replayed
        {&trusted, "timestamp:1 file:ketterly.tar.gz", ""},
        {&trusted, "timestamp:1 file:ketterly.tar.gz version:0.35.0", "x"},
    };
    const std::string clean = host.tarball;
    for (const auto& c : cases) {
        host.tarball = clean;
        // Signing comes after the clean bytes are restored and before the extra byte is added, so
        // in the last case the signature fits the tarball as it was, not as it is served. The
        // manifest says 0.35.0 in all cases, which gets each one past the check against 0.34.0.
        host.announce("0.35.0", c.signer->signature_of(host.tarball, c.comment));
        host.tarball += c.tamper;
        const fs::path root = fresh_folder("refused-root");
        std::vector<int> events;
        auto result = install_update(host.config(trusted), [&](std::string_view, const Json& p) -> Status {
            events.push_back(p.get<int>());
            return {};
        }, root);
        ASSERT_FALSE(result.ok()) << c.comment;
        EXPECT_EQ(result.error().rfind("The update could not be installed: ", 0), 0u) << result.error();
        // Progress was reported, so the download ran and the refusal came after it; the empty root
        // below shows that nothing was unpacked.
        EXPECT_FALSE(events.empty());
        EXPECT_TRUE(fs::is_empty(root)) << c.comment;
    }
}

TEST(Update, SignedNewerReleaseIsSwitchedIn) {
    UpdateHost host;
    SigningKey key(7);
    const fs::path work = fresh_folder("install");
    host.tarball = make_tarball(work);
    host.announce("0.35.0", key.signature_of(host.tarball, "timestamp:1 file:ketterly.tar.gz version:0.35.0"), "Faster.");
    // This folder does not exist yet, so the install has to create it.
    const fs::path root = work / "root";
    std::vector<int> events;
    auto program = install_update(host.config(key), [&](std::string_view name, const Json& p) -> Status {
        EXPECT_EQ(name, "update-progress");
        events.push_back(p.get<int>());
        return {};
    }, root);
    ASSERT_TRUE(program.ok()) << program.error();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), 100);
    // Sorted allows equal neighbours, so two chunks may report the same percent.
    EXPECT_TRUE(std::is_sorted(events.begin(), events.end()));
    std::ifstream in(root / "current" / "bin" / "ketterly");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "new program");
    EXPECT_TRUE(fs::is_symlink(root / "current"));
    // Resolving the link gives the path under versions, the layout that install_root_of takes. The
    // root is resolved too, because the temporary folder may itself lie behind a link.
    EXPECT_EQ(install_root_of(fs::canonical(root / "current" / "bin" / "ketterly")).value(), fs::canonical(root));
    fs::remove_all(work);
}

}  // namespace
}  // namespace ketterly::update
