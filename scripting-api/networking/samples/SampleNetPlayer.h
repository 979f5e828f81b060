#pragma once
// The net-manager sample's player: its sphere is green for this process's own player and red for
// everyone else's, and each player says which it is once per change:
// "net-sample: player netId=N local=0|1 frame=F".
#include "scripting-api/networking/objects/NetworkBehaviour.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace Samples
{
class SampleNetPlayer : public OrvaneEngine::Networking::NetworkBehaviour
{
public:
    void Start();
    void OnStartClient() override;
    void OnStartLocalPlayer() override;

private:
    // Tints and logs when the player's id or its being local changed since the last time.
    void Show();
    std::optional<std::pair<uint32_t, bool>> m_Shown;
};

// The class "Samples.SampleNetPlayer" in the given assembly image.
MonoClass* RegisterSampleNetPlayer(MonoImage* image);
} // namespace Samples
