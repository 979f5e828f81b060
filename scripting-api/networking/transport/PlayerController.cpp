/*
 * Builds a player entry around a game object and formats it for display.
 */
#include "scripting-api/networking/transport/PlayerController.h"

#include "scripting-api/networking/objects/NetworkIdentity.h"

namespace OrvaneEngine::Networking
{
namespace
{
constexpr const char* kNone = "<none>";
} // namespace

// Initialisation follows the members' declaration order: identity must come after gameObject,
// because it is looked up on the member and go has already been moved from.
PlayerController::PlayerController(GameObjectRef go, int16_t id)
    : playerControllerId(id), gameObject(std::move(go)), identity(NetworkIdentity::FindOn(gameObject))
{
}

std::string PlayerController::ToString() const
{
    std::string text = "ID=" + std::to_string(playerControllerId) + " NetworkIdentity NetID=";
    text += identity != nullptr ? identity->netId.ToString() : kNone;
    text += " Player=";
    text += gameObject ? gameObject.get_name() : kNone;
    return text;
}
} // namespace OrvaneEngine::Networking
