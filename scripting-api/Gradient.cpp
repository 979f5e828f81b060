/*
 * Wraps an engine gradient owned by the script object and converts keys and colours in both
 * directions. Reads scale the engine's integer colours and times back to floats. Writes first
 * fetch the engine object, then check the input, then convert it to temporary arrays, so refused
 * input leaves the existing keys as they were.
 */
#include "scripting-api/Gradient.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace OrvaneEngine
{
namespace
{
bool ColorKeysAccepted(const std::optional<std::vector<GradientColorKey>>& keys)
{
    // An empty optional stands for a null array and is refused; an array with no elements passes,
    // as does one of exactly kMaxKeys.
    if (!keys)
    {
        ErrorString("SetKeys: Invalid input ColorKey array");
        return false;
    }
    if (keys->size() > GradientNEW::kMaxKeys)
    {
        ErrorString(
            Format("Max number of color keys is %d (given %d)", int(GradientNEW::kMaxKeys), int(keys->size())).c_str());
        return false;
    }
    return true;
}

bool AlphaKeysAccepted(const std::optional<std::vector<GradientAlphaKey>>& keys)
{
    if (!keys)
    {
        ErrorString("SetKeys: Invalid input AlphaKey array");
        return false;
    }
    if (keys->size() > GradientNEW::kMaxKeys)
    {
        ErrorString(
            Format("Max number of alpha keys is %d (given %d)", int(GradientNEW::kMaxKeys), int(keys->size())).c_str());
        return false;
    }
    return true;
}

std::vector<GradientNEW::ColorKey> NativeColorKeys(const std::vector<GradientColorKey>& keys)
{
    std::vector<GradientNEW::ColorKey> out(keys.size());
    std::transform(keys.begin(), keys.end(), out.begin(),
                   [](const GradientColorKey& k) {
                       // The script colour's alpha is dropped and 1 stored instead, since
                       // transparency is set through the alpha keys.
                       return GradientNEW::ColorKey{ColorRGBAf(k.color.r, k.color.g, k.color.b, 1.0f), k.time};
                   });
    return out;
}

std::vector<GradientNEW::AlphaKey> NativeAlphaKeys(const std::vector<GradientAlphaKey>& keys)
{
    std::vector<GradientNEW::AlphaKey> out(keys.size());
    std::transform(keys.begin(), keys.end(), out.begin(),
                   [](const GradientAlphaKey& k) {
                       return GradientNEW::AlphaKey{k.alpha, k.time};
                   });
    return out;
}
} // namespace

Gradient::Gradient() : m_Native(std::make_unique<GradientNEW>()) {}

// Defined here, where GradientNEW is a complete type, because unique_ptr needs that to delete it.
Gradient::~Gradient() = default;

// Const, yet it returns a mutable reference: the constness of the wrapper does not extend to what
// the unique_ptr points at.
GradientNEW& Gradient::NativeRef() const
{
    if (!m_Native)
        throw System::NullReferenceException("GetRef");
    return *m_Native;
}

const GradientNEW& Gradient::Native() const
{
    return NativeRef();
}

OrvaneEngine::Color Gradient::Evaluate(float time) const
{
    const ColorRGBA32 c = NativeRef().Evaluate(time);
    // Results move in steps of 1/255: a channel byte of 128 comes back as about 0.502.
    return OrvaneEngine::Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

std::vector<GradientColorKey> Gradient::get_colorKeys() const
{
    const GradientNEW& native = NativeRef();
    std::vector<GradientColorKey> keys;
    for (int i = 0; i < native.GetNumColorKeys(); ++i)
    {
        const ColorRGBA32 c = native.GetKey(i);
        // Times are multiples of 1/65535, so an engine time of 32768 reads as slightly more than
        // 0.5.
        keys.emplace_back(OrvaneEngine::Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f),
                          native.GetColorTime(i) / 65535.0f);
    }
    return keys;
}

std::vector<GradientAlphaKey> Gradient::get_alphaKeys() const
{
    const GradientNEW& native = NativeRef();
    std::vector<GradientAlphaKey> keys;
    // Alpha key i takes its value from the alpha of the same GetKey(i) whose red, green and blue
    // serve colour key i, but its time from a separate list.
    for (int i = 0; i < native.GetNumAlphaKeys(); ++i)
        keys.emplace_back(native.GetKey(i).a / 255.0f, native.GetAlphaTime(i) / 65535.0f);
    return keys;
}

void Gradient::set_colorKeys(const std::optional<std::vector<GradientColorKey>>& keys)
{
    // Fetched before the check, so a missing engine object throws even when the array would be
    // refused.
    GradientNEW& native = NativeRef();
    if (!ColorKeysAccepted(keys))
        return;
    const std::vector<GradientNEW::ColorKey> converted = NativeColorKeys(*keys);
    native.SetColorKeys(converted.data(), static_cast<int>(converted.size()));
}

void Gradient::set_alphaKeys(const std::optional<std::vector<GradientAlphaKey>>& keys)
{
    GradientNEW& native = NativeRef();
    if (!AlphaKeysAccepted(keys))
        return;
    const std::vector<GradientNEW::AlphaKey> converted = NativeAlphaKeys(*keys);
    native.SetAlphaKeys(converted.data(), static_cast<int>(converted.size()));
}

void Gradient::SetKeys(const std::optional<std::vector<GradientColorKey>>& colorKeys,
                       const std::optional<std::vector<GradientAlphaKey>>& alphaKeys)
{
    GradientNEW& native = NativeRef();
    // Both arrays are checked before either is written: 3 colour keys with 9 alpha keys log one
    // error and set neither.
    if (!ColorKeysAccepted(colorKeys) || !AlphaKeysAccepted(alphaKeys))
        return;
    const std::vector<GradientNEW::ColorKey> colors = NativeColorKeys(*colorKeys);
    const std::vector<GradientNEW::AlphaKey> alphas = NativeAlphaKeys(*alphaKeys);
    native.SetKeys(colors.data(), static_cast<int>(colors.size()), alphas.data(), static_cast<int>(alphas.size()));
}
} // namespace OrvaneEngine
