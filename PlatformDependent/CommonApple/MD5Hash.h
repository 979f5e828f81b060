#pragma once
// The MD5 entry of the engine's hash functions (RFC 1321).
#include <cstddef>
#include <cstdint>

// Writes the 16-byte digest of length bytes to out; true on success.
bool ComputeMD5Hash(const void* data, size_t length, uint8_t* out);
