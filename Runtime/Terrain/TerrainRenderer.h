#pragma once
// TerrainRenderer: draws one terrain's height surface for one camera. So far it holds what the
// heightmap reads to sample across terrain borders: the asset and the renderers of the adjacent
// terrains for the same camera (not owned). The patch tree and drawing come with the surface.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Terrain/TerrainData.h"

class TerrainRenderer
{
public:
    explicit TerrainRenderer(TerrainData* data) : m_TerrainData(data) {}

    void SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom)
    {
        m_LeftNeighbor = left;
        m_TopNeighbor = top;
        m_RightNeighbor = right;
        m_BottomNeighbor = bottom;
    }
    // Null when the asset was destroyed.
    TerrainData* GetTerrainData() const { return m_TerrainData; }

    TerrainRenderer* m_TopNeighbor = nullptr;    // +z
    TerrainRenderer* m_RightNeighbor = nullptr;  // +x
    TerrainRenderer* m_BottomNeighbor = nullptr; // -z
    TerrainRenderer* m_LeftNeighbor = nullptr;   // -x

private:
    PPtr<TerrainData> m_TerrainData;
};
