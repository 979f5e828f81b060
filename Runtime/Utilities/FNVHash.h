#pragma once
// 32-bit FNV-1a over the bytes of a NUL-terminated text (each byte taken as signed and
// sign-extended), followed by a final avalanche mix. Name lookups key on it.
#include <cstdint>

uint32_t FNVHash(const char* text);
