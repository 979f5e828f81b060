#pragma once
// Tree: the component on tree objects (the prefabs of terrain tree prototypes and their
// renderers). Each time its object is about to be drawn it feeds wind to the object's renderer
// through the renderer's own shader properties: a tree without a wind asset gets one wind vector
// from the wind zones; a tree with one is ticked by the tree wind manager, once a frame for all
// renderers of an LOD group that share the asset, which then share the wind properties.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Terrain/SpeedTreeWind.h"

class SpeedTreeWindAsset;
struct SpeedTreeLocalWind;

class Tree : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(Tree, Orvane::Component, 193, "Tree")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    Tree(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Tree() override;

    static void InitializeClass();
    static void CleanupClass() {}

    int CalculateSupportedMessages() override { return 16; }
    void WillDestroyComponent() override;

    void OnWillRenderObject();
    // The wind-asset path; true when the owner's properties have wind enabled.
    bool ComputeSpeedTreeWindProperties(const SpeedTreeWindAsset& asset);

    PPtr<SpeedTreeWindAsset> GetSpeedTreeWindAsset() const { return m_SpeedTreeWindAsset; }
    void SetSpeedTreeWindAsset(PPtr<SpeedTreeWindAsset> asset) { m_SpeedTreeWindAsset = asset; }
    bool HasSpeedTreeWind() const;
    // Scripts: reading gives null, writing is accepted and ignored.
    Object* GetTreeData() const { return nullptr; }
    void SetTreeData(Object*) {}

    float GetLastWindTime() const { return m_LastWindTime; }
    const SpeedTreeWindTimes& GetWindTimes() const { return m_WindTimes; }
    SpeedTreeLocalWind* GetLocalWind() const { return m_LocalWind; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    PPtr<SpeedTreeWindAsset> m_SpeedTreeWindAsset;
    float m_LastWindTime = -1.0f; // -1: never, or wind off
    SpeedTreeLocalWind* m_LocalWind = nullptr;
    SpeedTreeWindTimes m_WindTimes;
};

void RegisterClass_Tree();
