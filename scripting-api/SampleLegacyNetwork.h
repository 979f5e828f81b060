#pragma once
// SampleLegacyNetwork: the legacy multiplayer sample's driver, one script for both ends. A
// server (stored "m_Server" 1) listens on a free port and keeps "127.0.0.1:PORT" under the
// player preference "legacy-network.server"; when its first player connects it instantiates
// the listed cube prefab across the network at (2, 0, 0) and paints it red with a buffered call
// to every peer, so a later client gets both from the call buffer. A client (0) reads the
// preference, which both processes share, and connects.
// SampleLegacyNetworkCube is the cube's script: its remote "SetColour" paints the cube.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/NetworkPlayer.h"

#include <cstdint>

namespace Samples
{
struct SampleLegacyNetwork : OrvaneEngine::MonoBehaviour
{
    static constexpr const char* kServerKey = "legacy-network.server";

    void Start();
    void OnPlayerConnected(OrvaneEngine::NetworkPlayer player);
    void OnConnectedToServer();

    int32_t m_Server = 0;
    bool m_Spawned = false;
};

struct SampleLegacyNetworkCube : OrvaneEngine::MonoBehaviour
{
    void SetColour(float r, float g, float b);
};

// The classes "Samples.SampleLegacyNetwork" (stored "m_Server") and
// "Samples.SampleLegacyNetworkCube" (with the remote method "SetColour") in the given image.
MonoClass* RegisterSampleLegacyNetwork(MonoImage* image);
} // namespace Samples
