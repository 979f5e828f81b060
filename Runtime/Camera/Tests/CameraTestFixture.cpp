/*
 * Turns the three camera messages into journal lines that tests can compare, and optionally into a
 * call to a test's hook. Each handler forwards to one shared function with its message name, since
 * the handler signature carries only an id. Journal and hook are function-local statics shared by
 * the whole process, so entries outlive a test unless the fixture clears them.
 */
#include "Runtime/Camera/Tests/CameraTestFixture.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"

ORVANE_IMPLEMENT_OBJECT(CameraMessageProbe, false)

namespace
{
void OnCameraMessage(void* receiver, int, MessageData&, const char* name)
{
    auto& probe = *static_cast<CameraMessageProbe*>(receiver);
    Orvane::GameObject& go = probe.GetGameObject();
    // Written before the camera lookup, so a message is journalled even when the object has no
    // camera. The hook then finds its own entry already last in the journal.
    CameraMessageProbe::Journal().push_back(std::string(go.GetName()) + " " + name);
    auto* camera = static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
    if (camera != nullptr && CameraMessageProbe::Hook())
        CameraMessageProbe::Hook()(*camera, name);
}

void OnPreCull(void* receiver, int id, MessageData& data)
{
    OnCameraMessage(receiver, id, data, "OnPreCull");
}

void OnPreRender(void* receiver, int id, MessageData& data)
{
    OnCameraMessage(receiver, id, data, "OnPreRender");
}

void OnPostRender(void* receiver, int id, MessageData& data)
{
    OnCameraMessage(receiver, id, data, "OnPostRender");
}
} // namespace

void CameraMessageProbe::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kPreCull, &OnPreCull, 0);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kPreRender, &OnPreRender, 0);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kPostRender, &OnPostRender, 0);
}

std::vector<std::string>& CameraMessageProbe::Journal()
{
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

std::function<void(Camera&, const std::string&)>& CameraMessageProbe::Hook()
{
    static std::function<void(Camera&, const std::string&)> s_Hook;
    return s_Hook;
}

void RegisterCameraTestClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    RegisterInitializeClassCallback(CameraMessageProbe::kClassID, &CameraMessageProbe::RegisterClass,
                                    &CameraMessageProbe::InitializeClass, nullptr, nullptr);
}
