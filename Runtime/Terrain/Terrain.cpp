#include "Runtime/Terrain/Terrain.h"

#include "Runtime/Terrain/TerrainData.h"

ORVANE_IMPLEMENT_OBJECT(Terrain, false)

void RegisterClass_Terrain()
{
    RegisterInitializeClassCallback(Terrain::kClassID, &Terrain::RegisterClass, nullptr, nullptr, nullptr);
}

TerrainData* Terrain::GetTerrainData() const
{
    return m_TerrainData;
}

void Terrain::SetTerrainData(TerrainData* data)
{
    m_TerrainData = data;
}
