#pragma once
// PlayerController: one local player of a connection, by its controller id; id -1 marks an
// empty slot of the connection's list.
#include "scripting-api/GameObjectRef.h"

#include <cstdint>
#include <string>

namespace OrvaneEngine::Networking
{
class NetworkIdentity;

class PlayerController
{
public:
    static constexpr int16_t kMaxPlayersPerClient = 32;

    PlayerController() = default;
    PlayerController(GameObjectRef gameObject, int16_t playerControllerId);

    bool IsValid() const { return playerControllerId != -1; }
    std::string ToString() const;

    int16_t playerControllerId = -1;
    GameObjectRef gameObject;
    NetworkIdentity* identity = nullptr;
};
} // namespace OrvaneEngine::Networking
