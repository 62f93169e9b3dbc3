// The keyed-login scramblers that a workstation and a file server share. The server keeps
// only ServerDigest(object id, password) of each password; a keyed login proves knowledge
// of that digest with EncryptWithKey(login key, digest). The 256-entry table and the
// 32-byte constant live in login_digest.cpp and nowhere else: the driver compiles this
// same file. Plain C++, no dependencies.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brivane {

// id: the object id as 4 bytes in wire order (high byte first). Trailing zero bytes of
// data are not part of it. out receives 16 bytes.
void ServerDigest(const uint8_t id[4], const uint8_t* data, size_t length, uint8_t out[16]);

// key: the 8-byte login key; digest: the 16-byte ServerDigest. out receives 8 bytes.
void EncryptWithKey(const uint8_t key[8], const uint8_t digest[16], uint8_t out[8]);

}  // namespace brivane
