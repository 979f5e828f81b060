#pragma once
// SampleControls: a small game script on a canvas that builds two controls with the default
// control factory at Awake: an input field for whole numbers and a dropdown of three options,
// both in the built-in font and drawn three times their default size. It logs what the person
// enters and chooses.
#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <string>

namespace Samples
{
struct SampleControls : OrvaneEngine::MonoBehaviour
{
    void Awake();
    void OnEndEdit(std::string text);
    void OnValueChanged(int32_t value);
};

// The class "Samples.SampleControls" in the given assembly image, with Awake.
MonoClass* RegisterSampleControls(MonoImage* image);
} // namespace Samples
