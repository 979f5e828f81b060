#pragma once
// TerrainData: the asset one or more terrains show. Only its splat database's alphamap size is
// held so far; the height, detail and tree stores come with the terrain renderer.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Terrain/SplatDatabase.h"

class TerrainData : public NamedObject
{
    ORVANE_DECLARE_OBJECT(TerrainData, NamedObject, 156, "TerrainData")
public:
    TerrainData(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    const SplatDatabase& GetSplatDatabase() const { return m_SplatDatabase; }
    // Alphamaps are square.
    int GetAlphamapWidth() const { return m_SplatDatabase.GetAlphamapResolution(); }
    int GetAlphamapHeight() const { return m_SplatDatabase.GetAlphamapResolution(); }

private:
    SplatDatabase m_SplatDatabase;
};

void RegisterClass_TerrainData();
