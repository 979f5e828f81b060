#pragma once
// A game window's canvas drawn on Mesa through the GLES device: the UI host with a real device
// of the given size and the shipped UI shader on the default canvas material. A test builds its
// objects, draws a frame and reads the pixels back, probing named points against colours.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Math/Color.h"
#include "game/GameLogic/ImageLoading.h"
#include "game/VqGUI/Testing/GameWindowHost.h"
#include "scripting-api/Color.h"
#include "scripting-api/UI/Image.h"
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

protected:
    // The device at its full size, the cell of `pieces` and an image loader on the piece
    // `picture`; null when the host has no OpenGL ES 3 context.
    GameLogic::ImageLoading* StartCellPieces(const std::vector<Piece>& pieces, const char* picture);

private:
    int m_Width = 0;
    int m_Height = 0;
};

// A cell's pixel test: the cell of the parts CellParts() lists, drawn in order, and the game's
// cell component on "Cell" with each part's member pointed at its piece (the picture's member at
// the image loader on it) before it awakes. Skipped when the host has no OpenGL ES 3 context.
template<class Cell>
class CellPixelTest : public CanvasPixelHost
{
protected:
    // The size the cell is drawn at.
    static constexpr int kSize = RealGfxDeviceGLES::kSize;
    // The colours the cells' pieces are painted in: every cell's frame, picture in the middle,
    // selection mark and empty place's picture; an item's count badge and expiry mark; an egg
    // place's lock and hatched marker; black outside the cell.
    static constexpr Pixel kFrame = {153, 102, 51, 255};
    static constexpr Pixel kPicture = {51, 102, 255, 255};
    static constexpr Pixel kSelect = {255, 204, 0, 255};
    static constexpr Pixel kEmpty = {102, 102, 102, 255};
    static constexpr Pixel kBadge = {255, 255, 255, 255};
    static constexpr Pixel kExpired = {255, 0, 0, 255};
    static constexpr Pixel kLock = {102, 51, 153, 255};
    static constexpr Pixel kHatched = {51, 204, 51, 255};
    static constexpr Pixel kBlack = {0, 0, 0, 255};

    struct Part
    {
        ScriptRef<MonoObject> Cell::*member;
        Piece piece;
    };
    struct Parts
    {
        std::vector<Part> drawn;
        const char* picture;
    };
    virtual Parts CellParts() const = 0;

    void SetUp() override
    {
        GameWindowHost::SetUp();
        const Parts parts = CellParts();
        std::vector<Piece> pieces;
        for (const Part& part : parts.drawn)
            pieces.push_back(part.piece);
        GameLogic::ImageLoading* loader = StartCellPieces(pieces, parts.picture);
        if (loader == nullptr)
            GTEST_SKIP() << "no OpenGL ES 3 context on the host";
        cell = &AttachGame<Cell>("Cell",
                                 [&](Cell& c)
                                 {
                                     for (const Part& part : parts.drawn)
                                         c.*part.member = std::string(part.piece.name) == parts.picture
                                                              ? static_cast<MonoObject*>(loader)
                                                              : &Get<OrvaneEngine::UI::Image>(part.piece.name);
                                 });
    }

    Cell* cell = nullptr;
};
} // namespace GameWindowTesting
