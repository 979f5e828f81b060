#include "game/AppLogic/MainScene/QRCodeLogin/QrScanFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AppLogic::MainScene::QRCodeLogin
{
namespace
{
// The whole part of a float that must fit an int; values beyond any frame are refused, since
// converting them would be undefined.
bool WholePart(float value, int& out)
{
    constexpr float kLimit = 1073741824.0f; // 2^30
    if (!std::isfinite(value) || value >= kLimit || value <= -kLimit)
        return false;
    out = static_cast<int>(value);
    return true;
}

std::optional<ScanLayout> Refuse(std::string* why, const char* text)
{
    if (why != nullptr)
        *why = text;
    return std::nullopt;
}
} // namespace

std::optional<ScanLayout> ComputeScanLayout(const ScanLayoutInput& in, std::string* why)
{
    if (in.cameraWidth <= 0 || in.cameraHeight <= 0)
        return Refuse(why, "the camera reports no size");
    if (!std::isfinite(in.canvasScale) || in.canvasScale <= 0.0f)
        return Refuse(why, "the canvas scale is not a positive number");
    const float inputs[] = {in.screenWidth, in.screenHeight, in.areaMinX, in.areaMinY,   in.areaMaxX,
                            in.areaMaxY,    in.frameX,       in.frameY,   in.frameSizeX, in.frameSizeY};
    for (const float value : inputs)
        if (!std::isfinite(value))
            return Refuse(why, "the layout holds a value that is not a number");

    const float w = static_cast<float>(in.cameraWidth);
    const float h = static_cast<float>(in.cameraHeight);
    const float areaW = (in.areaMaxX - in.areaMinX) * in.screenWidth;
    const float areaH = (in.areaMaxY - in.areaMinY) * in.screenHeight;
    // The preview is turned by the video rotation angle, so the camera's width runs along the
    // area's height and its height along the area's width.
    const float ry = areaH / w;
    const float rx = areaW / h;
    ScanLayout out;
    out.scale = 1.0f;
    if (ry > 1.0f || rx > 1.0f)
        out.scale = std::max(rx, ry);
    if (!(out.scale >= 1.0f)) // also a NaN from an infinite area
        out.scale = 1.0f;
    if (!std::isfinite(out.scale))
        return Refuse(why, "the camera area is too large");

    out.previewSizeX = w * out.scale / in.canvasScale;
    out.previewSizeY = h * out.scale / in.canvasScale;
    const float centreY = in.screenHeight * in.areaMinY + areaH / 2.0f;
    out.previewX = in.frameX + in.frameY - centreY;
    out.previewY = in.frameY;

    const float previewLeft = out.previewX - w * out.scale / 2.0f;
    const float previewBottom = out.previewY - h * out.scale / 2.0f;
    out.frameSizeX = in.frameSizeX * in.canvasScale;
    out.frameSizeY = in.frameSizeY * in.canvasScale;
    const float frameLeft = in.frameX - out.frameSizeX / 2.0f;
    const float frameBottom = in.frameY - out.frameSizeY / 2.0f;
    if (!WholePart((frameLeft - previewLeft) / out.scale, out.cutOffsetX) ||
        !WholePart((frameBottom - previewBottom) / out.scale, out.cutOffsetY) ||
        !WholePart(out.frameSizeX / out.scale, out.cutWidth) || !WholePart(out.frameSizeY / out.scale, out.cutHeight))
        return Refuse(why, "the scan frame lies beyond any camera frame");
    if (out.cutWidth <= 0 || out.cutHeight <= 0)
        return Refuse(why, "the scan frame is empty");
    if (out.cutWidth > kMaxCutSide || out.cutHeight > kMaxCutSide)
        return Refuse(why, "the scan frame is larger than any camera frame");
    return out;
}

std::optional<CutOutRect> CutOutUnderFrame(const ScanLayoutInput& in, const ScanLayout& layout, float holderX,
                                           float holderY, int degrees)
{
    if (degrees % 90 != 0 || !std::isfinite(holderX) || !std::isfinite(holderY) || !(layout.scale >= 1.0f))
        return std::nullopt;
    // Quarter turns only: exact sines, so a frame edge lands on the pixel it names.
    const int quarter = ((degrees / 90) % 4 + 4) % 4;
    const float sine[] = {0.0f, 1.0f, 0.0f, -1.0f};
    const float cosine[] = {1.0f, 0.0f, -1.0f, 0.0f};
    const float sn = sine[quarter], cs = cosine[quarter];
    // About the back axis: clockwise as the screen is seen, y up.
    const float placedX = layout.previewX - holderX, placedY = layout.previewY - holderY;
    const float centreX = holderX + placedX * cs + placedY * sn;
    const float centreY = holderY - placedX * sn + placedY * cs;
    // Each corner of the frame, back into the preview's unturned picture, then camera pixels
    // counted from the bottom-left one.
    const float w = static_cast<float>(in.cameraWidth), h = static_cast<float>(in.cameraHeight);
    float minU = 0.0f, maxU = 0.0f, minV = 0.0f, maxV = 0.0f;
    for (int corner = 0; corner < 4; ++corner)
    {
        const float sx = in.frameX + ((corner & 1) != 0 ? 0.5f : -0.5f) * layout.frameSizeX - centreX;
        const float sy = in.frameY + ((corner & 2) != 0 ? 0.5f : -0.5f) * layout.frameSizeY - centreY;
        const float u = (sx * cs - sy * sn) / layout.scale + w / 2.0f;
        const float v = (sx * sn + sy * cs) / layout.scale + h / 2.0f;
        minU = corner == 0 ? u : std::min(minU, u);
        maxU = corner == 0 ? u : std::max(maxU, u);
        minV = corner == 0 ? v : std::min(minV, v);
        maxV = corner == 0 ? v : std::max(maxV, v);
    }
    CutOutRect cut;
    int bottom = 0;
    // Rounded, not cut towards zero: a corner computed as 136.9999 is pixel 137.
    if (!WholePart(std::round(minU), cut.x) || !WholePart(std::round(minV), bottom) ||
        !WholePart(std::round(maxU - minU), cut.width) || !WholePart(std::round(maxV - minV), cut.height))
        return std::nullopt;
    cut.y = in.cameraHeight - bottom - cut.height;
    if (cut.width <= 0 || cut.height <= 0 || cut.width > kMaxCutSide || cut.height > kMaxCutSide)
        return std::nullopt;
    return cut;
}

bool CopyRect(const std::vector<OrvaneEngine::Color32>& source, int sourceWidth, int sourceHeight,
              std::vector<OrvaneEngine::Color32>& target, int x, int y, int w, int h)
{
    if (target.size() > source.size())
        return false;
    if (sourceWidth < 0 || sourceHeight < 0 || w < 0 || h < 0 || x < 0 || y < 0)
        return false;
    // In 64 bits: the sums of claimed sizes must not wrap.
    const int64_t sw = sourceWidth, sh = sourceHeight;
    if (int64_t{x} + w > sw || int64_t{y} + h > sh)
        return false;
    const int64_t r = sh - y - h;
    if (r < 0)
        return false;
    if (static_cast<uint64_t>(sw) * static_cast<uint64_t>(sh) > source.size() ||
        static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > target.size())
        return false;
    // An empty rectangle copies nothing; its arrays may be empty too.
    if (w == 0 || h == 0)
        return true;
    for (int64_t i = 0; i < h; ++i)
    {
        const OrvaneEngine::Color32* from = source.data() + (r + i) * sw + x;
        std::memcpy(target.data() + i * w, from, static_cast<size_t>(w) * sizeof(OrvaneEngine::Color32));
    }
    return true;
}

bool IsValidUtf8(const uint8_t* bytes, size_t size)
{
    size_t i = 0;
    while (i < size)
    {
        const uint8_t lead = bytes[i];
        size_t extra = 0;
        uint32_t point = 0;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0)
        {
            extra = 1;
            point = lead & 0x1F;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            extra = 2;
            point = lead & 0x0F;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            extra = 3;
            point = lead & 0x07;
        }
        else
            return false;
        if (size - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            const uint8_t next = bytes[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Over-long forms, surrogates and points beyond the last plane.
        static constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (point < kLeast[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

DecodedText ReadDecodedText(const uint8_t* buffer, size_t bufferSize, int32_t n)
{
    DecodedText out;
    if (buffer == nullptr || bufferSize < 2)
        return out;
    if (buffer[0] == 0 && buffer[1] == 0)
        return out;
    const size_t length = static_cast<size_t>(std::clamp<int64_t>(n, 0, static_cast<int64_t>(bufferSize)));
    if (!IsValidUtf8(buffer, length))
        return out;
    out.text.assign(reinterpret_cast<const char*>(buffer), length);
    out.found = !out.text.empty();
    return out;
}
} // namespace AppLogic::MainScene::QRCodeLogin
