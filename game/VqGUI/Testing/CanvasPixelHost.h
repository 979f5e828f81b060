#pragma once
// A game window's canvas drawn on Mesa through the GLES device: the UI host with a real device
// of the given size and the shipped UI shader on the default canvas material. A test builds its
// objects, draws a frame and reads the pixels back, probing named points against colours.
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Math/Color.h"
#include "game/VqGUI/Testing/GameWindowHost.h"
#include "scripting-api/Color.h"
#include "scripting-api/Vector2.h"

#include <string>
#include <vector>

namespace GameWindowTesting
{
using Pixel = RealGfxDeviceGLES::Pixel;

std::string Describe(const Pixel& p);
// Each colour channel within tolerance (alpha too when withAlpha).
bool Near(const Pixel& a, const Pixel& b, int tolerance = 2, bool withAlpha = true);
OrvaneEngine::Color ColourOf(const Pixel& p);

class CanvasPixelHost : public GameWindowHost
{
protected:
    // False (and the test skipped) when the host has no OpenGL ES 3 context.
    bool StartCanvasDevice(int width, int height);
    void TearDown() override;

public:
    // One frame of the game, then the overlay canvases drawn over the background and read back.
    std::vector<Pixel> Draw(const ColorRGBAf& background = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    const Pixel& At(const std::vector<Pixel>& pixels, int x, int y) const
    {
        return pixels[size_t(y) * size_t(m_Width) + size_t(x)];
    }

    // One image of a cell: its size, colour and offset from the cell's centre.
    struct Piece
    {
        const char* name;
        int width, height;
        Pixel colour;
        OrvaneEngine::Vector2 offset = OrvaneEngine::Vector2(0.0f, 0.0f);
    };
    // A black 60 x 60 image "Cell" on a canvas, its pieces image children drawn in order.
    void BuildCell(const std::vector<Piece>& pieces);

    struct Probe
    {
        const char* what;
        int x, y;
        Pixel expected;
    };
    void ExpectProbes(const std::vector<Pixel>& pixels, const std::vector<Probe>& probes) const;

    RealGfxDeviceGLES gpu;

private:
    int m_Width = 0;
    int m_Height = 0;
};
} // namespace GameWindowTesting
