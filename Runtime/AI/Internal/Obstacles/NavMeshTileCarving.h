#pragma once
// Rebuilds one tile blob with obstacles cut out of it: a pure function of its arguments, run on
// a job worker per tile. Results: 0 a new blob (null when every polygon was cut away or the
// allocation failed), 1 restore the source tile (no obstacle, nothing cut, or a result too large
// for the tile format), 2 the source is not a tile this mesh reads.
#include <cstdint>

struct NavMeshCarveData;

int CarveNavMeshTile(uint8_t** outData, int* outSize, const uint8_t* data, int dataSize, unsigned carveCount,
                     const NavMeshCarveData* carveData, float walkableHeight, float walkableRadius, float tileSize);
