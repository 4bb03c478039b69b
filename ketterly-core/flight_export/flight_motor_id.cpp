/*
 * Hashes text with OpenSSL's SHA-256 and spells digest bytes as lower-case hex: the first 16, with
 * six bits fixed, for a motor's id, and all 32 for a content digest. Both results depend on their
 * input text alone, so a change to the seed prefix or to the canonical form changes the ids or
 * digests computed from then on.
 */
#include "flight_export/flight_motor_id.hpp"

#include <openssl/evp.h>

#include <array>

#include "json/write.hpp"

namespace ketterly {

namespace {

constexpr char kHex[] = "0123456789abcdef";

std::array<unsigned char, 32> sha256(std::string_view text) {
    std::array<unsigned char, 32> digest{};
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return digest;
}

void append_hex(std::string& out, unsigned char byte) {
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0f];
}

}  // namespace

std::string flight_motor_uuid(std::string_view design_id) {
    std::string seed = "brennock.flight-motor:";
    seed.append(design_id);
    std::array<unsigned char, 32> digest = sha256(seed);
    // The high half of byte 6 becomes 8 and the top two bits of byte 8 become 10; the other bits
    // stay the digest's. The third group thus starts with 8 and the fourth with 8, 9, a or b.
    digest[6] = static_cast<unsigned char>((digest[6] & 0x0f) | 0x80);
    digest[8] = static_cast<unsigned char>((digest[8] & 0x3f) | 0x80);
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        append_hex(out, digest[i]);
    }
    return out;
}

// A parsed Json keeps its object members in byte order of their keys, so
// its compact text is already the canonical one.
std::string canonical_json_text(const Json& value) { return to_compact(value); }

std::string canonical_sha256_hex(const Json& value) {
    const std::array<unsigned char, 32> digest = sha256(canonical_json_text(value));
    std::string out;
    out.reserve(64);
    for (unsigned char byte : digest) append_hex(out, byte);
    return out;
}

}  // namespace ketterly
