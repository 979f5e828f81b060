#pragma once
// A game window's canvas drawn on Mesa through the GLES device: the UI host with a real device
// of the given size and the shipped UI shader on the default canvas material. A test builds its
// objects, draws a frame and reads the pixels back, probing named points against colours.
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Math/Color.h"
#include "game/VqGUI/Testing/GameWindowHost.h"
#include "scripting-api/Color.h"
#include "scripting-api/Vector2.h"

#include <functional>
#include <string>
#include <vector>

namespace GameLogic
{
class ImageLoading;
}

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
    // What a cell's pixel test starts with: the device at its full size, the cell of `pieces`,
    // an image loader on the piece `picture` and the game's cell component on "Cell", which
    // `bind` points at its pieces and that loader before it awakes. Null when the host has no
    // OpenGL ES 3 context (the test then skips).
    template<class Cell>
    Cell* StartCell(const std::vector<Piece>& pieces, const char* picture,
                    const std::function<void(Cell&, GameLogic::ImageLoading&)>& bind)
    {
        GameLogic::ImageLoading* loader = StartCellPieces(pieces, picture);
        if (loader == nullptr)
            return nullptr;
        return &AttachGame<Cell>("Cell", [&](Cell& cell) { bind(cell, *loader); });
    }

    struct Probe
    {
        const char* what;
        int x, y;
        Pixel expected;
    };
    void ExpectProbes(const std::vector<Pixel>& pixels, const std::vector<Probe>& probes) const;

    RealGfxDeviceGLES gpu;

private:
    // StartCell's part that does not depend on the cell's class.
    GameLogic::ImageLoading* StartCellPieces(const std::vector<Piece>& pieces, const char* picture);

    int m_Width = 0;
    int m_Height = 0;
};
} // namespace GameWindowTesting
