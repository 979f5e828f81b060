#pragma once
// Networked objects outside the test framework, for the fuzz targets and the net-peer tool: the
// headless world (object model, scripting manager, clock), the library's classes, the test
// behaviours and their invokers, and game objects carrying an identity and behaviours. Made once
// per process and kept.
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/UI/Testing/HeadlessCanvasWorld.h"
#include "scripting-api/networking/NetworkingRegistration.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/TestBehaviours.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace OrvaneEngine::Networking::Testing
{
class HeadlessNetworkWorld
{
public:
    HeadlessNetworkWorld()
    {
        RegisterNetworkingClasses();
        classes = RegisterTestBehaviourClasses(mono_orvane_register_image("OrvaneEngine.Networking.Tests.dll"));
        RegisterTestInvokers(classes);
        HeadlessUI::InstallScriptingManager();
    }
    HeadlessNetworkWorld(const HeadlessNetworkWorld&) = delete;
    HeadlessNetworkWorld& operator=(const HeadlessNetworkWorld&) = delete;

    struct Made
    {
        GameObjectRef gameObject;
        NetworkIdentity* identity = nullptr;
        std::vector<NetworkBehaviour*> behaviours;
    };
    // A game object with an identity first, then behaviours of the classes.
    Made MakeNetworked(const char* name, std::initializer_list<MonoClass*> behaviourClasses)
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", nullptr);
        Made made;
        made.gameObject = GameObjectRef(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&go)));
        made.identity =
            static_cast<NetworkIdentity*>(Attach(go, mono_orvane_class_for_cpp_type(typeid(NetworkIdentity))));
        for (MonoClass* klass : behaviourClasses)
            made.behaviours.push_back(static_cast<NetworkBehaviour*>(Attach(go, klass)));
        return made;
    }
    // A game object carrying one script of the class; its instance.
    MonoObject* MakeWithScript(const char* name, MonoClass* klass)
    {
        return Attach(CreateGameObject(name, "Transform", nullptr), klass);
    }
    void Frame() { canvas.Frame(); }

    HeadlessUI::CanvasWorld canvas;
    TestClasses classes;

private:
    MonoObject* Attach(Orvane::GameObject& go, MonoClass* klass)
    {
        auto* behaviour = static_cast<::MonoBehaviour*>(
            ::Object::Produce(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->SetScript(ScriptOf(klass));
        Orvane::GameObject::AddComponentInternal(go, behaviour);
        behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
        return behaviour->GetInstance();
    }
    // One script object per class, shared by every behaviour of it as a scene's behaviours share
    // their script asset: the world lives for the process, and one made per behaviour stayed
    // registered for good (a fuzz target attaching several an input grew by them every input).
    PPtr<::MonoScript> ScriptOf(MonoClass* klass)
    {
        for (const auto& [known, script] : m_Scripts)
            if (known == klass && static_cast<::MonoScript*>(script) != nullptr)
                return script;
        const PPtr<::MonoScript> script(CreateMonoScriptFromScriptingType(klass));
        m_Scripts.emplace_back(klass, script);
        return script;
    }

    std::vector<std::pair<MonoClass*, PPtr<::MonoScript>>> m_Scripts;
};
} // namespace OrvaneEngine::Networking::Testing
