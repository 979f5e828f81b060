#pragma once
// SampleNavCarving: closes one of two doors with a crate and sends the scene's agents through the
// other. Every frame it draws the loaded mesh's floor plan on its own object (so the hole the
// crate's carving obstacle cuts shows as soon as the carving lands). At frame kCloseFrame it
// moves the crate into the first door; at kSendFrame, once the crate has stood still long enough
// to be carved, it sends the agents from the first room to the far room's grid, the last of them
// over the scene's link to the platform beside the far room.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Mesh.h"

namespace Samples
{
struct SampleNavCarving : OrvaneEngine::MonoBehaviour
{
    static constexpr int kCloseFrame = 30;
    static constexpr int kSendFrame = 60;
    static constexpr int kColumns = 3;

    void Start();
    void Update();

    OrvaneEngine::Mesh m_Mesh;
    int m_Frame = 0;
    bool m_HoleSeen = false;
};

// The class "Samples.SampleNavCarving" in the given assembly image, with Start and Update.
MonoClass* RegisterSampleNavCarving(MonoImage* image);
} // namespace Samples
