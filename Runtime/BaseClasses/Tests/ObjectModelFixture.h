#pragma once
// Test fixture: brings the object model up as engine start-up does (registry, message
// identifiers, manager context, class hooks, message handlers) and tears it down again,
// destroying whatever objects a test left behind. A few recording component classes with
// unregistered class IDs make call orders and message delivery visible.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/OrvaneScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ObjectModelTesting
{
// What the recording classes saw, in order: "awake <name> <mode>", "deactivate <name>",
// "layer <name>", "catchall <name> <message>", "transform <name> <mask>", ...
inline std::vector<std::string>& Journal()
{
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

inline std::string Describe(const Object& object)
{
    return object.GetName();
}

// Class 10: records awakening and deactivation and handles kLayerChanged itself.
class RecordingComponent : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(RecordingComponent, Orvane::Component, 10, "RecordingComponent")
public:
    RecordingComponent(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Journal().push_back("awake " + Describe(*this) + " " + std::to_string(mode));
        if (onAwake)
            onAwake(*this);
    }
    void Deactivate(Orvane::DeactivateOperation operation) override
    {
        Journal().push_back("deactivate " + Describe(*this));
        if (onDeactivate)
            onDeactivate(*this);
    }
    static void InitializeClass();
    void (*onAwake)(RecordingComponent&) = nullptr;
    void (*onDeactivate)(RecordingComponent&) = nullptr;
};

// Class 14: derives from the recording class without callbacks of its own.
class DerivedRecordingComponent : public RecordingComponent
{
    ORVANE_DECLARE_OBJECT(DerivedRecordingComponent, RecordingComponent, 14, "DerivedRecordingComponent")
public:
    DerivedRecordingComponent(MemLabelIdentifier label, ObjectCreationMode mode) : RecordingComponent(label, mode) {}
};

// Class 16: a catch-all handler, like script behaviours, that will handle anything.
class CatchAllComponent : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(CatchAllComponent, Orvane::Component, 16, "CatchAllComponent")
public:
    CatchAllComponent(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    static void InitializeClass();
};

// Class 22: handles kTransformChanged and records the mask.
class TransformListener : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(TransformListener, Orvane::Component, 22, "TransformListener")
public:
    TransformListener(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    static void InitializeClass();
};

// Class 24: handles the parent and children messages of transforms.
class HierarchyListener : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(HierarchyListener, Orvane::Component, 24, "HierarchyListener")
public:
    HierarchyListener(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    static void InitializeClass();
};

void RegisterTestClasses();
void StartObjectModel(void (*extraRegistration)());
void StopObjectModel();

class ObjectModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Journal().clear();
        StartObjectModel(&RegisterTestClasses);
    }
    void TearDown() override
    {
        StopObjectModel();
        Journal().clear();
    }
};

// A named, active game object with a transform (and optionally more components).
Orvane::GameObject& MakeGameObject(const char* name, const char* extraComponent = nullptr);
Transform& MakeTransform(const char* name, Transform* parent = nullptr, const char* extraComponent = nullptr);
// The components of type T on a game object (the first one).
template<class T>
T& Get(Orvane::GameObject& go)
{
    return *static_cast<T*>(go.QueryComponentExactTypeImplementation(T::kClassID));
}
} // namespace ObjectModelTesting
