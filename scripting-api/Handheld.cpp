/*
 * Hands script calls for movies, vibration, the loading indicator and the shader cache to the
 * platform layer, the player settings or the device host. The shorter movie overloads fill in
 * defaults and end in the four-argument one, which turns the colour into bytes. Register binds the
 * methods to their managed names, with a small adapter for the movie call, whose colour comes as a
 * pointer.
 */
#include "scripting-api/Handheld.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "PlatformDependent/iPhonePlayer/iPhoneUtils.h"
#include "PlatformDependent/iPhonePlayer/iPhoneVideo.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/DeviceHost.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "scripting-api/ScriptString.h"

#include <cstdint>

namespace OrvaneEngine
{
namespace
{
uint8_t MovieChannel(float c)
{
    // The negated test also catches NaN, for which every comparison is false. A plain c < 0 would
    // let NaN through to the cast, which is undefined for it.
    if (!(c >= 0.0f))
        return 0;
    if (c > 1.0f)
        return 255;
    // Adding 0.5 rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut
    // to 255.
    return static_cast<uint8_t>(c * 255.0f + 0.5f);
}
} // namespace

ColorRGBA32 Handheld::MovieColor(const Color& color)
{
    ColorRGBA32 bytes;
    bytes.r = MovieChannel(color.r);
    bytes.g = MovieChannel(color.g);
    bytes.b = MovieChannel(color.b);
    bytes.a = MovieChannel(color.a);
    return bytes;
}

bool Handheld::PlayFullScreenMovie(const std::string& path, const Color& bgColor, int controlMode, int scalingMode)
{
    return ::PlayFullScreenMovie(path, MovieColor(bgColor), static_cast<unsigned>(controlMode),
                                 static_cast<unsigned>(scalingMode));
}

bool Handheld::PlayFullScreenMovie(const std::string& path, const Color& bgColor, int controlMode)
{
    return PlayFullScreenMovie(path, bgColor, controlMode, 1);
}

bool Handheld::PlayFullScreenMovie(const std::string& path, const Color& bgColor)
{
    return PlayFullScreenMovie(path, bgColor, 0, 1);
}

bool Handheld::PlayFullScreenMovie(const std::string& path)
{
    return PlayFullScreenMovie(path, Color::get_black(), 0, 1);
}

// The :: in the body is essential: a plain Vibrate() there would call this method again without
// end.
void Handheld::Vibrate()
{
    ::Vibrate();
}

bool Handheld::get_use32BitDisplayBuffer()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetUse32BitDisplayBuffer();
}

void Handheld::SetActivityIndicatorStyle(int style)
{
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->SetShowActivityIndicatorOnLoading(style);
}

int Handheld::GetActivityIndicatorStyle()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Without player settings the answer is -1, so a caller can tell that case from a stored style
    // of 0 or more.
    return settings != nullptr ? settings->GetShowActivityIndicatorOnLoading() : -1;
}

void Handheld::StartActivityIndicator()
{
    GetDeviceHost().StartActivityIndicator();
}

void Handheld::StopActivityIndicator()
{
    GetDeviceHost().StopActivityIndicator();
}

void Handheld::ClearShaderCache()
{
    ClearShaderCacheGLES();
}

namespace
{
bool PlayMovie(const std::string& path, const Color* bgColor, int controlMode, int scalingMode)
{
    // A null colour pointer means black, the same default as in the overload that takes just a
    // path.
    return Handheld::PlayFullScreenMovie(path, bgColor != nullptr ? *bgColor : Color::get_black(), controlMode,
                                         scalingMode);
}
} // namespace

void Handheld::Register()
{
    InternalCallBinder<void>("OrvaneEngine.Handheld")
        .Static<ScriptStringNative<&PlayMovie>>("INTERNAL_CALL_PlayFullScreenMovie")
        .Static<&Vibrate>("Vibrate")
        .Static<&get_use32BitDisplayBuffer>("get_use32BitDisplayBuffer")
        .Static<&set_use32BitDisplayBuffer>("set_use32BitDisplayBuffer")
        .Static<&SetActivityIndicatorStyle>("SetActivityIndicatorStyleImpl")
        .Static<&GetActivityIndicatorStyle>("GetActivityIndicatorStyle")
        .Static<&StartActivityIndicator>("StartActivityIndicator")
        .Static<&StopActivityIndicator>("StopActivityIndicator")
        .Static<&ClearShaderCache>("ClearShaderCache");
}
} // namespace OrvaneEngine
