/*
 * Registers placeholder component classes under fixed class IDs and keeps one journal, shared by
 * the whole process, of what their instances report. An event goes into the journal and then to
 * the hook, if one is set. Registration is driven by a table that a class start-up callback walks
 * from top to bottom, so a new row has to stand below the row of its base.
 */
#include "Runtime/Misc/Tests/StandInComponents.h"

#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"

namespace StandInTesting
{
std::vector<std::string>& StandInJournal()
{
    // Built on first use and never emptied here, so a test that compares entries has to clear it
    // beforehand.
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

StandInEventFunction& StandInEventHook()
{
    static StandInEventFunction s_Hook = nullptr;
    return s_Hook;
}

void RecordStandInEvent(std::string entry, Orvane::Component& component)
{
    // Stored before the hook runs, so the hook already finds the entry in the journal.
    StandInJournal().push_back(entry);
    if (StandInEventFunction hook = StandInEventHook())
        hook(entry, component);
}

namespace
{
struct StandInEntry
{
    ClassIDType classID;
    ClassIDType base;
    const char* name;
    bool isAbstract;
    ObjectProduceFunction produce;
};

// The ID is also the template argument, so each row gets its own class: 212 produces a
// StandIn<212>, which reports 212 as its class ID.
#define STAND_IN(ID, BASE, NAME)                                                                                       \
    {                                                                                                                  \
        ID, BASE, NAME, false, &StandIn<ID>::Produce                                                                   \
    }
#define STAND_IN_ABSTRACT(ID, BASE, NAME)                                                                              \
    {                                                                                                                  \
        ID, BASE, NAME, true, nullptr                                                                                  \
    }

// Bases first.
const StandInEntry kStandIns[] = {
    STAND_IN_ABSTRACT(25, 2, "Renderer"),
    STAND_IN(212, 25, "SpriteRenderer"),
    STAND_IN(137, 25, "SkinnedMeshRenderer"),
    STAND_IN(102, 2, "TextMesh"),
    STAND_IN(50, 2, "Rigidbody2D"),
    STAND_IN(54, 2, "Rigidbody"),
    STAND_IN_ABSTRACT(56, 2, "Collider"),
    STAND_IN(64, 56, "MeshCollider"),
    STAND_IN(65, 56, "BoxCollider"),
    STAND_IN(135, 56, "SphereCollider"),
    STAND_IN(136, 56, "CapsuleCollider"),
    STAND_IN(146, 56, "WheelCollider"),
    STAND_IN_ABSTRACT(53, 8, "Collider2D"),
    STAND_IN(61, 53, "BoxCollider2D"),
    STAND_IN_ABSTRACT(230, 8, "Joint2D"),
    STAND_IN_ABSTRACT(229, 230, "AnchoredJoint2D"),
    STAND_IN(233, 229, "HingeJoint2D"),
    STAND_IN_ABSTRACT(246, 8, "PhysicsUpdateBehaviour2D"),
    STAND_IN(247, 246, "ConstantForce2D"),
    STAND_IN_ABSTRACT(248, 8, "Effector2D"),
    STAND_IN(249, 248, "AreaEffector2D"),
    STAND_IN(250, 248, "PointEffector2D"),
    STAND_IN_ABSTRACT(180, 8, "AudioBehaviour"),
    STAND_IN(81, 180, "AudioListener"),
    STAND_IN(82, 180, "AudioSource"),
    STAND_IN_ABSTRACT(181, 8, "AudioFilter"),
    STAND_IN(169, 181, "AudioLowPassFilter"),
    STAND_IN(223, 8, "Canvas"),
    STAND_IN(21, 130, "Material"),
};

void RegisterStandIns()
{
    // Table order matters: 25 is registered before 212 and 137, which name it as their base. No
    // row defines the bases 2, 8 and 130, so the rows using them rely on classes registered
    // elsewhere.
    for (const StandInEntry& entry : kStandIns)
        Object::RegisterClass(entry.classID, entry.base, entry.name, 64, entry.produce, entry.isAbstract);
}
} // namespace

void RegisterStandInClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    // This one callback, filed under ID 25, registers the whole table and not just that class.
    RegisterInitializeClassCallback(25, &RegisterStandIns, nullptr, nullptr, nullptr);
}
} // namespace StandInTesting
