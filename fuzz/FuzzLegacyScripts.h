#pragma once
// The scripting runtime the legacy network fuzz targets reach scripts through, made once per
// process: the engine library with the script API's classes, a scripting manager, the legacy
// network manager in the context, and script components attached as a loaded scene attaches them.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/ScriptingApiRegistration.h"

namespace FuzzLegacyScripts
{
struct Runtime
{
    MonoImage* image = nullptr;
    NetworkManager* manager = nullptr;
};

inline Runtime& RuntimeOnce()
{
    static Runtime* runtime = []
    {
        auto* r = new Runtime();
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(nullptr);
        RegisterManagedEngineAssembly();
        mono_thread_attach(mono_domain_get());
        RegisterScriptingApiClasses();
        r->image = mono_orvane_register_image("OrvaneEngine.dll");
        auto* scripting = ORVANE_NEW(ScriptingManager, kMemManager)(kMemManager, kCreateObjectDefault);
        Object::CalculateCachedClassID(scripting);
        Object::AllocateAndAssignInstanceID(scripting);
        SetManagerPtrInContext(ManagerContext::kScriptingManager, scripting);
        FillCommonScriptingClasses(scripting->GetCommonClasses());
        scripting->RebuildClassIDToScriptingClass();
        FillCoreScriptingClasses();
        NetworkView::InitializeClass();
        r->manager = static_cast<NetworkManager*>(
            Object::Produce(NetworkManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        r->manager->Reset();
        SetManagerPtrInContext(ManagerContext::kNetworkManager, r->manager);
        return r;
    }();
    return *runtime;
}

inline MonoClass* MonoBehaviourClass()
{
    return mono_class_from_name(RuntimeOnce().image, "OrvaneEngine", "MonoBehaviour");
}

// A script component of the class on the game object, awake and with its instance.
inline MonoBehaviour& Attach(Orvane::GameObject& gameObject, MonoClass* klass)
{
    MonoScript* script = CreateMonoScriptFromScriptingType(klass);
    auto* behaviour =
        static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->SetEnabled(true);
    behaviour->SetScript(PPtr<MonoScript>(script));
    Orvane::GameObject::AddComponentInternal(gameObject, behaviour);
    behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *behaviour;
}
} // namespace FuzzLegacyScripts
