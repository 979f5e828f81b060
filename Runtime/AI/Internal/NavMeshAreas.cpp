/*
 * Keeps the table of 32 area names and costs, fills it with defaults, loads and saves it, and
 * answers lookups by index or name. The constructor, Reset and the filling of short loaded lists
 * share ResetArea, so they agree on the defaults. A cost set at run time goes into the table and
 * then to the navmesh manager, if there is one.
 */
#include "Runtime/AI/Internal/NavMeshAreas.h"

#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <vector>

ORVANE_IMPLEMENT_OBJECT(NavMeshAreas, false)

void RegisterClass_NavMeshAreas()
{
    RegisterInitializeClassCallback(NavMeshAreas::kClassID, &NavMeshAreas::RegisterClass, nullptr, nullptr, nullptr);
}

NavMeshAreas* GetNavMeshAreasPtr()
{
    return dynamic_object_cast<NavMeshAreas>(GetManagerPtrFromContext(ManagerContext::kNavMeshAreas));
}

NavMeshAreas::NavMeshAreas(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    for (int i = 0; i < kAreaCount; ++i)
        ResetArea(i);
}

void NavMeshAreas::ResetArea(int index)
{
    static const char* const kNames[] = {"Walkable", "Not Walkable", "Jump"};
    // Slots 3 to 31 have no built-in name: a slot 5 called "Mud" with cost 4 stays "Mud" after a
    // reset but costs 1.
    if (index < 3)
        m_Areas[index].name = kNames[index];
    m_Areas[index].cost = index == 2 ? 2.0f : 1.0f;
}

void NavMeshAreas::Reset()
{
    Super::Reset();
    for (int i = 0; i < kAreaCount; ++i)
        ResetArea(i);
}

template<class TransferFunction>
void NavMeshAreas::NavMeshAreaData::Transfer(TransferFunction& transfer)
{
    TRANSFER(name);
    // The name can have any length, so the stream is aligned before the float, in reading and
    // writing alike.
    transfer.Align();
    TRANSFER(cost);
}

template<class TransferFunction>
void NavMeshAreas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // The stored list may differ in length from the fixed array, so it passes through a vector. If
    // 20 entries are read, slots 0 to 19 are copied and 20 to 31 reset.
    std::vector<NavMeshAreaData> areas(m_Areas, m_Areas + kAreaCount);
    transfer.Transfer(areas, "areas");
    if constexpr (TransferFunction::IsReading())
    {
        // Slots the data leaves out get their reset values; entries past 32 are ignored.
        for (int i = 0; i < kAreaCount; ++i)
        {
            if (size_t(i) < areas.size())
                m_Areas[i] = areas[size_t(i)];
            else
                ResetArea(i);
        }
    }
    if (m_Areas[0].name == "Default")
        m_Areas[0].name = "Walkable";
}

void NavMeshAreas::SetAreaCost(unsigned index, float cost)
{
    // A negative int passed in wraps to a huge unsigned value, so this one test covers both ends.
    if (index >= unsigned(kAreaCount))
    {
        ErrorString("Index out of bounds");
        return;
    }
    m_Areas[index].cost = cost;
    // The table is already updated here, so the cost is kept even without a manager.
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->UpdateAllNavMeshAgentCosts(int(index), cost);
}

float NavMeshAreas::GetAreaCost(unsigned index) const
{
    if (index >= unsigned(kAreaCount))
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return m_Areas[index].cost;
}

int NavMeshAreas::GetAreaFromName(const std::string& name) const
{
    for (int i = 0; i < kAreaCount; ++i)
    {
        if (m_Areas[i].name == name)
            return i;
    }
    // Reached only when no slot has the name: an area 7 really called "Default" returns 7 without
    // the warning.
    if (name == "Default")
    {
        WarningString("The area name 'Default' is obsolete, please use 'Walkable' instead.");
        return 0;
    }
    return -1;
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(NavMeshAreas)
