// The arithmetic of the QR scan: where the camera preview goes so that it covers the camera
// area, which camera pixels lie under the on-screen scan frame, the copy of that cut-out out of
// a whole frame, and the reading of the decoder's output buffer. Pure functions, so that every
// size a camera or a layout can report is tried without a camera or a screen.
#pragma once

#include "scripting-api/Color.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace AppLogic::MainScene::QRCodeLogin
{
// What the first sized camera frame and the layout report.
struct ScanLayoutInput
{
    int cameraWidth = 0;  // W
    int cameraHeight = 0; // H
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    // The camera area's anchors (shares of the screen).
    float areaMinX = 0.0f, areaMinY = 0.0f, areaMaxX = 1.0f, areaMaxY = 1.0f;
    // The scan frame's world position (screen pixels) and size delta (canvas units).
    float frameX = 0.0f, frameY = 0.0f;
    float frameSizeX = 0.0f, frameSizeY = 0.0f;
    float canvasScale = 1.0f;
};

// Where the preview and the cut-out go.
struct ScanLayout
{
    float scale = 1.0f; // camera pixels to screen pixels, never below 1
    float previewSizeX = 0.0f, previewSizeY = 0.0f;
    float previewX = 0.0f, previewY = 0.0f;     // world position
    float frameSizeX = 0.0f, frameSizeY = 0.0f; // FW, FH in screen pixels
    int cutOffsetX = 0, cutOffsetY = 0;         // in camera pixels
    int cutWidth = 0, cutHeight = 0;            // the cut-out texture's size
};

// The largest cut-out side taken; a camera never delivers more.
constexpr int kMaxCutSide = 8192;

// The layout of the first frame, or nothing (with `why` set) for sizes no frame can have:
// a camera size of 0 or less, a canvas scale that is 0, negative or not finite, a value that
// is not finite, or a cut-out that is empty or larger than kMaxCutSide.
std::optional<ScanLayout> ComputeScanLayout(const ScanLayoutInput& in, std::string* why = nullptr);

// The camera pixels the preview shows under the scan frame once its holder is turned: the
// preview is placed at the layout's position, then its holder (centred at holderX, holderY)
// turns it by degrees about the back axis, a quarter turn or more, which carries the preview
// with it. The rectangle is in the camera's own orientation, as CopyRect takes it (y counted
// from the frame's top row); the cut-out image shows it turned by the same angle, so that it
// lies over the preview's own picture of it. Nothing for an angle that is no multiple of 90 or
// a rectangle beyond any frame.
struct CutOutRect
{
    int x = 0, y = 0;
    int width = 0, height = 0;
};
std::optional<CutOutRect> CutOutUnderFrame(const ScanLayoutInput& in, const ScanLayout& layout, float holderX,
                                           float holderY, int degrees);

// Copies the h rows of w colours at (x, y) of the source (SW x SH) into the target, rows from
// SH - y - h upwards. Copies nothing and returns false when the target holds more than the
// source, when the rectangle leaves the source (x + w > SW, y + h > SH, x or y negative), when
// either array is shorter than its sizes say, or for negative sizes. A rectangle that touches
// the frame's edge is valid.
bool CopyRect(const std::vector<OrvaneEngine::Color32>& source, int sourceWidth, int sourceHeight,
              std::vector<OrvaneEngine::Color32>& target, int x, int y, int w, int h);

// The decoder's output as the scan takes it: the buffer's first two bytes decide whether a
// text came back (a code 1 to 6 leaves the buffer as cleared); n is clamped to the buffer.
// A text that is not valid UTF-8 counts as nothing found.
struct DecodedText
{
    bool found = false;
    std::string text;
};
DecodedText ReadDecodedText(const uint8_t* buffer, size_t bufferSize, int32_t n);

bool IsValidUtf8(const uint8_t* bytes, size_t size);
} // namespace AppLogic::MainScene::QRCodeLogin
