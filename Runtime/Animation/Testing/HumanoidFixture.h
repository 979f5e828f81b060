#pragma once
// Loads the text humanoid (content/rigs/humanoid.txt) into game objects: one line per transform,
// "name parent x y z human-bone" with world positions of a T-pose. The description maps every
// named human bone and lists every transform's local pose as the reference skeleton.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace HumanoidFixture
{
struct Loaded
{
    Orvane::GameObject* root = nullptr;
    std::map<std::string, Transform*> transforms;
    HumanDescription description;
};

inline std::string Path()
{
    return std::string(ORVANE_RIGS_DIR) + "/humanoid.txt";
}

inline Loaded Load(const std::string& path = Path())
{
    Loaded loaded;
    std::ifstream in(path);
    std::map<std::string, Vector3f> world;
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name, parent, human;
        Vector3f p(0, 0, 0);
        fields >> name >> parent >> p.x >> p.y >> p.z;
        std::getline(fields >> std::ws, human);
        Orvane::GameObject& go = CreateGameObjectWithHideFlags(name, true, 0, "Transform", nullptr);
        Transform& transform = go.GetComponentTransform();
        Vector3f local = p;
        if (parent != "-")
        {
            transform.SetParent(loaded.transforms.at(parent), Transform::kLocalPositionStays);
            local = p - world.at(parent);
        }
        else
            loaded.root = &go;
        transform.SetLocalPosition(local);
        world[name] = p;
        loaded.transforms[name] = &transform;
        if (!human.empty())
            loaded.description.m_Human.push_back({name, human, HumanLimit()});
        SkeletonBone bone;
        bone.m_Name = name;
        bone.m_Position = local;
        loaded.description.m_Skeleton.push_back(bone);
    }
    return loaded;
}

// The options of the script side's human and generic builders.
inline AvatarBuilder::Options HumanOptions()
{
    AvatarBuilder::Options options;
    options.avatarType = kHumanoid;
    options.readFromLocalTransform = false;
    options.useSkeletonFilter = true;
    return options;
}

inline AvatarBuilder::Options GenericOptions()
{
    AvatarBuilder::Options options;
    options.avatarType = kGeneric;
    options.readFromLocalTransform = false;
    options.useSkeletonFilter = false;
    return options;
}

// An animator on the loaded humanoid's root playing controller, with the avatar built from the
// rig; the hierarchy kept or (flattened) optimised away. Null when the avatar does not build.
inline Animator* AddAnimator(Loaded& loaded, RuntimeAnimatorController& controller, bool flattened = false)
{
    if (loaded.root == nullptr)
        return nullptr;
    Avatar& avatar = *ObjectTransferTesting::Produce<Avatar>();
    avatar.SetName("text humanoid");
    if (!AvatarBuilder::BuildAvatar(avatar, *loaded.root, false, loaded.description, HumanOptions()).empty())
        return nullptr;
    auto* animator = static_cast<Animator*>(AddComponent(*loaded.root, "Animator"));
    if (animator == nullptr)
        return nullptr;
    animator->SetHasTransformHierarchy(!flattened);
    animator->SetAvatar(&avatar);
    animator->SetRuntimeAnimatorController(&controller);
    return animator;
}
} // namespace HumanoidFixture
