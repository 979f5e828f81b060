/*
 * Connects animation curves to blend-shape weights by translating between curve names, name
 * hashes, channel indices and serialized paths. GenerateBinding turns a curve name into a hash,
 * BindValue resolves the hash to a channel index on the target's mesh, and the float getter and
 * setter then use that index directly. Two further methods convert between a weight's serialized
 * path and its curve name. A single shared instance is registered at initialisation and withdrawn
 * at cleanup.
 */
#include "Runtime/Graphics/Mesh/BlendShapeAnimationBinding.h"

#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/RendererAnimationBinding.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>
#include <memory>

namespace
{
// Owns the binding; the animation interface is handed only a raw pointer to it.
std::unique_ptr<BlendshapePropertyBinding> gBinding;

constexpr char kBlendShapePrefix[] = "blendShape.";
constexpr char kBlendShapeWeightsPath[] = "m_BlendShapeWeights.Array.data[";

SkinnedMeshRenderer& BlendShapeRenderer(const OrvaneEngine::Animation::BoundCurve& bound)
{
    // Unchecked, so it relies on BindValue having accepted this target as a skinned mesh renderer.
    return *static_cast<SkinnedMeshRenderer*>(bound.targetObject);
}
} // namespace

bool BlendshapePropertyBinding::GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                                                OrvaneEngine::Animation::GenericBinding& binding) const
{
    const size_t prefix = std::strlen(kBlendShapePrefix);
    // Byte for byte: "BlendShape." or "blendshape." name nothing here.
    if (isPPtrCurve || attribute.compare(0, prefix, kBlendShapePrefix) != 0)
        return false;
    // "blendShape.Smile" is bound by the hash of "Smile" alone, the same hash that
    // InitializeChannel stores for a channel.
    binding.attribute = ComputeBlendShapeNameHash(attribute.substr(prefix));
    return true;
}

int BlendshapePropertyBinding::BindValue(Object& target, const OrvaneEngine::Animation::GenericBinding& binding,
                                         OrvaneEngine::Animation::BoundCurve& bound) const
{
    SkinnedMeshRenderer* renderer = dynamic_object_cast<SkinnedMeshRenderer>(&target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr)
        return -1;
    const int channel = GetChannelIndex(mesh->GetBlendShapeData(), binding.attribute);
    if (channel < 0)
        return -1;
    // The attribute changes meaning here: the binding carries a name hash, the bound curve a
    // channel index, which spares a search on every read and write.
    bound.attribute = static_cast<uint32_t>(channel);
    return kBindFloatValue;
}

float BlendshapePropertyBinding::GetFloatValue(const OrvaneEngine::Animation::BoundCurve& bound) const
{
    return BlendShapeRenderer(bound).GetBlendShapeWeight(static_cast<int>(bound.attribute));
}

void BlendshapePropertyBinding::SetFloatValue(const OrvaneEngine::Animation::BoundCurve& bound, float value) const
{
    BlendShapeRenderer(bound).SetBlendShapeWeight(static_cast<int>(bound.attribute), value);
}

std::string BlendshapePropertyBinding::SerializedPropertyPathToCurveAttribute(Object& target, const char* path) const
{
    const size_t prefix = std::strlen(kBlendShapeWeightsPath);
    if (path == nullptr || std::strncmp(path, kBlendShapeWeightsPath, prefix) != 0)
        return std::string();
    // For "m_BlendShapeWeights.Array.data[3]" the text left to parse is "3]", and the result is
    // "blendShape." followed by the name of channel 3.
    const int index = StringToInt(path + prefix);
    SkinnedMeshRenderer* renderer = dynamic_object_cast<SkinnedMeshRenderer>(&target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    // The index comes from text, so it is tested for being negative before the cast to an unsigned
    // type.
    if (mesh == nullptr || index < 0 || static_cast<size_t>(index) >= mesh->GetBlendShapeData().channels.size())
        return std::string();
    return kBlendShapePrefix + GetChannelName(mesh->GetBlendShapeData(), index);
}

std::string
BlendshapePropertyBinding::CurveAttributeToSerializedPath(const OrvaneEngine::Animation::BoundCurve& bound) const
{
    // BindValue resolved the channel; the renderer's mesh may have changed since.
    SkinnedMeshRenderer* renderer = dynamic_object_cast<SkinnedMeshRenderer>(bound.targetObject);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr || bound.attribute >= mesh->GetBlendShapeData().channels.size())
        return std::string();
    // The reverse of the path parsing above: channel 3 gives "m_BlendShapeWeights.Array.data[3]".
    return kBlendShapeWeightsPath + std::to_string(bound.attribute) + "]";
}

void InitializeBlendShapeAnimationBindingInterface()
{
    IAnimation* animation = GetIAnimation();
    // Without an animation interface no binding is created, and the cleanup finds gBinding null.
    if (animation == nullptr)
        return;
    gBinding = std::make_unique<BlendshapePropertyBinding>();
    animation->RegisterIAnimationBinding(SkinnedMeshRenderer::kClassID, kBlendShapeCustomBindingType, gBinding.get());
}

void CleanupBlendShapeAnimationBindingInterface()
{
    // The registration is replaced with null before the binding is destroyed; in the other order
    // the interface would be left holding a dangling pointer.
    if (IAnimation* animation = GetIAnimation(); animation != nullptr && gBinding != nullptr)
        animation->RegisterIAnimationBinding(SkinnedMeshRenderer::kClassID, kBlendShapeCustomBindingType, nullptr);
    gBinding.reset();
}
