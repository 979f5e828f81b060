/*
 * Connects animation curves to the parameters of a light. GenerateBinding hashes a property path
 * and says whether it is known, BindValue turns the hash into a value kind, and GetFloatValue and
 * SetFloatValue look the hash up again on each access. One binding object serves all lights, since
 * it holds only the hash table and the light comes from the bound curve.
 */
#include "Runtime/Camera/LightAnimationBinding.h"

#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Utilities/CRC32.h"

#include <cstring>
#include <memory>

namespace
{
// The row order is shared with the enum below: m_SpotAngle is row 11 in both. Green and blue are
// rows 1 and 2 without a name there, which is why kColorA is set to 3. A path added here needs its
// enum entry and a larger kAttributeCount.
const char* const kPaths[LightPropertyBinding::kAttributeCount] = {"m_Color.r",
                                                                   "m_Color.g",
                                                                   "m_Color.b",
                                                                   "m_Color.a",
                                                                   "m_CookieSize",
                                                                   "m_DrawHalo",
                                                                   "m_Intensity",
                                                                   "m_Range",
                                                                   "m_Shadows.m_Strength",
                                                                   "m_Shadows.m_Bias",
                                                                   "m_Shadows.m_NormalBias",
                                                                   "m_SpotAngle"};

enum
{
    kColorR,
    kColorA = 3,
    kCookieSize,
    kDrawHalo,
    kIntensity,
    kRange,
    kShadowStrength,
    kShadowBias,
    kShadowNormalBias,
    kSpotAngle
};

// What BindValue answers for a plain float value.
constexpr int kBindFloat = 100002;

std::unique_ptr<LightPropertyBinding> gBinding;

Light* LightOf(const OrvaneEngine::Animation::BoundCurve& bound)
{
    return static_cast<Light*>(bound.targetObject);
}
} // namespace

LightPropertyBinding::LightPropertyBinding()
{
    // Hashes the path without its terminating zero, as GenerateBinding does with its string; the
    // two must agree for a lookup to match.
    for (int i = 0; i < kAttributeCount; ++i)
        m_Attributes[i] = ComputeCRC32(kPaths[i], std::strlen(kPaths[i]));
}

int LightPropertyBinding::IndexOf(uint32_t attribute) const
{
    for (int i = 0; i < kAttributeCount; ++i)
        if (m_Attributes[i] == attribute)
            return i;
    return -1;
}

float LightPropertyBinding::GetFloatValue(const OrvaneEngine::Animation::BoundCurve& bound) const
{
    const Light* light = LightOf(bound);
    const int index = IndexOf(bound.attribute);
    if (light == nullptr || index < 0)
        return 0.0f;
    const SharedLightData& d = light->GetLightData();
    switch (index)
    {
    case kCookieSize:
        return d.m_CookieSize;
    case kDrawHalo:
        return d.m_DrawHalo ? 1.0f : 0.0f;
    case kIntensity:
        return d.m_Intensity;
    case kRange:
        return d.m_Range;
    case kShadowStrength:
        return d.m_Shadows.m_Strength;
    case kShadowBias:
        return d.m_Shadows.m_Bias;
    case kShadowNormalBias:
        return d.m_Shadows.m_NormalBias;
    case kSpotAngle:
        return d.m_SpotAngle;
    // Only the colour rows 0 to 3 arrive here, row 2 reading blue. A new row without its own case
    // would index past the colour.
    default:
        return d.m_Color.GetPtr()[index - kColorR];
    }
}

void LightPropertyBinding::SetFloatValue(const OrvaneEngine::Animation::BoundCurve& bound, float value) const
{
    Light* light = LightOf(bound);
    const int index = IndexOf(bound.attribute);
    if (light == nullptr || index < 0)
        return;
    // One channel is changed in a copy of the whole colour, so the other three keep their values,
    // and SetColor does the unsharing and refresh.
    if (index <= kColorA)
    {
        ColorRGBAf color = light->GetColor();
        color.GetPtr()[index - kColorR] = value;
        light->SetColor(color);
        return;
    }
    if (index == kIntensity)
    {
        light->SetIntensity(value);
        return;
    }
    // The remaining rows write the block directly, so it must be private first, and d is taken
    // after this call because the call may replace the block.
    light->UnshareLightData();
    SharedLightData& d = light->GetLightData();
    switch (index)
    {
    case kCookieSize:
        d.m_CookieSize = value;
        light->CheckConsistency();
        light->Precalc();
        break;
    case kDrawHalo:
        d.m_DrawHalo = value != 0.0f;
        light->SetupHalo();
        break;
    case kRange:
        // Negative values and NaN both become 0, since neither is greater than 0.
        d.m_Range = value > 0.0f ? value : 0.0f;
        light->Precalc();
        break;
    case kShadowStrength:
        d.m_Shadows.m_Strength = value;
        break;
    case kShadowBias:
        d.m_Shadows.m_Bias = value;
        break;
    case kShadowNormalBias:
        d.m_Shadows.m_NormalBias = value;
        break;
    case kSpotAngle:
        d.m_SpotAngle = value;
        light->CheckConsistency();
        light->Precalc();
        break;
    default:
        break;
    }
}

bool LightPropertyBinding::GenerateBinding(const std::string& attribute, bool,
                                           OrvaneEngine::Animation::GenericBinding& binding) const
{
    binding.attribute = ComputeCRC32(attribute.data(), attribute.size());
    return IndexOf(binding.attribute) >= 0;
}

// Object-reference curves and unknown hashes give -1. The halo switch is the one row bound as
// float-to-bool; SetFloatValue takes any nonzero value as on, so 0.25 shows the halo.
int LightPropertyBinding::BindValue(Object&, const OrvaneEngine::Animation::GenericBinding& binding,
                                    OrvaneEngine::Animation::BoundCurve& bound) const
{
    if (binding.isPPtrCurve)
        return -1;
    const int index = IndexOf(binding.attribute);
    if (index < 0)
        return -1;
    bound.attribute = binding.attribute;
    return index == kDrawHalo ? kBindFloatToBool : kBindFloat;
}

void InitializeLightAnimationBindingInterface()
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr)
        return;
    gBinding = std::make_unique<LightPropertyBinding>();
    animation->RegisterIAnimationBinding(Light::kClassID, LightPropertyBinding::kCustomBindingType, gBinding.get());
}

void CleanupLightAnimationBindingInterface()
{
    // The module was given a bare pointer while gBinding keeps ownership, so the registration is
    // replaced with null before the object is destroyed.
    if (IAnimation* animation = GetIAnimation(); animation != nullptr && gBinding != nullptr)
        animation->RegisterIAnimationBinding(Light::kClassID, LightPropertyBinding::kCustomBindingType, nullptr);
    gBinding.reset();
}
