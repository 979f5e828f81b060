#pragma once
// Terrain: the component that shows a terrain asset in the scene. So far it only names its
// asset; drawing comes with the terrain renderer.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"

class TerrainData;

class Terrain : public Behaviour
{
    ORVANE_DECLARE_OBJECT(Terrain, Behaviour, 218, "Terrain")
public:
    Terrain(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    // Null when none is set or it was destroyed.
    TerrainData* GetTerrainData() const;
    void SetTerrainData(TerrainData* data);

    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    PPtr<TerrainData> m_TerrainData;
};

void RegisterClass_Terrain();
