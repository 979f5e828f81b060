/*
 * Gives scripts a camera texture by forwarding to a native ::WebCamTexture, which the constructor
 * creates and binds. Most members only fetch that native object and pass the call on, so the
 * playback state and requested settings live there. The pixel readers do more: they size a buffer
 * from the native frame, let the native side fill it and convert the result to the script's colour
 * types.
 */
#include "scripting-api/WebCamTexture.h"

#include "PlatformDependent/iPhonePlayer/ModuleSupport/WebCamTexture.h"
#include "Runtime/Graphics/Image/PixelWords.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"

#include <algorithm>
#include <utility>

namespace OrvaneEngine
{
WebCamTexture::WebCamTexture(const std::string& deviceName, int requestedWidth, int requestedHeight, int requestedFPS)
{
    ::WebCamTexture* native =
        ::WebCamTexture::CreateForScript(deviceName, requestedWidth, requestedHeight, requestedFPS);
    // Checked before Bind, so a refused request raises an exception and nothing is bound to this
    // object.
    if (native == nullptr)
        throw OrvaneException("Failed to create texture because of invalid parameters.");
    Bind(*native);
}

::WebCamTexture& WebCamTexture::NativeRef() const
{
    // The cast is unchecked and relies on the bound texture being a ::WebCamTexture, as the one
    // bound by the constructor is.
    return static_cast<::WebCamTexture&>(NativeTexture());
}

void WebCamTexture::Play() const
{
    NativeRef().Play();
}

void WebCamTexture::Pause() const
{
    NativeRef().Pause();
}

void WebCamTexture::Stop() const
{
    NativeRef().Stop();
}

bool WebCamTexture::get_isPlaying() const
{
    return NativeRef().IsPlaying();
}

std::string WebCamTexture::get_deviceName() const
{
    return NativeRef().GetDevice();
}

void WebCamTexture::set_deviceName(const std::string& name) const
{
    NativeRef().SetDeviceName(name);
}

float WebCamTexture::get_requestedFPS() const
{
    return NativeRef().GetRequestedFPS();
}

void WebCamTexture::set_requestedFPS(float fps) const
{
    NativeRef().SetRequestedFPS(fps);
}

int WebCamTexture::get_requestedWidth() const
{
    return NativeRef().GetRequestedWidth();
}

void WebCamTexture::set_requestedWidth(int width) const
{
    NativeRef().SetRequestedWidth(width);
}

int WebCamTexture::get_requestedHeight() const
{
    return NativeRef().GetRequestedHeight();
}

void WebCamTexture::set_requestedHeight(int height) const
{
    NativeRef().SetRequestedHeight(height);
}

// Static, so devices can be listed before any texture exists. The native entries are copied one by
// one into the script's own type, and no devices gives an empty list.
std::vector<WebCamDevice> WebCamTexture::get_devices()
{
    std::vector<MonoWebCamDevice> found;
    ::WebCamTexture::GetDeviceNames(found, true);
    std::vector<WebCamDevice> devices;
    devices.reserve(found.size());
    for (const MonoWebCamDevice& device : found)
        devices.push_back(WebCamDevice{device.name, device.flags});
    return devices;
}

Color WebCamTexture::GetPixel(int x, int y) const
{
    const ColorRGBAf c = NativeRef().GetPixel(x, y);
    return Color(c.r, c.g, c.b, c.a);
}

std::vector<Color> WebCamTexture::GetPixels() const
{
    return GetPixels(0, 0, get_width(), get_height());
}

std::vector<Color> WebCamTexture::GetPixels(int x, int y, int blockWidth, int blockHeight) const
{
    ::WebCamTexture& native = NativeRef();
    // Negative sizes are clamped to 0 before the conversion, because -1 as a size_t would be
    // enormous. Widening each side before multiplying also keeps the product out of int
    // arithmetic.
    const size_t count = static_cast<size_t>(std::max(blockWidth, 0)) * static_cast<size_t>(std::max(blockHeight, 0));
    // A block larger than the frame can never be read: it is refused with an empty array
    // rather than taking memory for it.
    const size_t frame = static_cast<size_t>(std::max(native.GetDataWidth(), 0)) *
                         static_cast<size_t>(std::max(native.GetDataHeight(), 0));
    // The test compares areas, not sides: with a 640 by 480 frame, a block of 1280 by 240 also
    // counts 307200 pixels and goes on to GetPixelBlock. A refused block leaves the vector empty,
    // which becomes the empty array returned below.
    std::vector<ColorRGBAf> colors(count <= frame ? count : 0);
    // The refusals are told apart in order: a stopped camera first, then the width. The last
    // branch can blame the height without testing it, since a block with more pixels than the
    // frame but no greater width must be taller.
    if (count <= frame)
        native.GetPixelBlock(x, y, blockWidth, blockHeight, colors.data());
    else if (!native.IsRunning())
        ErrorString("Cannot get pixels when webcam is not running");
    else if (blockWidth > native.GetDataWidth())
        ErrorString(
            Format("Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, native.GetDataWidth()).c_str());
    else
        ErrorString(Format("Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight, native.GetDataHeight())
                        .c_str());
    return ToScriptArray(colors);
}

std::vector<Color32> WebCamTexture::GetPixels32() const
{
    // Passing null asks for a new array, and moving it out of the optional avoids copying the
    // frame again.
    return std::move(*GetPixels32(nullptr));
}

// The array passed in is never written to: its contents and size seed a new array, which is
// returned. The result is empty as an optional when the native read fails, which callers can tell
// from an array without pixels.
std::optional<std::vector<Color32>> WebCamTexture::GetPixels32(const std::vector<Color32>* colors) const
{
    // A size difference between the two pixel types stops the build, since frames pass between
    // them as whole arrays.
    static_assert(sizeof(Color32) == sizeof(ColorRGBA32), "the engine's bytes");
    ::WebCamTexture& native = NativeRef();
    const size_t count = static_cast<size_t>(std::max(native.GetDataWidth(), 0)) *
                         static_cast<size_t>(std::max(native.GetDataHeight(), 0));
    // A new array for a frame that fills it whole is made by the conversion itself: zeroing it
    // first would be one more pass over the frame.
    if (colors == nullptr)
        if (const uint32_t* frame = native.FrameForWholeRead(count))
            return PixelWords::NewRedBlueSwapped<Color32>(frame, count);
    // Converted into the engine's colours, then copied into the script's array as a whole.
    std::vector<ColorRGBA32> result = colors != nullptr ? ToNativeArray(*colors) : std::vector<ColorRGBA32>(count);
    // The native call gets the actual array size, which for a passed array may differ from the
    // frame's pixel count.
    if (!native.GetPixels32(result.data(), result.size()))
        return std::nullopt;
    return ToScriptArray(result);
}

int WebCamTexture::get_videoRotationAngle() const
{
    return NativeRef().GetVideoRotationAngle();
}

bool WebCamTexture::get_videoVerticallyMirrored() const
{
    return NativeRef().IsVideoVerticallyMirrored();
}

bool WebCamTexture::get_didUpdateThisFrame() const
{
    return NativeRef().DidUpdateThisFrame();
}

// Registers the script class with Texture as its parent, and seals it so that scripts cannot
// derive from it.
void WebCamTexture::Register()
{
    EngineClassBuilder("OrvaneEngine", "WebCamTexture")
        .Parent(EngineClass("Texture"))
        .Sealed()
        .CppType<WebCamTexture>();
}
} // namespace OrvaneEngine
