/*
 * Counts the clicks it receives and logs the running total, raising the count first so that the
 * first click reads (1).
 */
#include "scripting-api/SampleButtonHandler.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/Debug.h"

#include <string>

namespace Samples
{
void SampleButtonHandler::OnButtonClicked()
{
    ++m_Clicks;
    OrvaneEngine::Debug::Log("SampleButtonHandler: the button was clicked (" + std::to_string(m_Clicks) + ")");
}

// The button's listener is stored by name, so the string bound here has to stay the same as the
// one in the scene.
MonoClass* RegisterSampleButtonHandler(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleButtonHandler")
        .Parent(monoBehaviour)
        .CppType<SampleButtonHandler>()
        .Method<&SampleButtonHandler::OnButtonClicked>("OnButtonClicked");
}
} // namespace Samples
