#pragma once
// The MurmurHash2 family, from the public algorithm: the 32-bit hash, its incremental-
// friendly variant MurmurHash2A (script class hashes, render-state value hashes) and the
// 64-bit MurmurHash64A (spatial cell keys). Bytes are read little-endian.
#include <cstddef>
#include <cstdint>

uint32_t MurmurHash2(const void* key, size_t length, uint32_t seed);
uint32_t MurmurHash2A(const void* key, size_t length, uint32_t seed);
uint64_t MurmurHash64A(const void* key, size_t length, uint64_t seed);
