#pragma once
// The animator's records as events and state machine behaviours carry them to scripts: the state
// a controller was in, a transition it was taking and a clip it played, with their weights. The
// native side fills them with exactly these layouts.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "Runtime/Animation/Director/AnimatorInfoRecords.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/torvik/generic/crc32.h"

#include <cstdint>
#include <vector>

namespace OrvaneEngine
{
// The engine's records with their script members: no field of their own, so the layouts are the
// engine's.
struct AnimatorStateInfo : ::AnimatorStateInfo
{
    int get_shortNameHash() const { return m_ShortNameHash; }
    int get_fullPathHash() const { return m_FullPathHash; }
    float get_normalizedTime() const { return m_NormalizedTime; }
    float get_length() const { return m_Length; }
    float get_speed() const { return m_Speed; }
    int get_tagHash() const { return m_TagHash; }
    bool get_loop() const { return m_Loop != 0; }
    int get_nameHash() const { return m_NameHash; }
    float get_speedMultiplier() const { return m_SpeedMultiplier; }

    // By the full path, the short name or the path below the layer; the name is hashed once.
    bool IsName(const char* name) const
    {
        const int32_t hash = int32_t(torvik::crc32(name));
        return hash == m_FullPathHash || hash == m_ShortNameHash || hash == m_NameHash;
    }
    bool IsTag(const char* tag) const { return int32_t(torvik::crc32(tag)) == m_TagHash; }
};
static_assert(sizeof(AnimatorStateInfo) == sizeof(::AnimatorStateInfo));

struct AnimatorTransitionInfo : ::AnimatorTransitionInfo
{
    int get_fullPathHash() const { return m_FullPathHash; }
    int get_nameHash() const { return m_NameHash; }
    int get_userNameHash() const { return m_UserNameHash; }
    float get_normalizedTime() const { return m_NormalizedTime; }
    bool get_anyState() const { return m_AnyState; }
    bool get_entry() const { return (m_TransitionType & kEntry) != 0; }
    bool get_exit() const { return (m_TransitionType & kExit) != 0; }

    // By the name hash, then (hashing again) by the full path hash.
    bool IsName(const char* name) const
    {
        return int32_t(torvik::crc32(name)) == m_NameHash || int32_t(torvik::crc32(name)) == m_FullPathHash;
    }
    bool IsUserName(const char* name) const { return int32_t(torvik::crc32(name)) == m_UserNameHash; }
};
static_assert(sizeof(AnimatorTransitionInfo) == sizeof(::AnimatorTransitionInfo));

class AnimationClip;

struct AnimatorClipInfo : ::AnimatorClipInfo
{
    // Null for instance id 0 without asking the engine, and for a clip that is gone.
    AnimationClip* get_clip() const;
    float get_weight() const { return m_Weight; }
};
// The engine's half of AnimatorClipInfo.clip.
void RegisterAnimatorClipInfoCalls();
static_assert(sizeof(AnimatorClipInfo) == sizeof(::AnimatorClipInfo));

// The engine's clip records copied into a new script array.
inline std::vector<AnimatorClipInfo> ToScriptClipInfos(const dynamic_array<::AnimatorClipInfo>& clips)
{
    std::vector<AnimatorClipInfo> result(clips.size());
    for (size_t i = 0; i < clips.size(); ++i)
        static_cast<::AnimatorClipInfo&>(result[i]) = clips[i];
    return result;
}

// The boxed form an event holds its clip record in.
struct AnimatorClipInfoObject : MonoObject
{
    AnimatorClipInfo value;
};
} // namespace OrvaneEngine
