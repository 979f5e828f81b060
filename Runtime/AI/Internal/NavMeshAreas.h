#pragma once
// NavMeshAreas: the project's 32 navigation areas (manager-context slot 15), each a name and the
// cost multiplier of crossing it. The costs are the defaults of every filter the engine builds.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <string>

class NavMeshAreas : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(NavMeshAreas, GlobalGameManager, 126, "NavMeshAreas")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int kAreaCount = 32;

    struct NavMeshAreaData
    {
        DECLARE_SERIALIZE_NO_PPTR(NavMeshAreaData)
        std::string name;
        float cost = 1.0f;
    };

    NavMeshAreas(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode) override {}
    void CheckConsistency() override {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Index 32 or more: the error "Index out of bounds", nothing changed (the getter answers 0).
    void SetAreaCost(unsigned index, float cost);
    float GetAreaCost(unsigned index) const;
    // The first area of exactly that name; -1 when none ("Default" warns and answers 0).
    int GetAreaFromName(const std::string& name) const;
    const NavMeshAreaData& GetArea(int index) const { return m_Areas[index]; }

private:
    // The Reset rule for one slot: the three named areas, cost 1 for the rest, names kept.
    void ResetArea(int index);

    NavMeshAreaData m_Areas[kAreaCount];
};

// The loaded areas; null before they exist.
NavMeshAreas* GetNavMeshAreasPtr();
void RegisterClass_NavMeshAreas();
