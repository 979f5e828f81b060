#pragma once
// Byte order of tile blobs. To convert a native blob to the other order swap the data first and
// the header second; to convert back, the header first.
#include <cstdint>

// Toggles the byte order of the 18 header fields; false (nothing done) for an unknown magic or
// version in either order. blob must hold at least the 72 header bytes.
bool dtNavMeshHeaderSwapEndian(uint8_t* blob, int blobSize);
// Needs a native header. Swaps nothing and answers false when the size the header gives differs
// from blobSize, so a lying header never makes it write outside the blob.
bool dtNavMeshDataSwapEndian(uint8_t* blob, int blobSize);
