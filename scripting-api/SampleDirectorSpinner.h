#pragma once
// SampleDirectorSpinner: a small game script that drives its object from a playable graph. At
// Awake it fixes the frame rate the game clock captures at (30 frames a second) and gives its
// object a box to draw; at Start it builds a two-node script graph (a mixer with one input of
// the stored weight) and plays it on the object's DirectorPlayer with itself as the player
// data. Every frame the mixer's ProcessFrame turns the box about the view axis to 90 degrees
// times the graph's time and tints the scene's light by its input's weight, from red (0) to
// green (1), so the box's lit face shows the weight.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Director/Playable.h"
#include "scripting-api/Mesh.h"

namespace Samples
{
struct DirectorSpinnerMixer : OrvaneEngine::Experimental::Director::Playable
{
    void ProcessFrame(OrvaneEngine::Experimental::Director::FrameData info, MonoObject* playerData) override;
};

struct SampleDirectorSpinner : OrvaneEngine::MonoBehaviour
{
    static constexpr float kDegreesPerSecond = 90.0f;
    static constexpr int kCaptureFramerate = 30;

    void Awake();
    void Start();
    void OnDestroy();
    // The mixer's frame: the box turned for the graph's time, the light tinted by the weight.
    void Apply(double time, float weight);

    float m_Weight = 0.75f;
    OrvaneEngine::Mesh m_Mesh;
    ScriptRef<DirectorSpinnerMixer> m_Mixer;
    ScriptRef<OrvaneEngine::Experimental::Director::Playable> m_Input;
};

// The classes "Samples.SampleDirectorSpinner" (Awake, Start, OnDestroy, the stored "m_Weight")
// and "Samples.DirectorSpinnerMixer" (ProcessFrame) in the given assembly image.
MonoClass* RegisterSampleDirectorSpinner(MonoImage* image);
} // namespace Samples
