/*
 * Draws a test's canvas on a real GLES device and compares the pixels read back with expected
 * colours. StartCellPieces starts the device, builds the cell and attaches the image loader, in
 * that order; Draw then runs a frame and returns the pixels that ExpectProbes samples. The width
 * and height kept at device start set the viewport, the read-back and the row stride, so the
 * device has to start before anything is drawn or probed.
 */
#include "game/VqGUI/Testing/CanvasPixelHost.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/UI/CanvasManager.h"
#include "game/GameLogic/ImageLoading.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/Material.h"
#include "scripting-api/UI/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace GameWindowTesting
{
std::string Describe(const Pixel& p)
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

bool Near(const Pixel& a, const Pixel& b, int tolerance, bool withAlpha)
{
    // Without withAlpha only the first three channels count, so {0,0,0,0} and {0,0,0,255} are
    // near.
    for (int i = 0; i < (withAlpha ? 4 : 3); ++i)
        if (std::abs(int(a[i]) - int(b[i])) > tolerance)
            return false;
    return true;
}

// Alpha is 1 whatever p[3] holds; a channel of 51 becomes 0.2.
OrvaneEngine::Color ColourOf(const Pixel& p)
{
    return OrvaneEngine::Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f);
}

bool CanvasPixelHost::StartCanvasDevice(int width, int height)
{
    if (!gpu.Start(kGfxLevelES3, false, width, height))
        return false;
    m_Width = width;
    m_Height = height;
    SetScreen(width, height);
    ContentShadersForTests::InitializeRegistries();
    std::string error;
    Shader* shader = ContentShadersForTests::LoadContentShader("UI-Default", &error);
    EXPECT_NE(shader, nullptr) << error;
    if (shader == nullptr)
        return false;
    OrvaneEngine::Canvas::GetDefaultCanvasMaterial()->Native()->SetShader(shader);
    return true;
}

// Two passes: the whole layout is built first, because the colours and offsets are set on objects
// found by name. A piece "Icon" of 40 by 30 becomes "Icon: CanvasRenderer Image size=40x30",
// indented below Cell. Piece names must therefore differ from each other and from "Cell".
void CanvasPixelHost::BuildCell(const std::vector<Piece>& pieces)
{
    std::string layout = "Canvas: Canvas\n  Cell: CanvasRenderer Image size=60x60\n";
    for (const Piece& piece : pieces)
        layout += "    " + std::string(piece.name) + ": CanvasRenderer Image size=" + std::to_string(piece.width) +
                  "x" + std::to_string(piece.height) + "\n";
    Build(layout);
    Get<OrvaneEngine::UI::Image>("Cell").set_color(OrvaneEngine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    for (const Piece& piece : pieces)
    {
        Get<OrvaneEngine::UI::Image>(piece.name).set_color(ColourOf(piece.colour));
        Rect(piece.name).set_anchoredPosition(piece.offset);
    }
}

GameLogic::ImageLoading* CanvasPixelHost::StartCellPieces(const std::vector<Piece>& pieces, const char* picture)
{
    if (!StartCanvasDevice(RealGfxDeviceGLES::kSize, RealGfxDeviceGLES::kSize))
        return nullptr;
    BuildCell(pieces);
    return &AttachGame<GameLogic::ImageLoading>(picture);
}

// The window host's objects go first, then the shaders, and the device last.
void CanvasPixelHost::TearDown()
{
    GameWindowHost::TearDown();
    Shader::ResetForTests();
    gpu.Stop();
}

std::vector<Pixel> CanvasPixelHost::Draw(const ColorRGBAf& background)
{
    Frame();
    gpu.device->SetViewport(RectInt(0, 0, m_Width, m_Height));
    gpu.device->Clear(kGfxClearAll, background, 1.0f, 0);
    UI::GetCanvasManager().RenderOverlays(0);
    // Checked before the read-back, so an error found here does not come from Read.
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
    return gpu.Read(m_Width, m_Height);
}

void CanvasPixelHost::ExpectProbes(const std::vector<Pixel>& pixels, const std::vector<Probe>& probes) const
{
    // At does not check its index, so a picture of the wrong size ends the probing here. At width
    // 256 the probe (3,2) reads index 2 * 256 + 3 = 515.
    ASSERT_EQ(pixels.size(), size_t(m_Width) * size_t(m_Height));
    for (const Probe& p : probes)
    {
        const Pixel& at = At(pixels, p.x, p.y);
        EXPECT_TRUE(Near(at, p.expected))
            << p.what << " (" << p.x << "," << p.y << "): " << Describe(at) << " wanted " << Describe(p.expected);
    }
}
} // namespace GameWindowTesting
