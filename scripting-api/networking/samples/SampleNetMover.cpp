/*
 * Carries an owned object from A to B in equal fixed steps and has each copy log its arrival.
 * FixedUpdate is the way in: its first call takes A from the current position, then it hands over
 * to Steer while this peer owns the object and steps remain, and otherwise compares the position
 * with B. Steer sets the pose as a share of the whole way and works the lamp on the last step. The
 * register function ties the class to the script runtime.
 */
#include "scripting-api/networking/samples/SampleNetMover.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Debug.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Physics/Rigidbody.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Time.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Animation/Animator.h"
#include "scripting-api/networking/components/NetworkAnimator.h"
#include "scripting-api/networking/components/NetworkTransformChild.h"
#include "scripting-api/networking/objects/NetworkCRC.h"

#include <string>

namespace Samples
{
namespace NetMoverDetail
{
// SendCrc on the server sends this name and channel with the rest of the script table to a
// connecting client when the script check is on.
void RegisterNetMoverCRC()
{
    OrvaneEngine::Networking::NetworkCRC::RegisterBehaviour("SampleNetMover", 0);
}
} // namespace NetMoverDetail

const OrvaneEngine::Vector3 SampleNetMover::kMove(2.0f, 0.0f, 0.0f);

void SampleNetMover::FixedUpdate()
{
    const OrvaneEngine::TransformRef transform(OrvaneEngine::ComponentRef(this).get_transform());
    const OrvaneEngine::Vector3 position = transform.get_position();
    // A copy stands where it was spawned at its first step: that is its A on every peer.
    if (!m_From)
        m_From = position;
    const OrvaneEngine::Vector3 to = *m_From + kMove;
    // A step that moves returns before the rest check, so the owner logs on its 61st call at the
    // earliest.
    if (get_isLocalPlayer() && m_Step < kSteps)
    {
        Steer(*m_From);
        return;
    }
    if (m_AtRest || (position - to).get_magnitude() > kRestDistance)
        return;
    m_AtRest = true;
    OrvaneEngine::Debug::Log("net-sample: at rest frame=" + std::to_string(OrvaneEngine::Time::get_frameCount()));
}

void SampleNetMover::Steer(const OrvaneEngine::Vector3& from)
{
    // Counted first, so step 1 already moves 1/60 of the way and step 60 gives a share of exactly
    // 1.
    ++m_Step;
    const float share = static_cast<float>(m_Step) / kSteps;
    const OrvaneEngine::GameObjectRef self = OrvaneEngine::ComponentRef(this).get_gameObject();
    // Measured from A, not from the last position, so rounding does not build up over the steps.
    const OrvaneEngine::Vector3 at = from + kMove * share;
    // The network transform sends the body's pose: the body is moved, the transform follows it.
    if (const OrvaneEngine::RigidbodyRef body(self.GetComponent("Rigidbody").GetWrapper()); body)
        body.MovePosition(at);
    else
        OrvaneEngine::TransformRef(self.get_transform()).set_position(at);
    for (OrvaneEngine::Networking::NetworkTransformChild* child :
         OrvaneEngine::Networking::NetworkTransformChild::ChildrenOf(self))
        if (child->get_target())
            child->get_target().set_localRotation(OrvaneEngine::Quaternion::Euler(0.0f, kTurretAngle * share, 0.0f));
    // At B the lamp goes on and flashes once; the flash fires on each peer as it comes back
    // through the server.
    if (m_Step != kSteps)
        return;
    if (const auto lamp = self.GetComponent<OrvaneEngine::Networking::NetworkAnimator>();
        lamp && lamp.GetWrapper()->get_animator())
    {
        lamp.GetWrapper()->get_animator().SetBool("Lit", true);
        lamp.GetWrapper()->SetTrigger("Flash");
    }
}

MonoClass* RegisterSampleNetMover(MonoImage* image)
{
    constexpr uint32_t kStatic = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC;
    return ManagedClassBuilder(image, "Samples", "SampleNetMover")
        .Parent(OrvaneEngine::Networking::NetworkBehaviour::Class())
        .CppType<SampleNetMover>()
        .Method<&NetMoverDetail::RegisterNetMoverCRC>(OrvaneEngine::Networking::kRegisterScriptCRCRoutine, kStatic)
        .Method<&SampleNetMover::FixedUpdate>("FixedUpdate", METHOD_ATTRIBUTE_PRIVATE);
}
} // namespace Samples
