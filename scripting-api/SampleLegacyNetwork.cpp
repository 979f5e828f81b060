/*
 * Runs either end of a small network session, chosen by m_Server. The server starts listening and
 * leaves its address in the player preferences, where the client looks it up to connect, so the
 * server has to have saved it first. When the first player joins, the server creates a networked
 * cube from a prefab and sends it a remote call that sets its colour. The cube's own script
 * receives that call on every peer and logs it.
 */
#include "scripting-api/SampleLegacyNetwork.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "scripting-api/Color.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Material.h"
#include "scripting-api/Network.h"
#include "scripting-api/NetworkViewRef.h"
#include "scripting-api/PlayerPrefs.h"
#include "scripting-api/RPCAttribute.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/RendererRef.h"
#include "scripting-api/Time.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace Samples
{
namespace LegacyNetworkDetail
{
// Remote call arguments travel as objects, so each float is boxed; the box holds a copy, which
// lets the parameter go out of scope.
MonoObject* BoxFloat(float value)
{
    return mono_value_box(mono_domain_get(), ManagedBinding::ClassOf<float>(), &value);
}
} // namespace LegacyNetworkDetail

void SampleLegacyNetwork::Start()
{
    using OrvaneEngine::Network;
    // Any value but 0 makes this the server; 0 makes it the client.
    if (m_Server != 0)
    {
        // Allows 4 connections. Port 0 lets the system choose a free one, which is why the real
        // port is read back below. A result other than 0 is an error.
        if (Network::InitializeServer(4, 0) != 0)
        {
            OrvaneEngine::Debug::LogError("legacy-network: the server could not start");
            return;
        }
        // The loopback address, so the client has to run on the same device.
        const std::string address = "127.0.0.1:" + std::to_string(Network::get_player().get_port());
        OrvaneEngine::PlayerPrefs::SetString(kServerKey, address);
        // Written out at once so that a client started as a separate process can read it.
        OrvaneEngine::PlayerPrefs::Save();
        OrvaneEngine::Debug::Log("legacy-network: listening on " + address);
        return;
    }
    const std::string address = OrvaneEngine::PlayerPrefs::GetString(kServerKey);
    // The last colon divides host from port. With "host:2500" the colon is at 4, the host is the
    // first 4 characters and the port text starts at 5. Text with no colon, or with nothing after
    // it, is refused.
    const size_t colon = address.rfind(':');
    if (colon == std::string::npos || colon + 1 == address.size())
    {
        OrvaneEngine::Debug::LogError("legacy-network: no server address under " + std::string(kServerKey));
        return;
    }
    const int port = std::atoi(address.c_str() + colon + 1);
    // A result of 0 means only that the attempt has begun; success is reported later through
    // OnConnectedToServer.
    if (Network::Connect(address.substr(0, colon), port) != 0)
        OrvaneEngine::Debug::LogError("legacy-network: could not connect to " + address);
}

void SampleLegacyNetwork::OnPlayerConnected(OrvaneEngine::NetworkPlayer player)
{
    OrvaneEngine::Debug::Log("legacy-network: OnPlayerConnected " + player.ToString());
    // One cube serves the whole session. Later players add no other and get its colour from the
    // buffered call.
    if (m_Spawned)
        return;
    const auto& prefabs = GetNetworkManager().GetAssetToPrefab();
    // Takes the first prefab in the manager's table, so the sample expects its cube to be there.
    Orvane::GameObject* prefab = prefabs.empty() ? nullptr : static_cast<Orvane::GameObject*>(prefabs.begin()->second);
    if (prefab == nullptr)
    {
        OrvaneEngine::Debug::LogError("legacy-network: the network manager lists no prefab");
        return;
    }
    // Set only once a prefab is found: an empty table leaves the next player to try again, while a
    // failure after this point is not retried.
    m_Spawned = true;
    const OrvaneEngine::ObjectRef<> clone = OrvaneEngine::Network::Instantiate(
        OrvaneEngine::FaceOf<OrvaneEngine::ObjectRef<>>(prefab), OrvaneEngine::Vector3(2.0f, 0.0f, 0.0f),
        OrvaneEngine::Quaternion(0.0f, 0.0f, 0.0f, 1.0f), 0);
    // A missing clone, an object that isn't a game object and a cube without a network view all
    // end as a null view, so one check below handles the three.
    auto* cube =
        clone ? dynamic_object_cast<Orvane::GameObject>(&OrvaneEngine::ObjectRefBase::NativeObjectOrRaise(clone.GetWrapper()))
              : nullptr;
    ::NetworkView* view = cube != nullptr ? cube->QueryComponent<::NetworkView>() : nullptr;
    if (view == nullptr)
    {
        OrvaneEngine::Debug::LogError("legacy-network: the cube was not made");
        return;
    }
    // AllBuffered runs the call on this peer too and keeps it for players who join later. The
    // three values match SetColour's parameters in order and make red.
    OrvaneEngine::FaceOf<OrvaneEngine::NetworkViewRef>(view).RPC(
        "SetColour", OrvaneEngine::RPCMode::AllBuffered,
        {LegacyNetworkDetail::BoxFloat(1.0f), LegacyNetworkDetail::BoxFloat(0.0f), LegacyNetworkDetail::BoxFloat(0.0f)});
}

void SampleLegacyNetwork::OnConnectedToServer()
{
    OrvaneEngine::Debug::Log("legacy-network: connected as player " +
                             std::to_string(OrvaneEngine::Network::get_player().index));
}

void SampleLegacyNetworkCube::SetColour(float r, float g, float b)
{
    // Each step is skipped if the one before found nothing. The log line below is written either
    // way, so it shows that the call arrived, not that a material was tinted.
    if (Orvane::GameObject* self = OrvaneEngine::UI::GameObjectOf(this))
        if (auto* renderer = self->QueryComponent<Renderer>())
            if (OrvaneEngine::Material* material = OrvaneEngine::RendererRef::From(renderer).get_material())
                material->set_color(OrvaneEngine::Color(r, g, b, 1.0f));
    OrvaneEngine::Debug::Log("legacy-network: SetColour " + std::to_string(r) + " " + std::to_string(g) + " " +
                             std::to_string(b) + " frame=" + std::to_string(OrvaneEngine::Time::get_frameCount()));
}

MonoClass* RegisterSampleLegacyNetwork(MonoImage* image)
{
    MonoImage* engine = mono_orvane_image_loaded("OrvaneEngine.dll");
    MonoClass* monoBehaviour = mono_class_from_name(engine, "OrvaneEngine", "MonoBehaviour");
    // The cube's script is a class of its own because it sits on the spawned object, not on the
    // one that runs the session.
    ManagedClassBuilder cube(image, "Samples", "SampleLegacyNetworkCube");
    cube.Parent(monoBehaviour).CppType<SampleLegacyNetworkCube>().Method<&SampleLegacyNetworkCube::SetColour>(
        "SetColour");
    // Only methods with the attribute may be called remotely.
    void* iterator = nullptr;
    // Has to come after SetColour is registered, since it walks the methods the class already has.
    // The iterator starts as null and the walk ends when no method is left.
    while (MonoMethod* method = mono_class_get_methods(cube.Get(), &iterator))
        if (std::string(mono_method_get_name(method)) == "SetColour")
            method->attributes.emplace_back(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::RPC)));

    ManagedClassBuilder builder(image, "Samples", "SampleLegacyNetwork");
    builder.Parent(monoBehaviour)
        .CppType<SampleLegacyNetwork>()
        .Method<&SampleLegacyNetwork::Start>("Start")
        .Method<&SampleLegacyNetwork::OnPlayerConnected>("OnPlayerConnected")
        .Method<&SampleLegacyNetwork::OnConnectedToServer>("OnConnectedToServer");
    std::vector<MonoCustomAttribute> stored;
    if (MonoClass* serializeField = mono_class_from_name(engine, "OrvaneEngine", "SerializeField"))
        stored.emplace_back(serializeField);
    // Marked as stored so that a scene can choose the server or the client role through this
    // field.
    builder.AddField({"m_Server", MONO_TYPE_I4, mono_class_from_name(mono_get_corlib(), "System", "Int32"),
                      ORVANE_SCRIPT_FIELD_OFFSET(SampleLegacyNetwork, m_Server), FIELD_ATTRIBUTE_PUBLIC, stored});
    // Returns the session script's class only; the cube's class is registered along the way.
    return builder.Get();
}
} // namespace Samples
