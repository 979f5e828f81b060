/*
 * Awake fixes the capture rate, and Update counts its calls until the one on which it sets the
 * trigger on the engine's animator. The attempt is made once, whether or not an animator is found.
 */
#include "scripting-api/SampleAnimatorTrigger.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/CRC32.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Time.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <string>

namespace Samples
{
void SampleAnimatorTrigger::Awake()
{
    OrvaneEngine::Time::set_captureFramerate(kCaptureFramerate);
}

void SampleAnimatorTrigger::Update()
{
    // The count is raised before the test, so the first Update sees 1 and the tenth sees 10.
    // Testing for equality lets exactly that one call through.
    if (++m_Updates != kTriggerFrame)
        return;
    Orvane::GameObject* go = OrvaneEngine::UI::GameObjectOf(this);
    ::Animator* animator = go != nullptr ? go->QueryComponent<::Animator>() : nullptr;
    if (animator == nullptr)
    {
        OrvaneEngine::Debug::LogWarning("SampleAnimatorTrigger: no Animator on the object to set \"Wave\" on");
        return;
    }
    // The script face's StringToHash: the CRC-32 of the name's UTF-8 bytes.
    const char name[] = "Wave";
    // The size of the array includes the terminating zero, so 5 - 1 = 4 bytes are hashed. A hash
    // above the int range turns negative but keeps its bits.
    animator->SetTrigger(int(ComputeCRC32(name, sizeof(name) - 1)));
    OrvaneEngine::Debug::Log("SampleAnimatorTrigger: Wave at frame " + std::to_string(m_Updates));
}

MonoClass* RegisterSampleAnimatorTrigger(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleAnimatorTrigger")
        .Parent(monoBehaviour)
        .CppType<SampleAnimatorTrigger>()
        .Method<&SampleAnimatorTrigger::Awake>("Awake")
        .Method<&SampleAnimatorTrigger::Update>("Update");
}
} // namespace Samples
