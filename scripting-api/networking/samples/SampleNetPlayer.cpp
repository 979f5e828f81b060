/*
 * Tints a player's renderer by ownership and logs the player when that changes. Start,
 * OnStartClient and OnStartLocalPlayer are three ways into Show, which compares the net id and
 * local flag with the last pair it handled, so the callers may come in any order and repeat.
 */
#include "scripting-api/networking/samples/SampleNetPlayer.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "scripting-api/Color.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Material.h"
#include "scripting-api/RendererRef.h"
#include "scripting-api/Time.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/networking/objects/NetworkCRC.h"

#include <string>

namespace Samples
{
namespace NetPlayerDetail
{
void RegisterNetPlayerCRC()
{
    OrvaneEngine::Networking::NetworkCRC::RegisterBehaviour("SampleNetPlayer", 0);
}
} // namespace NetPlayerDetail

void SampleNetPlayer::Start()
{
    Show();
}

void SampleNetPlayer::OnStartClient()
{
    Show();
}

void SampleNetPlayer::OnStartLocalPlayer()
{
    Show();
}

void SampleNetPlayer::Show()
{
    const uint32_t netId = get_netId().get_Value();
    const bool local = get_isLocalPlayer();
    // Without an id nothing is recorded, so a later call still shows the player. A player going
    // from (8, not local) to (8, local) passes both times and is logged twice in total.
    if (netId == 0 || (m_Shown && m_Shown->first == netId && m_Shown->second == local))
        return;
    // Recorded before the tint, so an object with no renderer or material is still logged, and
    // once for this pair.
    m_Shown.emplace(netId, local);
    if (Orvane::GameObject* self = OrvaneEngine::UI::GameObjectOf(this))
        if (auto* renderer = self->QueryComponent<Renderer>())
            if (OrvaneEngine::Material* material = OrvaneEngine::RendererRef::From(renderer).get_material())
                material->set_color(local ? OrvaneEngine::Color(0.1f, 0.85f, 0.2f, 1.0f)
                                          : OrvaneEngine::Color(0.9f, 0.15f, 0.1f, 1.0f));
    OrvaneEngine::Debug::Log("net-sample: player netId=" + std::to_string(netId) + " local=" + (local ? "1" : "0") +
                             " frame=" + std::to_string(OrvaneEngine::Time::get_frameCount()));
}

// Only Start is registered by name; the other two callbacks are C++ overrides.
MonoClass* RegisterSampleNetPlayer(MonoImage* image)
{
    constexpr uint32_t kStatic = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC;
    return ManagedClassBuilder(image, "Samples", "SampleNetPlayer")
        .Parent(OrvaneEngine::Networking::NetworkBehaviour::Class())
        .CppType<SampleNetPlayer>()
        .Method<&NetPlayerDetail::RegisterNetPlayerCRC>(OrvaneEngine::Networking::kRegisterScriptCRCRoutine, kStatic)
        .Method<&SampleNetPlayer::Start>("Start", METHOD_ATTRIBUTE_PRIVATE);
}
} // namespace Samples
