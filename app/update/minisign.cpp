/*
 * Decodes a minisign public key and signature from base64 text and checks them against a file's
 * bytes with OpenSSL. read_public_key yields the key that verify_signature needs; verify_signature
 * checks the file's signature first and the trusted comment second, then hands back that comment,
 * from which trusted_version picks the version. Both readers undo two layers of base64, one around
 * the whole text and one around single lines inside it. No state is kept between calls.
 */
#include "update/minisign.hpp"

#include <openssl/evp.h>

#include <cstring>
#include <memory>

namespace ketterly::update {

namespace {

std::string_view trim_line(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return line;
}

// The views point into the text, so the caller must keep the decoded buffer alive while using
// them. A final newline adds no empty line, but an empty line in the middle is kept and counts.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(trim_line(text.substr(0, end)));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The signature must point to at least 64 bytes. An OpenSSL failure and a signature that does not
// match both answer false.
bool ed25519_verify(const std::array<std::uint8_t, 32>& key, const std::uint8_t* signature, const std::uint8_t* message,
                    std::size_t size) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()), EVP_PKEY_free);
    if (!pkey) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // The digest stays null because Ed25519 hashes the message itself, which is also why the
    // message is passed whole in one call.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), signature, 64, message, size) == 1;
}

std::optional<std::array<std::uint8_t, 64>> blake2b512(std::string_view bytes) {
    std::array<std::uint8_t, 64> digest{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_blake2b512(), nullptr) != 1 || size != 64)
        return std::nullopt;
    return digest;
}

}  // namespace

// Whitespace is dropped first, so wrapped text decodes too. Empty text gives an empty vector, not
// a refusal, so callers check the size they need.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    std::string clean;
    for (char c : text)
        if (c != '\n' && c != '\r' && c != ' ' && c != '\t') clean += c;
    if (clean.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out(clean.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                                  static_cast<int>(clean.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes, which have to come off: "QUI=" gives n = 3
    // with one pad, leaving the two bytes "AB".
    std::size_t pad = 0;
    if (!clean.empty() && clean.back() == '=') ++pad;
    if (clean.size() > 1 && clean[clean.size() - 2] == '=') ++pad;
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

std::string base64_encode(const std::uint8_t* data, std::size_t size) {
    // The extra byte takes the closing NUL that EVP_EncodeBlock writes; the resize drops it again.
    // Two bytes of input need 4 + 1, and 4 stay.
    std::string out((size + 2) / 3 * 4 + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

Result<PublicKey> read_public_key(std::string_view configured) {
    const Error bad = fail("The update key of this copy is not a minisign public key.");
    auto file = base64_decode(trim_line(configured));
    if (!file) return bad;
    auto lines = lines_of(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
    if (lines.size() < 2 || lines[0].rfind("untrusted comment:", 0) != 0) return bad;
    auto raw = base64_decode(lines[1]);
    // 2 + 8 + 32 = 42 bytes: this exact length keeps both copies below inside the buffer.
    if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd') return bad;
    PublicKey key;
    std::memcpy(key.key_id.data(), raw->data() + 2, 8);
    std::memcpy(key.key.data(), raw->data() + 10, 32);
    return key;
}

Result<std::string> verify_signature(const PublicKey& key, std::string_view signature, std::string_view bytes) {
    const Error bad = fail("The update's signature is not a minisign signature.");
    auto file = base64_decode(trim_line(signature));
    if (!file) return bad;
    auto lines = lines_of(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
    if (lines.size() < 4 || lines[0].rfind("untrusted comment:", 0) != 0) return bad;
    constexpr std::string_view trusted_prefix = "trusted comment: ";
    if (lines[2].rfind(trusted_prefix, 0) != 0) return bad;
    auto sig = base64_decode(lines[1]);
    auto global = base64_decode(lines[3]);
    // 2 + 8 + 64 = 74 bytes; the fixed offsets 2 and 10 used below depend on this check.
    if (!sig || sig->size() != 74 || !global || global->size() != 64) return bad;

    // Comparing key ids first gives a wrong key its own message instead of a plain mismatch.
    if (std::memcmp(sig->data() + 2, key.key_id.data(), 8) != 0)
        return fail("The update was signed with another key than the one this copy trusts.");

    bool valid = false;
    const std::uint8_t* signature_bytes = sig->data() + 10;
    if ((*sig)[0] == 'E' && (*sig)[1] == 'D') {
        auto digest = blake2b512(bytes);
        valid = digest && ed25519_verify(key.key, signature_bytes, digest->data(), digest->size());
    } else if ((*sig)[0] == 'E' && (*sig)[1] == 'd') {
        valid = ed25519_verify(key.key, signature_bytes, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                               bytes.size());
    } else {
        return bad;
    }
    if (!valid) return fail("The update's signature does not match the downloaded file.");

    const std::string_view comment = lines[2].substr(trusted_prefix.size());
    // The second signature covers the 64 raw signature bytes followed by the comment without its
    // prefix, which ties the comment to this very file.
    std::vector<std::uint8_t> signed_comment(signature_bytes, signature_bytes + 64);
    signed_comment.insert(signed_comment.end(), comment.begin(), comment.end());
    if (!ed25519_verify(key.key, global->data(), signed_comment.data(), signed_comment.size()))
        return fail("The update's trusted comment does not match its signature.");
    return std::string(comment);
}

std::optional<std::string> trusted_version(std::string_view comment) {
    constexpr std::string_view key = "version:";
    std::size_t at = 0;
    while ((at = comment.find(key, at)) != std::string_view::npos) {
        // The key must start a word, so "subversion:2" is passed over, while "file:x
        // version:0.35.0" gives "0.35.0". An empty value lets the search go on.
        if (at == 0 || comment[at - 1] == ' ' || comment[at - 1] == '\t') {
            std::string_view rest = comment.substr(at + key.size());
            rest = rest.substr(0, rest.find_first_of(" \t"));
            if (!rest.empty()) return std::string(rest);
        }
        at += key.size();
    }
    return std::nullopt;
}

}  // namespace ketterly::update
