#pragma once
// The animator's records as events and state machine behaviours carry them to scripts: the state
// a controller was in, a transition it was taking and a clip it played, with their weights. The
// native side fills them with exactly these layouts.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "Runtime/torvik/generic/crc32.h"

#include <cstddef>
#include <cstdint>

namespace OrvaneEngine
{
// Nine 32-bit fields: the layout the engine copies into an event.
struct AnimatorStateInfo
{
    int32_t m_ShortNameHash = 0;
    int32_t m_NameHash = 0;
    int32_t m_FullPathHash = 0;
    float m_NormalizedTime = 0.0f;
    float m_Length = 0.0f;
    float m_Speed = 0.0f;
    float m_SpeedMultiplier = 0.0f;
    int32_t m_TagHash = 0;
    int32_t m_Loop = 0;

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
static_assert(sizeof(AnimatorStateInfo) == 36);
static_assert(offsetof(AnimatorStateInfo, m_NameHash) == 4 && offsetof(AnimatorStateInfo, m_FullPathHash) == 8 &&
                  offsetof(AnimatorStateInfo, m_NormalizedTime) == 12 && offsetof(AnimatorStateInfo, m_Length) == 16 &&
                  offsetof(AnimatorStateInfo, m_Speed) == 20 && offsetof(AnimatorStateInfo, m_SpeedMultiplier) == 24 &&
                  offsetof(AnimatorStateInfo, m_TagHash) == 28 && offsetof(AnimatorStateInfo, m_Loop) == 32,
              "nine 32-bit fields in the script value type's order");

struct AnimatorTransitionInfo
{
    enum TransitionType : int32_t
    {
        kNormal = 0,
        kEntry = 2,
        kExit = 4,
    };

    int32_t m_FullPathHash = 0;
    int32_t m_UserNameHash = 0;
    int32_t m_NameHash = 0;
    float m_NormalizedTime = 0.0f;
    bool m_AnyState = false; // one byte; the type starts on the next 32-bit boundary
    int32_t m_TransitionType = 0;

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
static_assert(sizeof(AnimatorTransitionInfo) == 24);
static_assert(offsetof(AnimatorTransitionInfo, m_NormalizedTime) == 12 &&
                  offsetof(AnimatorTransitionInfo, m_AnyState) == 16 &&
                  offsetof(AnimatorTransitionInfo, m_TransitionType) == 20,
              "the any-state byte padded to 32 bits");

struct AnimatorClipInfo
{
    int32_t m_ClipInstanceID = 0;
    float m_Weight = 0.0f;

    float get_weight() const { return m_Weight; }
};
static_assert(sizeof(AnimatorClipInfo) == 8 && offsetof(AnimatorClipInfo, m_Weight) == 4);

// The boxed form an event holds its clip record in.
struct AnimatorClipInfoObject : MonoObject
{
    AnimatorClipInfo value;
};
} // namespace OrvaneEngine
