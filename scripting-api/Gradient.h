#pragma once
// Gradient (script side): a colour gradient of up to 8 colour and 8 alpha keys over the engine's
// gradient (8-bit colours, 16-bit times). A new gradient is opaque white.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Color.h"

#include <memory>
#include <optional>
#include <vector>

class GradientNEW;

namespace OrvaneEngine
{
struct GradientColorKey
{
    GradientColorKey() = default;
    GradientColorKey(const OrvaneEngine::Color& c, float t) : color(c), time(t) {}
    OrvaneEngine::Color color;
    float time = 0.0f;
};

struct GradientAlphaKey
{
    GradientAlphaKey() = default;
    GradientAlphaKey(float a, float t) : alpha(a), time(t) {}
    float alpha = 0.0f;
    float time = 0.0f;
};

class Gradient : public MonoObject
{
public:
    Gradient();
    ~Gradient() override;

    OrvaneEngine::Color Evaluate(float time) const;
    std::vector<GradientColorKey> get_colorKeys() const;
    std::vector<GradientAlphaKey> get_alphaKeys() const;
    // A null array or more than 8 keys is logged and changes nothing.
    void set_colorKeys(const std::optional<std::vector<GradientColorKey>>& keys);
    void set_alphaKeys(const std::optional<std::vector<GradientAlphaKey>>& keys);
    // A refused colour-key array skips the alpha keys too.
    void SetKeys(const std::optional<std::vector<GradientColorKey>>& colorKeys,
                 const std::optional<std::vector<GradientAlphaKey>>& alphaKeys);

    const GradientNEW& Native() const;

private:
    GradientNEW& NativeRef() const;
    std::unique_ptr<GradientNEW> m_Native;
};
} // namespace OrvaneEngine
