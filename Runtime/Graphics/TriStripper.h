#pragma once
// Triangle strips: a strip s of n indices holds, for i < n - 2, the triangle
// (s[i], s[i+1], s[i+2]) for even i and (s[i+1], s[i], s[i+2]) for odd i; a triangle with two
// equal indices stands for none.
#include <cstdint>
#include <vector>

// One strip of the triangle list (index count / 3 faces; trailing indices ignored). False,
// with the output empty, for fewer than 3 indices or an edge shared by three triangles.
bool Stripify(const uint32_t* indices, uint32_t count, std::vector<uint32_t>& out);
// Appends the strip's triangles.
void Destripify(const uint16_t* strip, uint32_t count, std::vector<uint16_t>& out);
void Destripify(const uint16_t* strip, uint32_t count, std::vector<uint32_t>& out);
// Writes the strip's triangles into an array with room for 3 x CountTrianglesInStrip.
void Destripify(const uint16_t* strip, uint32_t count, uint16_t* out, uint32_t outCount);
void Destripify(const uint16_t* strip, uint32_t count, uint32_t* out, uint32_t outCount);
// The strip's non-degenerate triangles.
int CountTrianglesInStrip(const uint16_t* strip, uint32_t count);
