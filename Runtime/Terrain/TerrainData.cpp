#include "Runtime/Terrain/TerrainData.h"

ORVANE_IMPLEMENT_OBJECT(TerrainData, false)

void RegisterClass_TerrainData()
{
    RegisterInitializeClassCallback(TerrainData::kClassID, &TerrainData::RegisterClass, nullptr, nullptr, nullptr);
}
