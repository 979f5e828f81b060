#pragma once
// Test stand-ins for component classes whose modules are not built yet (physics, audio,
// meshes, rendering, canvas): registered with the class table's IDs, names, bases and
// abstract flags, so the component rules, which go by class ID, see what they will see once
// the real classes exist. Every stand-in records its destroy notification and deactivation.
#include "Runtime/GameCode/Behaviour.h"

#include <string>
#include <vector>

namespace StandInTesting
{
std::vector<std::string>& StandInJournal();

template<ClassIDType kID>
class StandIn : public Behaviour
{
public:
    static constexpr ClassIDType kClassID = kID;
    StandIn(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    ClassIDType GetClassIDVirtualInternal() const override { return kID; }
    void AddToManager() override {}
    void RemoveFromManager() override {}
    void WillDestroyComponent() override
    {
        StandInJournal().push_back(std::string("destroy ") + GetClassName());
        Behaviour::WillDestroyComponent();
    }
    void Deactivate(Orvane::DeactivateOperation operation) override
    {
        StandInJournal().push_back(std::string("deactivate ") + GetClassName() + " " + std::to_string(operation));
        Behaviour::Deactivate(operation);
    }
    static Object* Produce(MemLabelIdentifier label, ObjectCreationMode mode)
    {
        return ORVANE_NEW_ALIGNED(StandIn, label, 16)(label, mode);
    }
};

// Registers every stand-in (bases first); pass to the object model's start with the
// recording classes of the object-model fixture.
void RegisterStandInClasses();
} // namespace StandInTesting
