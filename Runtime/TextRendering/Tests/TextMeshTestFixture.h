#pragma once
// Shared by the text-mesh and GUI-text tests: the font fixture with the text components, a
// recording device, a clock whose frames the test advances, a 1024 x 768 screen, and a static
// font whose printable ASCII glyphs are 10 units wide and 10 high.
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/TextRendering/Tests/FontTestFixture.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"

namespace FontTesting
{
class TextMeshTest : public FontTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Line spacing 16, size 16, with a material.
    TextRenderingPrivate::Font& MakeGlyphFont();
    void NextFrame() { m_Time->Update(); }
    void SetFrame(int frame)
    {
        while (m_Time->GetFrameCount() < frame)
            m_Time->Update();
    }
    static size_t CacheSize() { return TextRenderingPrivate::TextMeshGenerator::GetCachedForTests().size(); }

    RecordingGfxDevice m_Device;
    RecordingScreenManager m_Screen;
    TimeManager* m_Time = nullptr;
};
} // namespace FontTesting
