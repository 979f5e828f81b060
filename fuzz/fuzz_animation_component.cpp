// Legacy Animation components arrive in scenes and bundles: any bytes are read as a component
// (streamed in either byte order, or checked against the class's own tree, marked as stored by
// version 2 with its old visibility flag), then woken, played and updated once on a fixture
// hierarchy, then written back. Clip references may name missing, foreign or non-legacy
// objects, and the culling type any integer: nothing may crash and the culling type must end
// in 0 or 1.
// Input: one selector byte (bits 0-1 the read, bit 2 version 2, bit 3 the fixture's clips added
// too), then the data.
#include "FuzzObjectReads.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

namespace AnimationComponentFuzz
{
struct AnimationFuzzFixture
{
    AnimationClip* legacy = nullptr;
    AnimationClip* modern = nullptr;
};

AnimationClip& MakeFuzzClip(const char* name, bool legacy)
{
    auto* clip =
        static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    clip->SetName(name);
    clip->SetLegacy(legacy);
    clip->SetWrapMode(2);
    AnimationClip::Vector3Curve curve;
    curve.path = "child";
    curve.curve.AddKey(AnimationCurveVec3::Keyframe(0.0f, Vector3f(0, 0, 0)));
    curve.curve.AddKey(AnimationCurveVec3::Keyframe(1.0f, Vector3f(1, 2, 3)));
    clip->GetPositionCurves().push_back(curve);
    clip->ClipWasModified();
    return *clip;
}

const AnimationFuzzFixture& StartAnimationFuzzOnce()
{
    static AnimationFuzzFixture fixture = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(nullptr);
        AnimationFuzzFixture f;
        f.legacy = &MakeFuzzClip("legacy", true);
        f.modern = &MakeFuzzClip("modern", false);
        return f;
    }();
    return fixture;
}
} // namespace AnimationComponentFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AnimationComponentFuzz;
    const AnimationFuzzFixture& fixture = StartAnimationFuzzOnce();
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    const int read = data[0] & 3;

    Orvane::GameObject& root = CreateGameObject("root", "Transform", "Animation", nullptr);
    Orvane::GameObject& child = CreateGameObject("child", "Transform", nullptr);
    child.GetComponentTransform().SetParent(&root.GetComponentTransform(), Transform::kLocalPositionStays);
    auto* animation = root.QueryComponent<Animation>();
    FuzzRequire::Require(animation != nullptr);
    if (read < 2)
        FuzzObjectReads::Read(*animation, bytes, read, false);
    else
        FuzzObjectReads::SafeRead(*animation, bytes, read == 3, (data[0] & 4) != 0 ? 2 : 0);
    // The read may have named any game object; the component stays on the fixture.
    animation->SetGameObjectInternal(&root);
    FuzzRequire::Require(animation->GetCullingType() == 0 || animation->GetCullingType() == 1);
    if ((data[0] & 8) != 0)
    {
        animation->AddClip(*fixture.legacy, "legacy");
        animation->AddClip(*fixture.modern, "modern");
        animation->SetClip(PPtr<AnimationClip>(fixture.legacy));
    }
    animation->AwakeFromLoad(kDidLoadFromDisk);
    animation->Play(Animation::kPlayAllLayers);
    animation->UpdateAnimation(0.5);
    animation->Sample();
    FuzzObjectReads::WriteBack(*animation);
    DestroyObjectHighLevel(&root, true);
    return 0;
}
