/*
 * Decides on the server which connections observe the object, and switches its renderers when its
 * local visibility changes. Update starts a rebuild through the object's NetworkIdentity once the
 * interval has passed. OnRebuildObservers gathers connections from nearby colliders, while
 * OnCheckObserver answers for one connection by comparing transform positions. forceHidden
 * overrides both answers.
 */
#include "scripting-api/networking/components/NetworkProximityChecker.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/networking/components/ProximityQueries.h"
#include "scripting-api/networking/objects/NetworkCRC.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/NetworkTime.h"
#include "scripting-api/networking/transport/PlayerController.h"

#include <vector>

namespace OrvaneEngine::Networking
{
namespace
{
// A transform hierarchy deeper than this is not walked further.
constexpr int kMaxVisibilityDepth = 1024;

Vector3 PositionOf(const ObjectRefBase& transform)
{
    return TransformRef(transform).get_position();
}

// Switches the object's own renderers first, then recurses into its children. The starting object
// has depth 0, so renderers at depth 1024 are still switched but nothing below them is.
void SetVisNative(Orvane::GameObject& go, bool vis, int depth)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (auto* renderer = dynamic_cast<Renderer*>(go.GetComponentPtrAtIndex(i)))
            renderer->SetEnabled(vis);
    if (depth >= kMaxVisibilityDepth)
        return;
    Transform* transform = go.QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        SetVisNative(transform->GetChild(i).GetGameObject(), vis, depth + 1);
}

void RegisterProximityCheckerCRC()
{
    NetworkCRC::RegisterBehaviour("NetworkProximityChecker", 0);
}
} // namespace

void NetworkProximityChecker::Update()
{
    if (!NetworkServer::get_active())
        return;
    // The comparison is strict, and the timer restarts even when there is no identity to rebuild,
    // so a missing one is not looked up again before the next interval.
    if (NetworkScriptTime() - m_LastVisibilityUpdate > visibilityUpdateInterval)
    {
        if (NetworkIdentity* identity = get_myView())
            identity->RebuildObservers(false);
        m_LastVisibilityUpdate = NetworkScriptTime();
    }
}

bool NetworkProximityChecker::OnCheckObserver(NetworkConnection& newObserver)
{
    if (forceHidden)
        return false;
    for (const PlayerController& player : newObserver.get_playerControllers())
    {
        // Empty controller slots are passed over; the first player with an object decides the
        // answer, and later players of the connection are not tried.
        if (!player.IsValid() || !player.gameObject)
            continue;
        const Vector3 theirs = PositionOf(player.gameObject.get_transform());
        const Vector3 ours = PositionOf(ComponentRef(this).get_transform());
        // With a range of 10, an offset of (6, 0, 8) has length 10 and is refused, because the
        // limit itself is outside.
        return (theirs - ours).get_magnitude() < static_cast<float>(visibilityRange);
    }
    return false;
}

bool NetworkProximityChecker::OnRebuildObservers(ConnectionSet& observers, bool)
{
    NetworkIdentity* own = get_myView();
    if (forceHidden)
    {
        // A hidden object keeps its own client as an observer, if it has one.
        if (own != nullptr && own->get_connectionToClient() != nullptr)
            observers.Add(own->get_connectionToClient());
        return true;
    }
    const Vector3 position = PositionOf(ComponentRef(this).get_transform());
    const float radius = static_cast<float>(visibilityRange);
    std::vector<Orvane::GameObject*> nearby;
    // The 2D query leaves out z, so depth does not separate objects there. An unlisted method
    // returns false with the set untouched.
    if (checkMethod == CheckMethod::Physics3D)
        nearby = OverlapSphereObjects(position.x, position.y, position.z, radius);
    else if (checkMethod == CheckMethod::Physics2D)
        nearby = OverlapCircleObjects(position.x, position.y, radius);
    else
        return false;
    for (Orvane::GameObject* go : nearby)
    {
        const GameObjectRef ref(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(go)));
        NetworkIdentity* identity = NetworkIdentity::FindOn(ref);
        // Scenery without an identity, and networked objects that belong to no client, add nobody.
        if (identity != nullptr && identity->get_connectionToClient() != nullptr)
            observers.Add(identity->get_connectionToClient());
    }
    return true;
}

void NetworkProximityChecker::OnSetLocalVisibility(bool vis)
{
    SetVis(ComponentRef(this).get_gameObject(), vis);
}

void NetworkProximityChecker::SetVis(const GameObjectRef& go, bool vis)
{
    if (!go)
        return;
    // A reference can pass the first test and still have no native object behind it, hence the
    // second one.
    if (auto* native = static_cast<Orvane::GameObject*>(go.GetCachedPtr()))
        SetVisNative(*native, vis, 0);
}

MonoClass* NetworkProximityChecker::Register(MonoImage* image)
{
    constexpr uint32_t kStatic = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC;
    return ManagedClassBuilder(image, "OrvaneEngine.Networking", "NetworkProximityChecker")
        .Parent(NetworkBehaviour::Class())
        .CppType<NetworkProximityChecker>()
        .Method<&RegisterProximityCheckerCRC>(kRegisterScriptCRCRoutine, kStatic)
        .Method<&NetworkProximityChecker::Update>("Update", METHOD_ATTRIBUTE_PRIVATE);
}
} // namespace OrvaneEngine::Networking
