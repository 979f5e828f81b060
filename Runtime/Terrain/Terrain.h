#pragma once
// Terrain: the component that shows a terrain asset in the scene. So far it names its asset and
// remembers the changes the asset reports until its renderers apply them; drawing comes with the
// terrain renderer.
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

    // Flags of TerrainData::ChangedFlags: "flush everything" drops what was remembered (the
    // renderers are rebuilt whole), any other change is added to it.
    void OnTerrainChanged(int flags);
    // One tree instance changed; the tree renderers that update it come with them.
    void OnTreeUpdated(int treeIndex);
    int GetDirtyFlags() const { return m_DirtyFlags; }

private:
    PPtr<TerrainData> m_TerrainData;
    int m_DirtyFlags = 0;
};

void RegisterClass_Terrain();
