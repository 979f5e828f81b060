#pragma once
// The row blitters behind ImageReference: conversions between pixel layouts, point and
// bilinear stretching in 16.16 fixed point, clears and vertical flips. Integer layouts are
// converted here; float and half layouts in BlitterFloat.cpp.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class ImageReference;
struct ColorRGBA32;

namespace prcore
{
// One row's work: count pixels into destination, from source (row A) and second source (row
// B, for bilinear stretching) at x start + k * x step.
struct InnerInfo
{
    uint8_t* destination;
    const uint8_t* source;
    const uint8_t* source2;
    uint32_t count;
    uint32_t xstart;
    uint32_t xstep;
    uint32_t yfraction;
};

using InnerFunc = void (*)(const InnerInfo*);

// A conversion of one row, in one step or two through an intermediate layout.
class BlitterRemapAny
{
public:
    BlitterRemapAny() = default;
    BlitterRemapAny(InnerFunc first, InnerFunc second, int intermediateBytes)
        : m_TwoStep(second != nullptr), m_First(first), m_Second(second), m_IntermediateBytes(intermediateBytes)
    {
    }
    BlitterRemapAny(const BlitterRemapAny&) = delete;
    BlitterRemapAny& operator=(const BlitterRemapAny&) = delete;
    BlitterRemapAny(BlitterRemapAny&& other) noexcept;
    BlitterRemapAny& operator=(BlitterRemapAny&& other) noexcept;
    ~BlitterRemapAny();

    bool IsValid() const { return m_First != nullptr && (!m_TwoStep || m_Second != nullptr); }
    void Blit(const InnerInfo* info);
    void EnsureBuffer(uint32_t count);

private:
    bool m_TwoStep = false;
    InnerFunc m_First = nullptr;
    InnerFunc m_Second = nullptr;
    uint8_t* m_Scratch = nullptr;
    uint32_t m_Capacity = 0;
    int m_IntermediateBytes = 4;
};

bool IsIntegerBlitFormat(TextureFormat format);
bool IsFloatBlitFormat(TextureFormat format); // the half and float layouts

InnerFunc GetIntegerBlitter(TextureFormat source, TextureFormat destination, int blitMode);
BlitterRemapAny CreateRemapAnyBlitter(TextureFormat source, TextureFormat destination);
// min(widths) pixels of each of min(heights) rows.
void BlitCopyWithBlitter(const ImageReference& destination, const ImageReference& source, BlitterRemapAny& blitter);

// Modes 0 (copy), 1 (point) and 2 (bilinear). False, with one log line and nothing written,
// when a format is outside the blit lists.
bool BlitImage(const ImageReference& source, const ImageReference& destination, int blitMode);
void BlitImage(const ImageReference& source, const ImageReference& destination, int x, int y);
void ClearImage(const ImageReference& image, const ColorRGBA32& color, int clearMode);
void FlipImageY(const ImageReference& image);

// Float and half sides (BlitterFloat.cpp).
void BlitImageFloat(const ImageReference& source, const ImageReference& destination, int blitMode);
InnerFunc GetFloatBlitter(TextureFormat source, TextureFormat destination);
// Runs a bilinear kernel over one row without reading past the source row's last pixel.
void RunStretchRow(InnerFunc kernel, const InnerInfo& info, int sourceWidth, int pixelBytes);
// 16.16 steps of the bilinear mode, shared by the integer and float filters.
void GetBilinearStep(int sourceSize, int destinationSize, uint32_t& start, uint32_t& step);

// Float to half with ties away from zero; zero of either sign gives 0x0000.
uint16_t FloatToHalfRounded(float value);
// Whole rows use the processor's half conversions where present (same bits as the rules);
// tests switch them off to check the portable path. Returns the previous setting.
bool AllowHardwareHalfConversions(bool allowed);
} // namespace prcore
