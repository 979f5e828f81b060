#pragma once
// NetworkStartPosition: marks a place where the network manager may put a new player. Its
// transform is one of the manager's start positions from the moment it wakes until it goes.
#include "Platform/ManagedRuntime/EngineAssembly.h"

namespace OrvaneEngine::Networking
{
class NetworkStartPosition : public OrvaneEngine::MonoBehaviour
{
public:
    void Awake();
    void OnDestroy();

    static MonoClass* Register(MonoImage* image);
};
} // namespace OrvaneEngine::Networking
