/*
 * Starts the engine and its scripting runtime inside one lambda, then builds the scene and hands
 * every caller a reference to the same Fixture. The order carries dependencies: the animation
 * interface is set before the object model starts, the managed classes exist before the script
 * component that needs them, and the scene exists before that component is attached. Nothing is
 * reset between calls, so a change one input makes to the hierarchy is still there for the next.
 */
#pragma once
// The hierarchy the binding fuzz targets bind against, made once per process: the binding scene
// (a renderer with two materials, a skinned mesh with blend shapes, a light, a scripted object)
// with every engine handler registered, a script with a float, a bool and a transform reference
// field on the scripted object, and a chain 3,000 levels deep below the root.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/Testing/BindingScene.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

#include <vector>

namespace FuzzBindingScene
{
// The native side of the managed class Fuzz.Bound. The offsets of these members are given to the
// class builder in FixtureOnce, so a field added here stays unknown to the managed class until it
// has an AddField call there.
struct Script : OrvaneEngine::MonoBehaviour
{
    float speed = 0.0f;
    bool flag = false;
    ScriptRef<MonoObject> target; // a transform
};

// The engine is given the addresses of bindings and device, so the Fixture must stay in place for
// as long as the engine may use them. The remaining pointers are filled in as FixtureOnce goes
// along.
struct Fixture
{
    OrvaneEngine::Animation::AnimationBindingInterface bindings;
    RecordingGfxDevice device;
    Transform* root = nullptr;
    MonoBehaviour* behaviour = nullptr;
    MonoScript* script = nullptr;
    MonoClass* klass = nullptr;
};

// Runs as a callback of InitializeObjectModel. FixtureOnce later produces two materials by class
// ID, which is why this class is registered.
inline void RegisterClasses()
{
    RegisterClass_Material();
}

inline Fixture& FixtureOnce()
{
    // The lambda runs on the first call only, and the language makes concurrent first calls wait
    // for it. Holding a pointer rather than an object means no destructor runs at exit, so the
    // device and bindings the engine points to stay valid until the process ends.
    static Fixture* fixture = []
    {
        auto* f = new Fixture();
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        // Engine classes register their custom bindings while the classes initialise.
        SetIAnimation(&f->bindings);
        InitializeObjectModel(&RegisterClasses);
        Prismel::CommonPropertyNames::StaticInitialize();
        SetGfxDevice(&f->device);

        RegisterManagedEngineAssembly();
        // Mono wants a thread attached to the domain before it touches managed objects. This
        // attaches only the thread that makes the first call to FixtureOnce.
        mono_thread_attach(mono_domain_get());
        MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
        // Created directly rather than through Object::Produce like the component below, so its
        // class ID and instance ID are set by explicit calls before the manager goes into the
        // context.
        auto* manager = ORVANE_NEW(ScriptingManager, kMemManager)(kMemManager, kCreateObjectDefault);
        Object::CalculateCachedClassID(manager);
        Object::AllocateAndAssignInstanceID(manager);
        SetManagerPtrInContext(ManagerContext::kScriptingManager, manager);
        FillCommonScriptingClasses(manager->GetCommonClasses());
        manager->RebuildClassIDToScriptingClass();
        FillCoreScriptingClasses();
        f->klass = ManagedClassBuilder(image, "Fuzz", "Bound")
                       .Parent(mono_class_from_name(image, "OrvaneEngine", "MonoBehaviour"))
                       .CppType<Script>();
        // The type code, the class and the offset must all describe the same member: speed is a
        // 4-byte float, hence MONO_TYPE_R4, ClassOf<float> and the offset of Script::speed.
        ManagedClassBuilder(f->klass).AddField(
            {"speed", MONO_TYPE_R4, ManagedBinding::ClassOf<float>(), ORVANE_SCRIPT_FIELD_OFFSET(Script, speed)});
        ManagedClassBuilder(f->klass).AddField(
            {"flag", MONO_TYPE_BOOLEAN, ManagedBinding::ClassOf<bool>(), ORVANE_SCRIPT_FIELD_OFFSET(Script, flag)});
        // The C++ member is a plain ScriptRef<MonoObject>, so this entry alone says that the field
        // refers to a Transform.
        ManagedClassBuilder(f->klass).AddField({"target", MONO_TYPE_CLASS,
                                                mono_class_from_name(image, "OrvaneEngine", "Transform"),
                                                ORVANE_SCRIPT_FIELD_OFFSET(Script, target)});

        std::vector<Orvane::Material*> materials;
        for (int i = 0; i < 2; ++i)
            materials.push_back(static_cast<Orvane::Material*>(
                Object::Produce(Orvane::Material::kClassID, 0, kMemMaterial, kCreateObjectDefault)));
        const BindingSceneTesting::Scene scene = BindingSceneTesting::BuildScene(materials[0], materials[1]);
        f->root = scene.root;
        Orvane::GameObject& scripted = *scene.scripted;
        f->script = CreateMonoScriptFromScriptingType(f->klass);
        f->behaviour = static_cast<MonoBehaviour*>(
            Object::Produce(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // The enabled state and the script are set before the component is attached, and it is
        // attached before it is woken, so AwakeFromLoad runs on a component that already has its
        // script and its game object.
        f->behaviour->SetEnabled(true);
        f->behaviour->SetScript(PPtr<MonoScript>(f->script));
        Orvane::GameObject::AddComponentInternal(scripted, f->behaviour);
        f->behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
        // Each pass adds a child to the one made before: the first "d" goes below root, the second
        // below the first, and so on to "d/d/d..." with 3,000 names. The fixture keeps no pointer
        // to the end, so a target reaches it by walking down from root.
        Transform* deep = f->root;
        for (int i = 0; i < 3000; ++i)
            deep = &BindingSceneTesting::Child("d", *deep).GetComponentTransform();
        return f;
    }();
    return *fixture;
}

} // namespace FuzzBindingScene
