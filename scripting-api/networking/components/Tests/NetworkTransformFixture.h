/*
 * Brings up a test engine with 3D and 2D physics side by side and hands out networked objects
 * whose network transform is ready to use. A registration hook is set before the base fixture
 * starts, then the module manager is initialised and the two manager objects are created, placed
 * in the manager context and awakened. MakeMover builds on that: it adds the body that fits the
 * sync mode, writes the settings and only then awakens the transform. TearDown lets the base
 * fixture finish while both managers are still in place, then undoes the rest.
 */
#pragma once
// The network transform's tests: the networked objects' fixture with both physics worlds, and
// networked objects carrying a network transform over a transform, a 3D body or a 2D body.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/DynamicsClasses.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "scripting-api/networking/components/NetworkTransform.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"

#include <cstdint>
#include <vector>

namespace NetworkTransformTesting
{
using TransformMode = OrvaneEngine::Networking::NetworkTransform::TransformSyncMode;
using AxisMode = OrvaneEngine::Networking::NetworkTransform::AxisSyncMode;
using CompressionMode = OrvaneEngine::Networking::NetworkTransform::CompressionSyncMode;

// The module manager is reset before the 2D module is registered, so the class registration that
// follows runs on a fresh manager and not on what an earlier test left there.
inline void RegisterBothWorlds()
{
    RegisterDynamicsClasses();
    ModuleManager::ResetForTests();
    RegisterModule_Physics2D();
    ClassRegistrationContext context;
    ModuleManager::Get().InvokeRegisterClasses(context);
}

class NetworkTransformTest : public OrvaneEngine::Networking::Testing::NetworkObjectsTest
{
protected:
    void SetUp() override
    {
        // Has to come before the base SetUp, so the hook is in place by the time the base brings
        // up the engine's classes.
        ScriptingTesting::SetExtraScriptingTestEngineClasses(&RegisterBothWorlds);
        NetworkObjectsTest::SetUp();
        ModuleManager::Get().m_InitializeModule.Invoke();
        m_Settings2D = static_cast<Physics2DSettings*>(
            Object::Produce(Physics2DSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // The object goes into the context before Reset and AwakeFromLoad, so code reached from
        // those calls can already find it there.
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, m_Settings2D);
        m_Settings2D->Reset();
        m_Settings2D->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Physics = static_cast<PhysicsManager*>(
            Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Physics);
        m_Physics->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    void TearDown() override
    {
        // Goes first so that objects torn down by the base can still reach the physics managers;
        // the context slots are emptied only afterwards, and before the module cleanup.
        NetworkObjectsTest::TearDown();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, nullptr);
        ModuleManager::Get().m_CleanupModule.Invoke();
        ModuleManager::ResetForTests();
        ScriptingTesting::SetExtraScriptingTestEngineClasses(nullptr);
    }

public:
    struct Mover
    {
        Networked object;
        OrvaneEngine::Networking::NetworkTransform* transform = nullptr;
    };
    // A networked object with a network transform in the mode, over the body the mode drives
    // (gravity off), awakened after its settings are set. "body" false leaves the body out.
    Mover MakeMover(const char* name, TransformMode mode, AxisMode axis = AxisMode::XYZ,
                    CompressionMode compression = CompressionMode::Uncompressed, bool spin = false, bool body = true)
    {
        Mover mover;
        mover.object =
            MakeNetworked(name, {mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::Networking::NetworkTransform))});
        // Index 0 is the network transform because it is the only class in the list given to
        // MakeNetworked.
        mover.transform = &mover.object.Get<OrvaneEngine::Networking::NetworkTransform>(0);
        auto& native = *static_cast<Orvane::GameObject*>(mover.object.gameObject.GetCachedPtr());
        // Bodies are added ahead of Awake, so the transform can pick them up there. ModeTransform
        // matches none of the three tests and gets no body.
        if (body && mode == TransformMode::Mode3D)
            AddComponents(native, "Rigidbody", nullptr);
        if (body && mode == TransformMode::Mode2D)
            AddComponents(native, "Rigidbody2D", nullptr);
        if (body && mode == TransformMode::ModeCharacterController)
            AddComponents(native, "CharacterController", nullptr);
        mover.transform->transformSyncMode = mode;
        mover.transform->syncRotationAxis = axis;
        mover.transform->rotationSyncCompression = compression;
        mover.transform->syncSpin = spin;
        mover.transform->Awake();
        // The getters test false when there is no such body, so this also holds for the other
        // modes and for "body" false.
        if (mover.transform->get_rigidbody3D())
            mover.transform->get_rigidbody3D().set_useGravity(false);
        if (mover.transform->get_rigidbody2D())
            mover.transform->get_rigidbody2D().set_gravityScale(0.0f);
        return mover;
    }
    // Reads the writer's contents back one byte at a time, which lets a test rebuild a message
    // from any part of it.
    static std::vector<uint8_t> Bytes(const OrvaneEngine::Networking::NetworkWriter& writer)
    {
        std::vector<uint8_t> bytes;
        OrvaneEngine::Networking::NetworkReader reader(writer.ToArray());
        while (reader.Remaining() > 0)
            bytes.push_back(reader.ReadByte());
        return bytes;
    }

    PhysicsManager* m_Physics = nullptr;
    Physics2DSettings* m_Settings2D = nullptr;
};
} // namespace NetworkTransformTesting
