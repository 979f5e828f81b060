#pragma once
// The net-sync sample's player: its owner moves it from where it stood at its first fixed step (A)
// 2 units along x (B) over 60 fixed steps, turning its turret (the target of its network transform
// child) to 90 degrees about y on the way, and at B lights its lamp ("Lit" on the animator its
// network animator drives) and fires "Flash" once; on every peer, each copy says once that it came
// to rest within 0.01 of its B: "net-sample: at rest frame=F".
#include "scripting-api/Vector3.h"
#include "scripting-api/networking/objects/NetworkBehaviour.h"

#include <optional>

namespace Samples
{
class SampleNetMover : public OrvaneEngine::Networking::NetworkBehaviour
{
public:
    static constexpr int kSteps = 60;
    static constexpr float kTurretAngle = 90.0f;
    static constexpr float kRestDistance = 0.01f;
    static const OrvaneEngine::Vector3 kMove;

    void FixedUpdate();

private:
    void Steer(const OrvaneEngine::Vector3& from);
    std::optional<OrvaneEngine::Vector3> m_From;
    int m_Step = 0;
    bool m_AtRest = false;
};

// The class "Samples.SampleNetMover" in the given assembly image.
MonoClass* RegisterSampleNetMover(MonoImage* image);
} // namespace Samples
