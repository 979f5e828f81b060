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

// Called after each journal entry, as a script hearing the notification would be: the
// entry and the component it is about. Tests set it and clear it again.
using StandInEventFunction = void (*)(const std::string& entry, Orvane::Component& component);
StandInEventFunction& StandInEventHook();
void RecordStandInEvent(std::string entry, Orvane::Component& component);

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
        RecordStandInEvent(std::string("destroy ") + GetClassName(), *this);
        Behaviour::WillDestroyComponent();
    }
    void Deactivate(Orvane::DeactivateOperation operation) override
    {
        Behaviour::Deactivate(operation);
        RecordStandInEvent(std::string("deactivate ") + GetClassName() + " " + std::to_string(operation), *this);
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
