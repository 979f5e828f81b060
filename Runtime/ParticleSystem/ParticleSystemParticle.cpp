#include "Runtime/ParticleSystem/ParticleSystemParticle.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include <simde/x86/sse2.h>

namespace
{
// Grown in steps of 64 particles, so emission bursts do not reallocate one particle at a time.
size_t RoundUpTo64(size_t n)
{
    return (n + 63) & ~size_t(63);
}

template<class T>
void AddStream(dynamic_array<T>& stream, size_t count, const T& fill)
{
    stream.resize_initialized(count, fill);
}

template<class T>
void CopyBlock(dynamic_array<T>& dst, size_t pos, const dynamic_array<T>& src, size_t count)
{
    if (count != 0)
        std::memcpy(dst.data() + pos, src.data(), count * sizeof(T));
}

float Finite(float v, bool& replaced)
{
    if (std::isfinite(v))
        return v;
    replaced = true;
    return 0.0f;
}

Vector3f Finite(const Vector3f& v, bool& replaced)
{
    return Vector3f(Finite(v.x, replaced), Finite(v.y, replaced), Finite(v.z, replaced));
}

// A script may hand in any bits: non-finite values would spread into ages, bounds and
// geometry, so they become 0.
ParticleSystemParticle SanitizedRecord(const ParticleSystemParticle& in, bool& replaced)
{
    ParticleSystemParticle out = in;
    out.position = Finite(in.position, replaced);
    out.velocity = Finite(in.velocity, replaced);
    out.animatedVelocity = Finite(in.animatedVelocity, replaced);
    out.initialVelocity = Finite(in.initialVelocity, replaced);
    out.axisOfRotation = Finite(in.axisOfRotation, replaced);
    out.rotation = Finite(in.rotation, replaced);
    out.angularVelocity = Finite(in.angularVelocity, replaced);
    out.size = Finite(in.size, replaced);
    out.lifetime = Finite(in.lifetime, replaced);
    out.startLifetime = Finite(in.startLifetime, replaced);
    out.emitAccumulator[0] = Finite(in.emitAccumulator[0], replaced);
    out.emitAccumulator[1] = Finite(in.emitAccumulator[1], replaced);
    return out;
}

// The usual record is finite throughout: one branch-free pass over its float words (every word
// but the colour and the seed) tells so, and then the record is taken as it stands.
bool ScriptRecordAllFinite(const ParticleSystemParticle& in)
{
    static_assert(offsetof(ParticleSystemParticle, color) == 22 * sizeof(float) &&
                      offsetof(ParticleSystemParticle, lifetime) == 24 * sizeof(float) &&
                      sizeof(ParticleSystemParticle) == 28 * sizeof(float),
                  "the float words of a record are 0-21 and 24-27");
    uint32_t words[28];
    std::memcpy(words, &in, sizeof(words));
    uint32_t special = 0;
    for (int i = 0; i < 28; ++i)
        if (i != 22 && i != 23)
            special |= static_cast<uint32_t>((words[i] & 0x7f800000u) == 0x7f800000u);
    return special == 0;
}

// The record to store: the caller's own when it is finite, otherwise its sanitised copy in
// `scratch`.
const ParticleSystemParticle& StoredScriptRecord(const ParticleSystemParticle& in, ParticleSystemParticle& scratch,
                                                 bool& replaced)
{
    if (ScriptRecordAllFinite(in))
        return in;
    scratch = SanitizedRecord(in, replaced);
    return scratch;
}

// A zero start lifetime has no age (0/0): it is stored as just born, and its infinite inverse
// ends it on the next step. A quotient that overflows is also stored as just born, so that no
// infinite age meets an infinite step and becomes NaN.
float AgePercent(float lifetime, float startLifetime)
{
    if (startLifetime == 0.0f)
        return 0.0f;
    const float age = 100.0f * (startLifetime - lifetime) / startLifetime;
    return std::isfinite(age) ? age : 0.0f;
}

// Negative zero too ends on the next step, instead of ageing towards minus infinity.
float InvStartLifetime(float startLifetime)
{
    return startLifetime == 0.0f ? std::numeric_limits<float>::infinity() : 1.0f / startLifetime;
}

// AgePercent and InvStartLifetime of n records, four in the lanes of one vector: the same
// operations on each value, so the same bits as one at a time.
void AgesAndInverses(const float* lifetimes, const float* starts, size_t n, float* ages, float* inverses)
{
    const simde__m128 hundred = simde_mm_set1_ps(100.0f);
    const simde__m128 one = simde_mm_set1_ps(1.0f);
    const simde__m128 zero = simde_mm_setzero_ps();
    const simde__m128 infinity = simde_mm_set1_ps(std::numeric_limits<float>::infinity());
    const simde__m128i exponent = simde_mm_set1_epi32(0x7f800000);
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const simde__m128 start = simde_mm_loadu_ps(starts + i);
        const simde__m128 lifetime = simde_mm_loadu_ps(lifetimes + i);
        const simde__m128 noStart = simde_mm_cmpeq_ps(start, zero);
        const simde__m128 age = simde_mm_div_ps(simde_mm_mul_ps(hundred, simde_mm_sub_ps(start, lifetime)), start);
        const simde__m128i ageBits = simde_mm_castps_si128(age);
        const simde__m128 special =
            simde_mm_castsi128_ps(simde_mm_cmpeq_epi32(simde_mm_and_si128(ageBits, exponent), exponent));
        simde_mm_storeu_ps(ages + i, simde_mm_andnot_ps(simde_mm_or_ps(noStart, special), age));
        const simde__m128 inverse = simde_mm_div_ps(one, start);
        simde_mm_storeu_ps(inverses + i,
                           simde_mm_or_ps(simde_mm_and_ps(noStart, infinity), simde_mm_andnot_ps(noStart, inverse)));
    }
    for (; i < n; ++i)
    {
        ages[i] = AgePercent(lifetimes[i], starts[i]);
        inverses[i] = InvStartLifetime(starts[i]);
    }
}

void WarnReplaced(bool replaced)
{
    if (replaced)
        WarningString("Particles set from script had non-finite values; they were set to 0");
}
} // namespace

bool SortCollisionEventsByGameObject(const ParticleCollisionEvent& a, const ParticleCollisionEvent& b)
{
    return a.receiverInstanceID < b.receiverInstanceID;
}

// ---- CollisionEvents ---------------------------------------------------------------

CollisionEvents::CollisionEvents()
    : m_Events{dynamic_array<ParticleCollisionEvent>(kMemParticles),
               dynamic_array<ParticleCollisionEvent>(kMemParticles)},
      m_CurrentIndex(0)
{
}

void CollisionEvents::Clear()
{
    m_Events[0].clear();
    m_Events[1].clear();
}

void CollisionEvents::SwapCollisionEventArrays()
{
    m_CurrentIndex ^= 1;
    m_Events[m_CurrentIndex].clear();
}

void CollisionEvents::SortCollisionEventThreadArray()
{
    dynamic_array<ParticleCollisionEvent>& events = m_Events[m_CurrentIndex];
    std::sort(events.begin(), events.end(), &SortCollisionEventsByGameObject);
}

namespace
{
// The game object of a component still alive, or null: a receiving script may have destroyed
// either (the system's object, or the one it hit) since it was last looked up.
Orvane::GameObject* LiveGameObjectOf(int componentInstanceID)
{
    auto* component = dynamic_object_cast<Orvane::Component>(Object::IDToPointer(componentInstanceID));
    return component != nullptr ? component->GetGameObjectPtr() : nullptr;
}
} // namespace

void CollisionEvents::SendCollisionEvents(Orvane::Component& particleSystem) const
{
    if (ReadArray().empty() || particleSystem.GetGameObjectPtr() == nullptr)
        return;
    // The receivers are scripts: one may destroy the system (and these arrays with it), or step
    // or restart it (which swaps and empties them). The run is delivered from a copy, and both
    // ends are looked up again by their IDs before each message.
    const int systemID = particleSystem.GetInstanceID();
    const std::vector<ParticleCollisionEvent> events(ReadArray().begin(), ReadArray().end());
    int lastDelivered = 0;
    bool delivered = false;
    for (const ParticleCollisionEvent& event : events)
    {
        if (delivered && event.receiverInstanceID == lastDelivered)
            continue;
        Orvane::GameObject* systemObject = LiveGameObjectOf(systemID);
        if (systemObject == nullptr)
            return;
        Orvane::GameObject* receiverObject = LiveGameObjectOf(event.receiverInstanceID);
        if (receiverObject == nullptr)
            continue; // not remembered: a later event with this ID is tried again
        MessageData toSystem;
        toSystem.SetObject(receiverObject, Orvane::GameObject::kClassID);
        systemObject->SendMessageAny(kParticleCollisionEvent, toSystem);
        lastDelivered = event.receiverInstanceID;
        delivered = true;
        systemObject = LiveGameObjectOf(systemID);
        if (systemObject == nullptr)
            return;
        receiverObject = LiveGameObjectOf(event.receiverInstanceID);
        if (receiverObject == nullptr)
            continue;
        MessageData toReceiver;
        toReceiver.SetObject(systemObject, Orvane::GameObject::kClassID);
        receiverObject->SendMessageAny(kParticleCollisionEvent, toReceiver);
    }
}

int CollisionEvents::GetCollisionEvents(int gameObjectInstanceID, MonoParticleCollisionEvent* out, int count) const
{
    const dynamic_array<ParticleCollisionEvent>& events = ReadArray();
    size_t first = 0;
    for (; first < events.size(); ++first)
    {
        auto* receiver = dynamic_object_cast<Orvane::Component>(Object::IDToPointer(events[first].receiverInstanceID));
        if (receiver != nullptr && receiver->GetGameObjectPtr() != nullptr &&
            receiver->GetGameObject().GetInstanceID() == gameObjectInstanceID)
            break;
    }
    int copied = 0;
    for (size_t i = first; i < events.size() && copied < count; ++i, ++copied)
    {
        const ParticleCollisionEvent& e = events[i];
        out[copied] = MonoParticleCollisionEvent{e.intersection, e.normal, e.velocity, e.colliderInstanceID};
    }
    return copied;
}

// ---- ParticleSystemParticles: streams ----------------------------------------------

ParticleSystemParticles::ParticleSystemParticles()
    : position(kMemParticles), velocity(kMemParticles), animatedVelocity(kMemParticles), initialVelocity(kMemParticles),
      axisOfRotation(kMemParticles), rotation{dynamic_array<float>(kMemParticles), dynamic_array<float>(kMemParticles),
                                              dynamic_array<float>(kMemParticles)},
      rotationalSpeed{dynamic_array<float>(kMemParticles), dynamic_array<float>(kMemParticles),
                      dynamic_array<float>(kMemParticles)},
      size(kMemParticles), color(kMemParticles), randomSeed(kMemParticles), agePercent(kMemParticles),
      invStartLifetime(kMemParticles), emitAccumulator{dynamic_array<float>(kMemParticles),
                                                       dynamic_array<float>(kMemParticles)},
      usesAxisOfRotation(false), usesRotationalSpeed(false), uses3DRotation(false), usesInitialVelocity(false),
      usesCollisionEvents(false), numEmitAccumulators(0), m_OwnerCount(1)
{
}

template<class Function>
void ParticleSystemParticles::ForEachPresentStream(Function&& function)
{
    function(position);
    function(velocity);
    function(animatedVelocity);
    if (usesInitialVelocity)
        function(initialVelocity);
    if (usesAxisOfRotation)
        function(axisOfRotation);
    if (uses3DRotation)
    {
        function(rotation[0]);
        function(rotation[1]);
    }
    function(rotation[2]);
    if (usesRotationalSpeed && uses3DRotation)
    {
        function(rotationalSpeed[0]);
        function(rotationalSpeed[1]);
    }
    if (usesRotationalSpeed)
        function(rotationalSpeed[2]);
    function(size);
    function(color);
    function(randomSeed);
    function(agePercent);
    function(invStartLifetime);
    for (int i = 0; i < numEmitAccumulators; ++i)
        function(emitAccumulator[i]);
}

void ParticleSystemParticles::array_reserve(size_t n)
{
    ForEachPresentStream([n](auto& stream) { stream.reserve(n); });
}

void ParticleSystemParticles::array_resize(size_t n)
{
    ForEachPresentStream([n](auto& stream) { stream.resize_uninitialized(n); });
}

void ParticleSystemParticles::element_assign(size_t dst, size_t src)
{
    ForEachPresentStream([dst, src](auto& stream) { stream[dst] = stream[src]; });
}

void ParticleSystemParticles::element_swap(size_t a, size_t b)
{
    ForEachPresentStream([a, b](auto& stream) { std::swap(stream[a], stream[b]); });
}

void ParticleSystemParticles::element_swap_each(const uint32_t* pairs, size_t count)
{
    // Stream by stream, so each pass works in one array rather than in all of them at every swap.
    ForEachPresentStream(
        [pairs, count](auto& stream)
        {
            auto* data = stream.data();
            for (size_t k = 0; k < count; ++k)
                std::swap(data[pairs[2 * k]], data[pairs[2 * k + 1]]);
        });
}

void ParticleSystemParticles::array_merge_preallocated(const ParticleSystemParticles& src, size_t pos,
                                                       bool copyAxisOfRotation, bool copyEmitAccumulators)
{
    const size_t n = src.array_size();
    CopyBlock(position, pos, src.position, n);
    CopyBlock(velocity, pos, src.velocity, n);
    CopyBlock(animatedVelocity, pos, src.animatedVelocity, n);
    if (uses3DRotation)
    {
        CopyBlock(rotation[0], pos, src.rotation[0], n);
        CopyBlock(rotation[1], pos, src.rotation[1], n);
    }
    CopyBlock(rotation[2], pos, src.rotation[2], n);
    if (usesRotationalSpeed)
    {
        if (uses3DRotation)
        {
            CopyBlock(rotationalSpeed[0], pos, src.rotationalSpeed[0], n);
            CopyBlock(rotationalSpeed[1], pos, src.rotationalSpeed[1], n);
        }
        CopyBlock(rotationalSpeed[2], pos, src.rotationalSpeed[2], n);
    }
    CopyBlock(size, pos, src.size, n);
    CopyBlock(color, pos, src.color, n);
    CopyBlock(randomSeed, pos, src.randomSeed, n);
    CopyBlock(agePercent, pos, src.agePercent, n);
    CopyBlock(invStartLifetime, pos, src.invStartLifetime, n);
    if (usesInitialVelocity)
        CopyBlock(initialVelocity, pos, src.initialVelocity, n);
    if (copyAxisOfRotation)
        CopyBlock(axisOfRotation, pos, src.axisOfRotation, n);
    if (copyEmitAccumulators)
        for (int i = 0; i < numEmitAccumulators; ++i)
            CopyBlock(emitAccumulator[i], pos, src.emitAccumulator[i], n);
}

// ---- optional streams --------------------------------------------------------------

void ParticleSystemParticles::SetUsesAxisOfRotation()
{
    usesAxisOfRotation = true;
    AddStream(axisOfRotation, array_size(), Vector3f(0.0f, 1.0f, 0.0f));
}

void ParticleSystemParticles::SetUsesRotationalSpeed()
{
    usesRotationalSpeed = true;
    AddStream(rotationalSpeed[2], array_size(), 0.0f);
    if (uses3DRotation)
    {
        AddStream(rotationalSpeed[0], array_size(), 0.0f);
        AddStream(rotationalSpeed[1], array_size(), 0.0f);
    }
}

void ParticleSystemParticles::SetUses3DRotation()
{
    uses3DRotation = true;
    AddStream(rotation[0], array_size(), 0.0f);
    AddStream(rotation[1], array_size(), 0.0f);
    if (usesRotationalSpeed)
    {
        AddStream(rotationalSpeed[0], array_size(), 0.0f);
        AddStream(rotationalSpeed[1], array_size(), 0.0f);
    }
}

void ParticleSystemParticles::SetUsesInitialVelocity()
{
    usesInitialVelocity = true;
    AddStream(initialVelocity, array_size(), Vector3f(0.0f, 0.0f, 0.0f));
}

void ParticleSystemParticles::SetUsesEmitAccumulator(int count)
{
    count = std::min(count, 2);
    for (int i = numEmitAccumulators; i < count; ++i)
        AddStream(emitAccumulator[i], array_size(), 0.0f);
    numEmitAccumulators = std::max(numEmitAccumulators, count);
}

void ParticleSystemParticles::SetUsesCollisionEvents(bool uses)
{
    usesCollisionEvents = uses;
    if (!uses)
        collisionEvents.Clear();
}

bool ParticleSystemParticles::CheckConsistency() const
{
    const size_t n = array_size();
    auto sized = [n](const auto& stream, bool present) { return stream.size() == (present ? n : 0); };
    bool ok = sized(velocity, true) && sized(animatedVelocity, true) && sized(initialVelocity, usesInitialVelocity) &&
              sized(axisOfRotation, usesAxisOfRotation) && sized(rotation[0], uses3DRotation) &&
              sized(rotation[1], uses3DRotation) && sized(rotation[2], true) &&
              sized(rotationalSpeed[0], usesRotationalSpeed && uses3DRotation) &&
              sized(rotationalSpeed[1], usesRotationalSpeed && uses3DRotation) &&
              sized(rotationalSpeed[2], usesRotationalSpeed) && sized(size, true) && sized(color, true) &&
              sized(randomSeed, true) && sized(agePercent, true) && sized(invStartLifetime, true);
    for (int i = 0; i < 2; ++i)
        ok = ok && sized(emitAccumulator[i], i < numEmitAccumulators);
    return ok;
}

// ---- script records ----------------------------------------------------------------

void ParticleSystemParticles::AddParticles(const ParticleSystemParticle* records, size_t count,
                                           const Vector3f& initialVelocityValue)
{
    const size_t old = array_size();
    array_reserve(RoundUpTo64(old + count));
    array_resize(old + count);
    bool replaced = false;
    ParticleSystemParticle scratch;
    for (size_t i = 0; i < count; ++i)
    {
        const ParticleSystemParticle& r = StoredScriptRecord(records[i], scratch, replaced);
        const size_t p = old + i;
        position[p] = r.position;
        velocity[p] = r.velocity;
        animatedVelocity[p] = Vector3f(0.0f, 0.0f, 0.0f);
        agePercent[p] = AgePercent(r.lifetime, r.startLifetime);
        invStartLifetime[p] = InvStartLifetime(r.startLifetime);
        size[p] = r.size;
        rotation[2][p] = r.rotation.z;
        if (uses3DRotation)
        {
            rotation[0][p] = r.rotation.x;
            rotation[1][p] = r.rotation.y;
        }
        if (usesRotationalSpeed)
        {
            rotationalSpeed[2][p] = r.angularVelocity.z;
            if (uses3DRotation)
            {
                rotationalSpeed[0][p] = r.angularVelocity.x;
                rotationalSpeed[1][p] = r.angularVelocity.y;
            }
        }
        if (usesInitialVelocity)
            initialVelocity[p] = initialVelocityValue;
        color[p] = r.color;
        randomSeed[p] = r.randomSeed;
        if (usesAxisOfRotation)
            axisOfRotation[p] = r.axisOfRotation;
        for (int a = 0; a < numEmitAccumulators; ++a)
            emitAccumulator[a][p] = 0.0f;
    }
    WarnReplaced(replaced);
}

void ParticleSystemParticles::CopyFromArrayAOS(const ParticleSystemParticle* records, size_t count, LifetimeRule rule)
{
    // The streams' addresses and which of them are present, held as values: a store into a
    // stream may alias this object, so reading them through it would load them all again for
    // every record. The caller switches on the axis and both accumulators to keep them; a
    // buffer without them is not written past its streams.
    Vector3f* const positions = position.data();
    Vector3f* const velocities = velocity.data();
    Vector3f* const animated = animatedVelocity.data();
    Vector3f* const axes = usesAxisOfRotation ? axisOfRotation.data() : nullptr;
    float* const rotationZ = rotation[2].data();
    float* const rotationX = uses3DRotation ? rotation[0].data() : nullptr;
    float* const rotationY = uses3DRotation ? rotation[1].data() : nullptr;
    float* const speedZ = usesRotationalSpeed ? rotationalSpeed[2].data() : nullptr;
    float* const speedX = usesRotationalSpeed && uses3DRotation ? rotationalSpeed[0].data() : nullptr;
    float* const speedY = usesRotationalSpeed && uses3DRotation ? rotationalSpeed[1].data() : nullptr;
    Vector3f* const initial = usesInitialVelocity ? initialVelocity.data() : nullptr;
    float* const sizes = size.data();
    ColorRGBA32* const colors = color.data();
    uint32_t* const seeds = randomSeed.data();
    float* const ages = agePercent.data();
    float* const inverses = invStartLifetime.data();
    const int accumulators = std::clamp(numEmitAccumulators, 0, 2);
    float* const accumulator[2] = {accumulators > 0 ? emitAccumulator[0].data() : nullptr,
                                   accumulators > 1 ? emitAccumulator[1].data() : nullptr};
    bool replaced = false;
    // Records go over in blocks small enough to stay in the first cache level, each stream
    // filled from the block in a pass of its own (few values live, no spills), and the two
    // divisions of every record four at a time. A block with a record that is not finite
    // throughout is cleaned into a copy first; the values stored are those of one record at a
    // time.
    constexpr size_t kBlock = 16;
    ParticleSystemParticle cleaned[kBlock];
    float lifetimes[kBlock], starts[kBlock];
    for (size_t base = 0; base < count; base += kBlock)
    {
        const size_t n = std::min(kBlock, count - base);
        const ParticleSystemParticle* block = records + base;
        uint32_t usual = 1;
        for (size_t i = 0; i < n; ++i)
            usual &= static_cast<uint32_t>(ScriptRecordAllFinite(block[i]));
        if (usual == 0)
        {
            for (size_t i = 0; i < n; ++i)
                cleaned[i] = SanitizedRecord(block[i], replaced);
            block = cleaned;
        }
        // One stream from the block in a pass of its own; a stream the system does not keep is
        // passed over.
        const auto fill = [&](auto* out, auto field)
        {
            if (out != nullptr)
                for (size_t i = 0; i < n; ++i)
                    out[base + i] = field(block[i]);
        };
        using Record = ParticleSystemParticle;
        fill(positions, [](const Record& r) { return r.position; });
        fill(velocities, [](const Record& r) { return r.velocity; });
        fill(animated, [](const Record& r) { return r.animatedVelocity; });
        fill(axes, [](const Record& r) { return r.axisOfRotation; });
        fill(rotationZ, [](const Record& r) { return r.rotation.z; });
        fill(rotationX, [](const Record& r) { return r.rotation.x; });
        fill(rotationY, [](const Record& r) { return r.rotation.y; });
        fill(speedZ, [](const Record& r) { return r.angularVelocity.z; });
        fill(speedX, [](const Record& r) { return r.angularVelocity.x; });
        fill(speedY, [](const Record& r) { return r.angularVelocity.y; });
        fill(initial, [](const Record& r) { return r.initialVelocity; });
        fill(sizes, [](const Record& r) { return r.size; });
        fill(colors, [](const Record& r) { return r.color; });
        fill(seeds, [](const Record& r) { return r.randomSeed; });
        for (int a = 0; a < accumulators; ++a)
            for (size_t i = 0; i < n; ++i)
                accumulator[a][base + i] = block[i].emitAccumulator[a];
        for (size_t i = 0; i < n; ++i)
        {
            lifetimes[i] =
                rule == kClampLifetimeToStart ? std::min(block[i].lifetime, block[i].startLifetime) : block[i].lifetime;
            starts[i] = block[i].startLifetime;
        }
        AgesAndInverses(lifetimes, starts, n, ages + base, inverses + base);
    }
    WarnReplaced(replaced);
}

void ParticleSystemParticles::CopyToArrayAOS(ParticleSystemParticle* records, size_t count) const
{
    for (size_t p = 0; p < count; ++p)
    {
        ParticleSystemParticle& r = records[p];
        r.position = position[p];
        r.velocity = velocity[p];
        r.animatedVelocity = animatedVelocity[p];
        r.initialVelocity = usesInitialVelocity ? initialVelocity[p] : Vector3f(0.0f, 0.0f, 0.0f);
        r.axisOfRotation = usesAxisOfRotation ? axisOfRotation[p] : Vector3f(0.0f, 1.0f, 0.0f);
        r.rotation = uses3DRotation ? Vector3f(rotation[0][p], rotation[1][p], rotation[2][p])
                                    : Vector3f(0.0f, 0.0f, rotation[2][p]);
        if (usesRotationalSpeed)
            r.angularVelocity = uses3DRotation
                                    ? Vector3f(rotationalSpeed[0][p], rotationalSpeed[1][p], rotationalSpeed[2][p])
                                    : Vector3f(0.0f, 0.0f, rotationalSpeed[2][p]);
        r.size = size[p];
        r.color = color[p];
        r.randomSeed = randomSeed[p];
        r.lifetime = (1.0f - 0.01f * agePercent[p]) / invStartLifetime[p];
        r.startLifetime = 1.0f / invStartLifetime[p];
        for (int a = 0; a < 2; ++a)
            r.emitAccumulator[a] = a < numEmitAccumulators ? emitAccumulator[a][p] : 0.0f;
    }
}
