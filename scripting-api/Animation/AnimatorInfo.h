#pragma once
// The animator's records as events carry them to scripts: the state a controller was in and a
// clip it played, with their weights. Only the values; the animator's queries on them come with
// the animator's script face.
#include "Platform/ManagedRuntime/MonoObject.h"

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
};
static_assert(sizeof(AnimatorStateInfo) == 36);

struct AnimatorClipInfo
{
    int32_t m_ClipInstanceID = 0;
    float m_Weight = 0.0f;

    float get_weight() const { return m_Weight; }
};

// The boxed form an event holds its clip record in.
struct AnimatorClipInfoObject : MonoObject
{
    AnimatorClipInfo value;
};
} // namespace OrvaneEngine
