#include "Runtime/Video/BaseWebCamTexture.h"

#include "PlatformDependent/iPhonePlayer/ModuleSupport/WebCamTexture.h"
#include "Runtime/Graphics/Image/ImagePixelAccess.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/PixelWords.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
const char kNotRunning[] = "Cannot get pixels when webcam is not running";

// The frame's BGRA words into the three formats readers take, one pass over packed rows
// (the general blit converts through a per-pixel path several times slower). False for any
// other format.
bool CopyBGRAWords(const uint32_t* source, size_t count, TextureFormat format, void* destination)
{
    switch (format)
    {
    case kTexFormatBGRA32:
        std::memcpy(destination, source, count * 4);
        return true;
    case kTexFormatRGBA32: // bytes B G R A -> R G B A: blue and red change places
        PixelWords::SwapRedAndBlue(source, destination, count);
        return true;
    case kTexFormatARGB32: // bytes B G R A -> A R G B: the word's bytes reversed
        PixelWords::ReverseBytes(source, destination, count);
        return true;
    default:
        return false;
    }
}
} // namespace

std::string BaseWebCamTexture::GetDevice() const
{
    if (!m_DeviceName.empty())
        return m_DeviceName;
    std::vector<MonoWebCamDevice> devices;
    WebCamTexture::GetDeviceNames(devices, true);
    return devices.empty() ? std::string("no camera available.") : devices[0].name;
}

bool BaseWebCamTexture::GetPixels(TextureFormat format, void* destination, size_t size)
{
    if (!IsRunning())
    {
        ErrorString(kNotRunning);
        return false;
    }
    uint32_t* buffer = GetImageBuffer();
    const int width = GetDataWidth();
    const int height = GetDataHeight();
    const size_t rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    if (height > 0 && size < rowBytes * static_cast<size_t>(height))
    {
        ErrorString("Buffer is too small to get image data");
        return false;
    }
    // A 0 x 0 frame (none delivered yet) copies nothing.
    if (buffer == nullptr || width <= 0 || height <= 0)
        return true;
    if (CopyBGRAWords(buffer, static_cast<size_t>(width) * static_cast<size_t>(height), format, destination))
        return true;
    const ImageReference source(width, height, width * 4, kTexFormatBGRA32, buffer);
    ImageReference target(width, height, static_cast<int>(rowBytes), format, destination);
    target.BlitImage(source, ImageReference::BLIT_COPY);
    return true;
}

ColorRGBAf BaseWebCamTexture::GetPixel(int x, int y)
{
    if (!IsRunning())
    {
        ErrorString(kNotRunning);
        return ColorRGBAf(0, 0, 0, 0);
    }
    const uint32_t* buffer = GetImageBuffer();
    if (buffer == nullptr || GetDataWidth() <= 0 || GetDataHeight() <= 0)
        return ColorRGBAf(0, 0, 0, 0);
    return GetImagePixel(reinterpret_cast<const uint8_t*>(buffer), GetDataWidth(), GetDataHeight(), kTexFormatBGRA32,
                         GetWrapMode(), x, y);
}

bool BaseWebCamTexture::GetPixelBlock(int x, int y, int blockWidth, int blockHeight, ColorRGBAf* out)
{
    if (!IsRunning())
    {
        ErrorString(kNotRunning);
        return false;
    }
    const uint32_t* buffer = GetImageBuffer();
    if (buffer == nullptr || blockWidth <= 0 || blockHeight <= 0)
        return false;
    return GetImagePixelBlock(reinterpret_cast<const uint8_t*>(buffer), GetDataWidth(), GetDataHeight(),
                              kTexFormatBGRA32, x, y, blockWidth, blockHeight, out);
}

bool BaseWebCamTexture::GetPixels32(std::vector<ColorRGBA32>& colours)
{
    return GetPixels32(colours.data(), colours.size());
}

bool BaseWebCamTexture::GetPixels32(ColorRGBA32* colours, size_t count)
{
    const int width = GetDataWidth();
    const int height = GetDataHeight();
    if (count != static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)))
    {
        ErrorString(Format("Input color array length needs to match width * height, but %d != %d * %d",
                           static_cast<int>(count), width, height)
                        .c_str());
        return false;
    }
    GetPixels(kTexFormatRGBA32, colours, count * sizeof(ColorRGBA32));
    return true;
}

const uint32_t* BaseWebCamTexture::FrameForWholeRead(size_t count)
{
    // The checks of GetPixels32 and GetPixels in their order, each one's refusal left to them.
    const auto dataCount = [this]
    {
        return static_cast<size_t>(std::max(GetDataWidth(), 0)) * static_cast<size_t>(std::max(GetDataHeight(), 0));
    };
    if (count == 0 || count != dataCount() || !IsRunning())
        return nullptr;
    const uint32_t* buffer = GetImageBuffer();
    // Taking the frame may have changed the data size: then the old road fills only part.
    if (buffer == nullptr || count != dataCount())
        return nullptr;
    return buffer;
}

std::vector<ColorRGBA32> BaseWebCamTexture::GetPixels32()
{
    std::vector<ColorRGBA32> colours(static_cast<size_t>(std::max(GetDataWidth(), 0)) *
                                     static_cast<size_t>(std::max(GetDataHeight(), 0)));
    GetPixels32(colours);
    return colours;
}
