// Animators play whatever controllers and clips content describes, and scripts set their
// parameters between frames: the input describes a set of generic clips (curves on the rig's
// bones, on missing paths and on the upper cube's material, keys that may be NaN or out of
// order) and a controller over them (parameters of every type, states naming any clip,
// transitions from any state or "Any" with conditions of every mode), built by the content
// builder's library, which must refuse what it cannot store and build only controllers that pass
// the asset's own check. Up to three rigs then play it for 30 frames of the animator's FK and IK
// passes, with script operations between frames: parameters by real or random hash, triggers,
// layer weights, speeds, go-to requests, target matching with NaN, infinite and zero rotations,
// culling and update modes, visibility, the controller taken away and given back, renderers and
// whole animators destroyed. Nothing may crash, and every bone an animator writes stays finite.
// The rigs are the generic walker (three bones and a cube), the text humanoid with its avatar,
// and the same humanoid optimised (its hierarchy flattened), which also hear IK goals, look-at
// and body operations (goal indices out of range among them) and bone queries.
// Input: a header of 4 bytes (clip count, state count, transition count, parameter count, each
// in its low bits; the third's bits 3-7 give each rig's kind as base-3 digits, 0 the walker),
// then the descriptions' bytes, then the operations' bytes (read cyclically).
#include "FuzzControllerPlay.h"
#include "FuzzQuietStart.h"
#include "FuzzRequire.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/Testing/HumanoidFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/DirectorPlayer.h"
#include "Runtime/Director/Core/PlayableController.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/CRC32.h"
#include "tools/animfixtures/AnimFixtures.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

// Named, so its file-local names cannot meet another target's in a merged unit.
namespace AnimatorFrameFuzz
{
namespace
{
using FuzzRequire::Require;

// Reads the input's bytes in order, then again from the start; an empty input reads zeros.
class AnimatorFuzzBytes
{
public:
    AnimatorFuzzBytes(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    uint8_t Byte() { return m_Size != 0 ? m_Data[m_Cursor++ % m_Size] : 0; }
    // A script's or a file's float: mostly small, sometimes NaN, infinite or huge.
    float Float()
    {
        uint32_t cursor = m_Cursor;
        const float value = FuzzControllerPlay::DrawFuzzedParameter(m_Data, m_Size, cursor);
        m_Cursor = cursor;
        return value;
    }
    size_t Cursor() const { return m_Cursor; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Cursor = 0;
};

const char* const kAnimatorFuzzPaths[] = {"Lower", "Lower/Middle", "Lower/Middle/Upper", "Lower/Middle/Upper/UpperCube",
                                          "",      "Missing",      "Lower/Missing/Upper"};
// Picked by bytes from 0xF0 up: the text humanoid's bones below its root.
const char* const kAnimatorFuzzHumanPaths[] = {"Hips", "Hips/Spine", "Hips/LeftUpperLeg/LeftLowerLeg",
                                               "Hips/Spine/Chest/Neck/Head/Jaw"};
const char* const kAnimatorFuzzAttributes[] = {"material._Color.r", "material._Color.b", "material._Glossiness",
                                               "material._Color.q", "m_Enabled"};
const char* const kAnimatorFuzzNames[] = {"Wave", "Speed", "Jump", "Idle", "Run", "Any"};
const char* const kAnimatorFuzzTypes[] = {"float", "int", "bool", "trigger", "string"};
const char* const kAnimatorFuzzModes[] = {"if", "ifnot", "greater", "less", "equals", "notequal", "never"};

template<size_t N>
const char* AnimatorFuzzPick(const char* const (&names)[N], AnimatorFuzzBytes& bytes)
{
    return names[bytes.Byte() % N];
}

GenericClipFixture AnimatorFuzzClip(AnimatorFuzzBytes& bytes)
{
    GenericClipFixture clip;
    const uint8_t shape = bytes.Byte();
    clip.sampleRate = (shape & 0x80) != 0 ? bytes.Float() : float(1 + (shape & 0x1F));
    clip.length = (shape & 0x40) != 0 ? bytes.Float() : 0.1f * float(1 + (bytes.Byte() & 0x1F));
    clip.loop = (shape & 0x20) != 0;
    const int curves = bytes.Byte() % 6;
    for (int c = 0; c < curves; ++c)
    {
        GenericCurveFixture curve;
        const uint8_t kind = bytes.Byte();
        const uint8_t path = bytes.Byte();
        curve.path = path >= 0xF0 ? kAnimatorFuzzHumanPaths[path % std::size(kAnimatorFuzzHumanPaths)]
                                  : kAnimatorFuzzPaths[path % std::size(kAnimatorFuzzPaths)];
        curve.classID = (kind & 1) != 0 ? 23 : 4;
        if ((kind & 1) != 0)
            curve.attribute = AnimatorFuzzPick(kAnimatorFuzzAttributes, bytes);
        const int keys = 1 + (kind >> 5);
        float time = 0.0f;
        for (int k = 0; k < keys; ++k)
        {
            time += (kind & 2) != 0 ? bytes.Float() : 0.05f * float(bytes.Byte() & 15);
            curve.keys.emplace_back(time, (kind & 4) != 0 ? bytes.Float() : float(int(bytes.Byte()) - 128));
        }
        clip.curves.push_back(std::move(curve));
    }
    return clip;
}

ControllerFixture AnimatorFuzzController(AnimatorFuzzBytes& bytes, int states, int transitions, int parameters,
                                         int clips)
{
    ControllerFixture controller;
    for (int i = 0; i < parameters; ++i)
        controller.parameters.push_back({AnimatorFuzzPick(kAnimatorFuzzNames, bytes),
                                         AnimatorFuzzPick(kAnimatorFuzzTypes, bytes),
                                         float(int(bytes.Byte() % 5) - 2)});
    for (int i = 0; i < states; ++i)
    {
        const uint8_t b = bytes.Byte();
        // Mostly fresh names, sometimes a repeat or the reserved one.
        const std::string name =
            (b & 0xC0) == 0xC0 ? AnimatorFuzzPick(kAnimatorFuzzNames, bytes) : "S" + std::to_string(i);
        controller.states.push_back({name, int(b % (clips + 2)) - 1, (b & 0x20) != 0 ? bytes.Float() : 1.0f});
    }
    for (int i = 0; i < transitions; ++i)
    {
        ControllerTransitionFixture t;
        const uint8_t b = bytes.Byte();
        t.from = (b & 7) == 7 ? "Any" : "S" + std::to_string((b & 7) % (states + 1));
        t.to = "S" + std::to_string((b >> 3) % (states + 1));
        t.duration = (b & 0x40) != 0 ? bytes.Float() : 0.05f * float(bytes.Byte() & 7);
        t.hasExitTime = (b & 0x80) != 0;
        t.exitTime = t.hasExitTime ? 0.25f * float(bytes.Byte() & 7) : 0.0f;
        const int conditions = bytes.Byte() % 3;
        for (int c = 0; c < conditions; ++c)
            t.conditions.push_back({AnimatorFuzzPick(kAnimatorFuzzModes, bytes),
                                    AnimatorFuzzPick(kAnimatorFuzzNames, bytes), float(int(bytes.Byte() % 5) - 2)});
        controller.transitions.push_back(std::move(t));
    }
    return controller;
}

enum AnimatorFuzzKind
{
    kAnimatorFuzzWalker,
    kAnimatorFuzzHumanoid,
    kAnimatorFuzzOptimised,
};

struct AnimatorFuzzRig
{
    Orvane::GameObject* root = nullptr;
    Animator* animator = nullptr;
    std::vector<Transform*> bones; // every transform below the root
    Orvane::GameObject* cube = nullptr;
};

AnimatorFuzzRig AnimatorFuzzMakeWalker(int index)
{
    AnimatorFuzzRig rig;
    const std::string name = "Walker" + std::to_string(index);
    rig.root = &CreateGameObject(name.c_str(), "Transform", "Animator", nullptr);
    rig.animator = rig.root->QueryComponent<Animator>();
    Transform* parent = &rig.root->GetComponentTransform();
    const char* names[] = {"Lower", "Middle", "Upper"};
    for (int i = 0; i < 3; ++i)
    {
        Orvane::GameObject& bone = CreateGameObject(names[i], "Transform", nullptr);
        bone.GetComponentTransform().SetParent(parent, Transform::kLocalPositionStays);
        parent = &bone.GetComponentTransform();
        rig.bones.push_back(parent);
    }
    rig.cube = &CreateGameObject("UpperCube", "Transform", "MeshRenderer", nullptr);
    rig.cube->GetComponentTransform().SetParent(parent, Transform::kLocalPositionStays);
    return rig;
}

// The text humanoid's avatar, built once from the first rig loaded (every later rig has the
// same hierarchy, so the one avatar serves all).
Avatar* AnimatorFuzzHumanAvatar(HumanoidFixture::Loaded& loaded)
{
    static Avatar* avatar = nullptr;
    if (avatar == nullptr)
    {
        avatar = ObjectTransferTesting::Produce<Avatar>();
        avatar->SetName("fuzz humanoid");
        const std::string error = AvatarBuilder::BuildAvatar(*avatar, *loaded.root, false, loaded.description,
                                                             HumanoidFixture::HumanOptions());
        Require(error.empty());
    }
    return avatar;
}

// The text humanoid with its avatar, its hierarchy kept or (optimised) flattened.
AnimatorFuzzRig AnimatorFuzzMakeHumanoid(bool optimised)
{
    static const std::string path = HumanoidFixture::Path();
    HumanoidFixture::Loaded loaded = HumanoidFixture::Load(path);
    Require(loaded.root != nullptr);
    AnimatorFuzzRig rig;
    rig.root = loaded.root;
    for (const auto& [name, transform] : loaded.transforms)
        if (transform != &loaded.root->GetComponentTransform())
            rig.bones.push_back(transform);
    Avatar* avatar = AnimatorFuzzHumanAvatar(loaded);
    rig.animator = static_cast<Animator*>(AddComponent(*loaded.root, "Animator"));
    Require(rig.animator != nullptr);
    rig.animator->SetHasTransformHierarchy(!optimised);
    rig.animator->SetAvatar(avatar);
    return rig;
}

bool AnimatorFuzzFinite(const Transform& transform)
{
    const Quaternionf q = transform.GetLocalRotation();
    const Vector3f p = transform.GetLocalPosition();
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) && std::isfinite(p.x) &&
           std::isfinite(p.y) && std::isfinite(p.z);
}

// A script's IK, look-at and body operations (honoured only inside OnAnimatorIK, so these test
// the refusals) and bone queries, with goal and bone indices out of range among them.
void AnimatorFuzzHumanOperate(Animator& animator, AnimatorFuzzBytes& bytes)
{
    const uint8_t op = bytes.Byte();
    const int goal = int(op >> 3) % 6 - 1;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Quaternionf rotations[] = {Quaternionf(0, 0, 0, 1), Quaternionf(0, 0, 0, 0), Quaternionf(nan, 0, 0, 1),
                                     Quaternionf(0, 0.6f, 0, 0.8f)};
    switch (op % 8)
    {
    case 0:
        animator.SetGoalPosition(goal, Vector3f(bytes.Float(), bytes.Float(), bytes.Float()));
        break;
    case 1:
        animator.SetGoalRotation(goal, rotations[bytes.Byte() & 3]);
        break;
    case 2:
        animator.SetGoalWeightPosition(goal, bytes.Float());
        break;
    case 3:
        animator.SetGoalWeightRotation(goal, bytes.Float());
        break;
    case 4:
        animator.SetLookAtPosition(Vector3f(bytes.Float(), bytes.Float(), bytes.Float()));
        animator.SetLookAtClampWeight(bytes.Float());
        animator.SetLookAtBodyWeight(bytes.Float());
        animator.SetLookAtHeadWeight(bytes.Float());
        animator.SetLookAtEyesWeight(bytes.Float());
        break;
    case 5:
        animator.SetBodyPosition(Vector3f(bytes.Float(), bytes.Float(), bytes.Float()));
        break;
    case 6:
        animator.SetBodyRotation(rotations[bytes.Byte() & 3]);
        break;
    default:
    {
        const Transform* bone = animator.GetBoneTransform(int(bytes.Byte()) - 64);
        Require(bone == nullptr || bone->GetGameObjectPtr() != nullptr);
        break;
    }
    }
}

// One script operation on the rig's animator between frames.
void AnimatorFuzzOperate(AnimatorFuzzRig& rig, AnimatorController& controller, AnimatorFuzzBytes& bytes)
{
    Animator& animator = *rig.animator;
    const uint8_t op = bytes.Byte();
    const int id = (op & 0x80) != 0 ? int(bytes.Byte()) << 8 | bytes.Byte()
                                    : [&]
    {
        const char* name = AnimatorFuzzPick(kAnimatorFuzzNames, bytes);
        return int(ComputeCRC32(name, std::strlen(name)));
    }();
    switch (op % 16)
    {
    case 0:
        animator.SetFloat(id, bytes.Float());
        break;
    case 1:
        animator.SetInteger(id, int(bytes.Byte()) - 128);
        break;
    case 2:
        animator.SetBool(id, (bytes.Byte() & 1) != 0);
        break;
    case 3:
        animator.SetTrigger(id);
        break;
    case 4:
        animator.ResetTrigger(id);
        break;
    case 5:
        animator.SetLayerWeight(int(bytes.Byte() % 3) - 1, bytes.Float());
        break;
    case 6:
        animator.SetSpeed(bytes.Float());
        break;
    case 7:
    {
        const float duration = bytes.Float(), time = bytes.Float();
        animator.GotoState(int(bytes.Byte() % 3) - 1, id, bytes.Float(), duration, time);
        break;
    }
    case 8:
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const uint8_t b = bytes.Byte();
        const Quaternionf rotations[] = {Quaternionf(0, 0, 0, 1), Quaternionf(0, 0, 0, 0), Quaternionf(nan, 0, 0, 1),
                                         Quaternionf(0, std::numeric_limits<float>::infinity(), 0, 1)};
        MatchTargetWeightMask mask;
        mask.m_PositionXYZWeight = Vector3f(bytes.Float(), 0.0f, 1.0f);
        mask.m_RotationWeight = bytes.Float();
        const float start = bytes.Float();
        animator.MatchTarget(Vector3f(bytes.Float(), bytes.Float(), 0.0f), rotations[b & 3], int(b >> 2) % 8 - 1, mask,
                             start, bytes.Float());
        if ((b & 0x80) != 0)
            animator.InterruptMatchTarget((b & 0x40) != 0);
        break;
    }
    case 9:
        animator.SetCullingMode(Animator::CullingMode(bytes.Byte() % 4));
        break;
    case 10:
        animator.SetUpdateMode(Animator::UpdateMode(bytes.Byte() % 4));
        break;
    case 11:
        animator.SetVisibleRenderers((bytes.Byte() & 1) != 0);
        break;
    case 12:
        animator.SetRuntimeAnimatorController(animator.GetRuntimeAnimatorController() != nullptr ? nullptr
                                                                                                 : &controller);
        break;
    case 13:
        if (rig.cube != nullptr)
        {
            DestroyObjectHighLevel(rig.cube, true);
            rig.cube = nullptr;
        }
        break;
    case 14:
        animator.SetApplyRootMotion((bytes.Byte() & 1) != 0);
        break;
    default:
        if ((op & 0x40) != 0)
            AnimatorFuzzHumanOperate(animator, bytes);
        else
            animator.Rebind();
        break;
    }
}
} // namespace
} // namespace AnimatorFrameFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AnimatorFrameFuzz;
    FuzzQuietStart::StartObjectModelOnce();
    if (size < 4)
        return 0;
    AnimatorFuzzBytes bytes(data + 4, size - 4);
    const int clipCount = data[0] % 5;
    const int states = data[1] % 6;
    const int transitions = data[2] % 8;
    const int parameters = data[3] % 5;
    const int rigs = 1 + (data[0] >> 6) % 3;

    auto* controller = static_cast<AnimatorController*>(
        Object::Produce(AnimatorController::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    std::vector<AnimationClip*> clips;
    std::string error;
    for (int i = 0; i < clipCount; ++i)
    {
        auto* clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        const bool filled = FillGenericClip(AnimatorFuzzClip(bytes), *clip, error);
        // A refused description leaves the clip as it was: no muscle clip, nothing half built.
        Require(filled == (clip->GetRuntimeAsset() != nullptr));
        clips.push_back(clip);
        controller->EditAnimationClips().push_back(PPtr<AnimationClip>(clip));
    }
    const ControllerFixture description = AnimatorFuzzController(bytes, states, transitions, parameters, clipCount);
    const bool filled = FillAndWakeAnimatorController(description, *controller, error);
    Require(filled == (controller->GetAsset() != nullptr));
    if (filled)
    {
        // What the builder accepts is an asset the engine's own check accepts.
        Require(controller->GetAsset() != nullptr);
        Require(torvik::animation::FindControllerFault(*controller->GetAsset(), uint32_t(clipCount)) == nullptr);
    }

    if (filled)
    {
        // The operations read on from where the descriptions stopped.
        std::vector<AnimatorFuzzRig> made;
        for (int r = 0; r < rigs; ++r)
        {
            int kind = (data[2] >> 3) & 31;
            for (int digit = 0; digit < r; ++digit)
                kind /= 3;
            kind %= 3;
            made.push_back(kind == kAnimatorFuzzWalker ? AnimatorFuzzMakeWalker(r)
                                                       : AnimatorFuzzMakeHumanoid(kind == kAnimatorFuzzOptimised));
            made.back().animator->SetRuntimeAnimatorController(controller);
        }
        PlayableController clock;
        for (int frame = 0; frame < 30; ++frame)
        {
            for (AnimatorFuzzRig& rig : made)
                if (rig.animator != nullptr && (bytes.Byte() & 3) != 0)
                    AnimatorFuzzOperate(rig, *controller, bytes);
            const uint8_t destroy = bytes.Byte();
            if (destroy >= 0xF8 && made[destroy % made.size()].animator != nullptr)
            {
                AnimatorFuzzRig& gone = made[destroy % made.size()];
                DestroyObjectHighLevel(gone.animator, true);
                gone.animator = nullptr;
            }
            dynamic_array<DirectorJob> jobs;
            for (AnimatorFuzzRig& rig : made)
                if (rig.animator != nullptr && rig.animator->Prepare())
                {
                    DirectorJob job;
                    job.m_Controller = &clock;
                    job.m_Player = rig.animator;
                    jobs.push_back(job);
                }
            const uint8_t step = bytes.Byte();
            clock.GetFrameData().m_LastTime = clock.GetFrameData().m_Time;
            clock.GetFrameData().m_Time += step == 0 ? 0.0 : step == 1 ? 10.0 : 1.0 / 30.0;
            // Without the director's own frame the controller is evaluated by the forced pass;
            // an unforced one evaluates only what the pass itself selects.
            Animator::UpdateAvatars(jobs, true, true, (step & 0x20) == 0);
            for (const AnimatorFuzzRig& rig : made)
                for (const Transform* bone : rig.bones)
                    Require(AnimatorFuzzFinite(*bone));
        }
        for (AnimatorFuzzRig& rig : made)
            DestroyObjectHighLevel(rig.root, true);
    }
    DestroyObjectHighLevel(controller, true);
    for (AnimationClip* clip : clips)
        DestroyObjectHighLevel(clip, true);
    // The destroyed animators' controllers and graphs wait for the director's next stage, which
    // this target never runs: freed here, as a frame would, they do not pile up across inputs.
    GetDirectorManager().StopPlayableControllersScheduledForRemoval();
    GetDirectorManager().InsertAndDestroyPendingPlayables();
    return 0;
}
