/*
 * Lets an object-reference curve read and swap the sprite of a sprite renderer. GenerateBinding
 * accepts the attribute name, BindValue carries its number into the bound curve, and the PPtr
 * getter and setter then reach the renderer through the curve's target, passing sprites as
 * instance IDs. One binding object, owned here, is registered with the animation module, which has
 * to be present for that.
 */
#include "Runtime/Graphics/Mesh/SpriteRendererAnimationBinding.h"

#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"

#include <memory>

namespace
{
std::unique_ptr<SpriteRendererAnimationBinding> gSpriteRendererBinding;

// The cast is unchecked, so the curve's target must be a non-null SpriteRenderer.
SpriteRenderer& BoundSpriteRenderer(const OrvaneEngine::Animation::BoundCurve& bound)
{
    return *static_cast<SpriteRenderer*>(bound.targetObject);
}
} // namespace

bool SpriteRendererAnimationBinding::GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                                                     OrvaneEngine::Animation::GenericBinding& binding) const
{
    if (attribute != "m_Sprite")
        return false;
    binding.attribute = 0;
    // Set whatever the caller passed, because the values of this curve are instance IDs.
    binding.isPPtrCurve = true;
    (void)isPPtrCurve;
    return true;
}

int SpriteRendererAnimationBinding::BindValue(Object&, const OrvaneEngine::Animation::GenericBinding& binding,
                                              OrvaneEngine::Animation::BoundCurve& bound) const
{
    bound.attribute = binding.attribute;
    return Sprite::kClassID;
}

void SpriteRendererAnimationBinding::SetPPtrValue(const OrvaneEngine::Animation::BoundCurve& bound,
                                                  int instanceID) const
{
    BoundSpriteRenderer(bound).SetSprite(PPtr<Sprite>::FromInstanceID(instanceID));
}

int SpriteRendererAnimationBinding::GetPPtrValue(const OrvaneEngine::Animation::BoundCurve& bound) const
{
    return BoundSpriteRenderer(bound).GetSprite().GetInstanceID();
}

void InitializeSpriteRendererAnimationBindingInterface()
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr)
        return;
    gSpriteRendererBinding = std::make_unique<SpriteRendererAnimationBinding>();
    animation->RegisterIAnimationBinding(SpriteRenderer::kClassID, kSpriteRendererCustomBindingType,
                                         gSpriteRendererBinding.get());
}

void CleanupSpriteRendererAnimationBindingInterface()
{
    // The module was given a raw pointer, so its entry is replaced with null before the binding is
    // freed below.
    if (IAnimation* animation = GetIAnimation(); animation != nullptr && gSpriteRendererBinding != nullptr)
        animation->RegisterIAnimationBinding(SpriteRenderer::kClassID, kSpriteRendererCustomBindingType, nullptr);
    gSpriteRendererBinding.reset();
}
