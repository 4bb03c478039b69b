#pragma once
// Signatures in the minisign format, checked with Ed25519.
//
// The public key, as configured: one line of base64 text holding the key
// file, a comment line and a line with the base64 of "Ed", the 8-byte key id
// and the 32-byte public key. A signature, as the update manifest carries it:
// the base64 of the signature file, four lines: an untrusted comment, the
// base64 of the algorithm ("Ed" over the file, "ED" over its BLAKE2b-512
// digest), key id and 64-byte signature, the trusted comment, and the base64
// of the signature of signature and trusted comment together.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace ketterly::update {

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);
std::string base64_encode(const std::uint8_t* data, std::size_t size);

struct PublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

Result<PublicKey> read_public_key(std::string_view configured);

// Verifies `bytes` against the signature; answers the trusted comment, which
// only the key's owner can have written.
Result<std::string> verify_signature(const PublicKey& key, std::string_view signature, std::string_view bytes);

// The value of "version:<text>" in a trusted comment.
std::optional<std::string> trusted_version(std::string_view trusted_comment);

}  // namespace ketterly::update
