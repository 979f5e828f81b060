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

void Terrain::OnTerrainChanged(int flags)
{
    if ((flags & TerrainData::kChangedFlushEverything) != 0)
    {
        m_DirtyFlags = 0;
        return;
    }
    m_DirtyFlags |= flags;
}

void Terrain::OnTreeUpdated(int) {}
