#pragma once
// The 40-digit name of a cache folder: the SHA-1 of a text, each digest byte as two
// lower-case hexadecimal digits in digest order.
#include <cstddef>
#include <string>

std::string GenerateHash(const void* data, size_t length);
