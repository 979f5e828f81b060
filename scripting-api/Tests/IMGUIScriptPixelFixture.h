#pragma once
// Script GUI controls drawn on Mesa and read back: an OpenGL ES 3 context of 128 x 128 with the
// GUI's shaders and the built-in skin's art (another size when a test sets m_Width and m_Height
// before SetUp), and helpers that read pixels (y from the top).
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Math/Color.h"
#include "scripting-api/Tests/IMGUIScriptFixture.h"

#include <cstdlib>
#include <vector>

class ScriptMapper;
class Texture2D;

namespace OrvaneEngine
{
namespace IMGUIPixelTesting
{
using Pixel = RealGfxDeviceGLES::Pixel;
constexpr int kSide = 128;

::Texture2D* NewTexture(int width, int height, const std::vector<ColorRGBA32>& texels);

class GUIScriptPixelTest : public IMGUIScriptTesting::IMGUIScriptTest
{
protected:
    // On the context of m_Level (OpenGL ES 3 unless a test asks for another before SetUp).
    void SetUp() override;
    void TearDown() override;
    // The overlays repainted over black, written to the PNG in the test's temporary folder.
    std::vector<Pixel> RepaintAndRead(const char* png);
    Pixel At(const std::vector<Pixel>& pixels, int x, int y) const
    {
        return RealGfxDeviceGLES::At(pixels, x, m_Height - 1 - y, m_Width);
    }
    // A texel of the skin's art over the black clear, alpha applied.
    static bool Is(const Pixel& p, int r, int g, int b, int a = 255)
    {
        const auto near = [a](int have, int want) { return std::abs(have - want * a / 255) <= 3; };
        return near(p[0], r) && near(p[1], g) && near(p[2], b);
    }
    static bool IsInk(const Pixel& p) { return p[0] > 150 && p[1] > 150 && p[2] > 150; }
    int InkIn(const std::vector<Pixel>& pixels, int x0, int y0, int x1, int y1) const
    {
        int ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                ink += IsInk(At(pixels, x, y)) ? 1 : 0;
        return ink;
    }

    GfxDeviceLevelGL m_Level = kGfxLevelES3;
    int m_Width = kSide;
    int m_Height = kSide;
    RealGfxDeviceGLES gpu;
    RecordingScreenManager m_Screen;
    ScriptMapper* m_Mapper = nullptr;
    bool m_Started = false;
    bool m_StartedNames = false;
};
} // namespace IMGUIPixelTesting
} // namespace OrvaneEngine
