#pragma once
// SampleCameraScanner: a small game script that scans QR codes with the device camera, the
// way the QR-code login does. At its start it plays the first camera through a camera
// texture; each frame the texture took a new picture it reads the picture as ARGB32 and hands
// it to the QR decode entry. The first code it reads is logged once ("SampleCameraScanner:
// decoded <n> bytes: <text>"); the camera stops when the script is destroyed.
#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <cstdint>
#include <vector>

namespace Samples
{
struct SampleCameraScanner : OrvaneEngine::MonoBehaviour
{
    static constexpr int kRequestedWidth = 640;
    static constexpr int kRequestedHeight = 480;
    static constexpr int kRequestedFPS = 15;

    void Start();
    void Update();
    void OnDestroy();

    int m_CameraID = 0; // the camera texture's instance ID, 0 without one
    bool m_Decoded = false;
    std::vector<uint8_t> m_Pixels;
};

// The class "Samples.SampleCameraScanner" in the given assembly image.
MonoClass* RegisterSampleCameraScanner(MonoImage* image);
} // namespace Samples
