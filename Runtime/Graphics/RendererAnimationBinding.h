#pragma once
// Animation bindings of every renderer: object-reference curves on the material slots
// ("m_Materials.Array.data[i]") and float curves on material property values ("material._Color.r",
// "material._Glossiness"), which write the renderer's own property sheet, never the shared
// material. Registered with the animation module for the Renderer class while it is present.
#include "Runtime/Animation/IAnimation.h"

#include <cstdint>
#include <string>

enum
{
    kRendererMaterialSlotBinding = 21,
    kRendererMaterialPropertyBinding = 22,
    // What BindValue answers for a bound float and for a material reference.
    kBindFloatValue = 100002,
    kBindMaterialReference = 21,
};

// Material property attribute: bits 0-27 the property name (its 28-bit hash until bound, then
// its index), bits 28-29 the component, bit 30 a colour component, bit 31 a whole float.
enum : uint32_t
{
    kMaterialPropertyNameMask = 0x0FFFFFFFu,
    kMaterialPropertyComponentShift = 28,
    kMaterialPropertyColorBit = 1u << 30,
    kMaterialPropertyFloatBit = 1u << 31,
};

class RendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const OrvaneEngine::Animation::BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const OrvaneEngine::Animation::BoundCurve&, float) const override {}
    void SetPPtrValue(const OrvaneEngine::Animation::BoundCurve& bound, int instanceID) const override;
    int GetPPtrValue(const OrvaneEngine::Animation::BoundCurve& bound) const override;
    bool GenerateBinding(const std::string& path, bool isPPtrCurve,
                         OrvaneEngine::Animation::GenericBinding& binding) const override;
    int BindValue(Object& target, const OrvaneEngine::Animation::GenericBinding& binding,
                  OrvaneEngine::Animation::BoundCurve& bound) const override;
};

class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const OrvaneEngine::Animation::BoundCurve& bound) const override;
    void SetFloatValue(const OrvaneEngine::Animation::BoundCurve& bound, float value) const override;
    void SetPPtrValue(const OrvaneEngine::Animation::BoundCurve&, int) const override {}
    int GetPPtrValue(const OrvaneEngine::Animation::BoundCurve&) const override { return 0; }
    bool GenerateBinding(const std::string& path, bool isPPtrCurve,
                         OrvaneEngine::Animation::GenericBinding& binding) const override;
    int BindValue(Object& target, const OrvaneEngine::Animation::GenericBinding& binding,
                  OrvaneEngine::Animation::BoundCurve& bound) const override;
};

void InitializeRendererAnimationBindingInterface();
void CleanupRendererAnimationBindingInterface();
