#pragma once
// The UI test host drawing for real: a 256 x 128 OpenGL ES 3 context on Mesa, the screen of that
// size, the app's UI shader on the default canvas material and DejaVu Sans at 32 pixels. A test
// is skipped where the host has no context or no font.
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "scripting-api/Font.h"
#include "scripting-api/UI/Tests/UITestHost.h"

namespace UITesting
{
class UIGlesTest : public UIHostTest
{
public:
    static constexpr int kGlesWidth = 256;
    static constexpr int kGlesHeight = 128;

protected:
    void SetUp() override;
    void TearDown() override;

    RealGfxDeviceGLES gpu;
    OrvaneEngine::Font m_Font;
    bool m_Started = false;
};
} // namespace UITesting
