// Random human descriptions built against the text humanoid with the human and the generic
// builder's options: duplicate, missing and unknown human names, bone names that match nothing
// or several transforms, NaN or infinite limits and skeleton poses, 0 to 200 entries. Every
// failure is a message and leaves the avatar empty; a success is a valid avatar.
// Input: an options byte (bit 0: the generic builder), a root-motion name byte, a human count
// byte (mod 201), then per human entry a human-name byte, a bone-name byte and a limit byte
// (bit 0 modified, bit 1 a NaN minimum, bit 2 an infinite maximum); then a skeleton count byte
// (mod 201) and per skeleton entry a name byte and a pose byte (0 the transform's own local pose,
// 1 identity, 2 a NaN position, 3 an infinite scale, 4 a zero rotation, else a scale of 0.5).
// Name bytes: 0-54 the fixture's transforms in file order, 55 "d" (three transforms share it),
// 56 a name no transform has, 57 empty; human names 0-53 the human bones, 54 unknown, 55 empty.
#include "FuzzQuietStart.h"
#include "FuzzRequire.h"

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/Testing/HumanoidFixture.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace HumanDescriptionFuzz
{
using FuzzRequire::Require;

struct HumanDescriptionFixture
{
    HumanoidFixture::Loaded loaded;
    std::vector<std::string> names; // transforms in file order
};

HumanDescriptionFixture& HumanDescriptionFixtureOnce()
{
    static HumanDescriptionFixture* fixture = []
    {
        FuzzQuietStart::StartObjectModelOnce();
        auto* f = new HumanDescriptionFixture();
        f->loaded = HumanoidFixture::Load();
        for (const SkeletonBone& bone : f->loaded.description.m_Skeleton)
            f->names.push_back(bone.m_Name);
        // Three transforms of one name: under the head, a hand and a foot.
        for (const char* parent : {"Head", "LeftHand", "RightFoot"})
        {
            Orvane::GameObject& go = CreateGameObjectWithHideFlags("d", true, 0, "Transform", nullptr);
            go.GetComponentTransform().SetParent(f->loaded.transforms.at(parent), Transform::kLocalPositionStays);
        }
        return f;
    }();
    return *fixture;
}

uint8_t HumanDescriptionByte(const uint8_t*& cursor, const uint8_t* end)
{
    return cursor < end ? *cursor++ : 0;
}

std::string HumanDescriptionName(const HumanDescriptionFixture& f, uint8_t selector)
{
    if (selector < f.names.size())
        return f.names[selector];
    if (selector == f.names.size())
        return "d";
    if (selector == f.names.size() + 1)
        return "Nowhere";
    return "";
}
} // namespace HumanDescriptionFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace HumanDescriptionFuzz;
    HumanDescriptionFixture& f = HumanDescriptionFixtureOnce();
    const uint8_t* cursor = data;
    const uint8_t* end = data + size;
    const uint8_t options = HumanDescriptionByte(cursor, end);
    HumanDescription description;
    description.m_RootMotionBoneName = HumanDescriptionName(f, HumanDescriptionByte(cursor, end));
    const int humanCount = HumanDescriptionByte(cursor, end) % 201;
    for (int i = 0; i < humanCount; ++i)
    {
        const uint8_t humanSelector = HumanDescriptionByte(cursor, end);
        HumanBone bone;
        bone.m_HumanName = humanSelector < 54 ? AvatarBuilder::HumanBoneName(humanSelector)
                           : humanSelector == 54 ? "Tail"
                                                 : "";
        bone.m_BoneName = HumanDescriptionName(f, HumanDescriptionByte(cursor, end));
        const uint8_t limit = HumanDescriptionByte(cursor, end);
        bone.m_Limit.m_Modified = (limit & 1) != 0;
        bone.m_Limit.m_Min = Vector3f(-30, -40, -50);
        bone.m_Limit.m_Max = Vector3f(30, 40, 50);
        if (limit & 2)
            bone.m_Limit.m_Min.y = std::numeric_limits<float>::quiet_NaN();
        if (limit & 4)
            bone.m_Limit.m_Max.z = std::numeric_limits<float>::infinity();
        description.m_Human.push_back(bone);
    }
    const int skeletonCount = HumanDescriptionByte(cursor, end) % 201;
    for (int i = 0; i < skeletonCount; ++i)
    {
        SkeletonBone bone;
        bone.m_Name = HumanDescriptionName(f, HumanDescriptionByte(cursor, end));
        const uint8_t mode = HumanDescriptionByte(cursor, end);
        auto found = f.loaded.transforms.find(bone.m_Name);
        if (mode == 0 && found != f.loaded.transforms.end())
        {
            bone.m_Position = found->second->GetLocalPosition();
            bone.m_Rotation = found->second->GetLocalRotation();
        }
        else if (mode == 2)
            bone.m_Position.x = std::numeric_limits<float>::quiet_NaN();
        else if (mode == 3)
            bone.m_Scale.y = std::numeric_limits<float>::infinity();
        else if (mode == 4)
            bone.m_Rotation = Quaternionf(0, 0, 0, 0);
        else if (mode > 4)
            bone.m_Scale = Vector3f(0.5f, 0.5f, 0.5f);
        description.m_Skeleton.push_back(bone);
    }

    Avatar* avatar = static_cast<Avatar*>(Object::Produce(Avatar::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    const AvatarBuilder::Options builderOptions =
        (options & 1) != 0 ? HumanoidFixture::GenericOptions() : HumanoidFixture::HumanOptions();
    const std::string error = AvatarBuilder::BuildAvatar(*avatar, *f.loaded.root, false, description, builderOptions);
    if (!error.empty())
    {
        Require(error.rfind("AvatarBuilder 'Root': ", 0) == 0);
        Require(!avatar->IsValid());
    }
    DestroySingleObject(avatar);
    return 0;
}
