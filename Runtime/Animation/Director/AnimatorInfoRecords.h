#pragma once
// The animator's records as the engine fills them and scripts read them: a state a controller
// layer is in, the transition it is taking and a clip it plays with its weight. The script side
// reads exactly these layouts, so every size and offset is pinned.
#include <cstddef>
#include <cstdint>

// Nine 32-bit fields.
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
};
static_assert(sizeof(AnimatorClipInfo) == 8 && offsetof(AnimatorClipInfo, m_Weight) == 4);
