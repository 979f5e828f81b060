/*
 * Turns events of a parent's particles into emissions in its sub-emitter systems. SetupSubEmitters
 * fills one table per event type; RecordEmit works out how many particles an event yields and
 * either emits into the child at once or, for a system updated by jobs, queues a command that
 * PlaybackSubEmitterCommandBuffer later replays. Setup must come before queued recording, and
 * playback before ClearSubEmitterCommandBuffer, which frees tables and queue together. A command
 * names its child by type and index, so setup and playback must list the children in the same
 * order.
 */
#include "Runtime/ParticleSystem/ParticleSystemSubEmitters.h"

#include "Runtime/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
int GetSubEmittersOfType(SubModule& sub, int type, ParticleSystem** out)
{
    switch (type)
    {
    case kParticleSystemSubTypeBirth:
        return sub.GetSubEmitterPtrsBirth(out);
    case kParticleSystemSubTypeCollision:
        return sub.GetSubEmitterPtrsCollision(out);
    default:
        return sub.GetSubEmitterPtrsDeath(out);
    }
}

// A system emitting into itself would grow the buffer it is walking: such a slot is left out,
// as the chain lifetime leaves it out. Setup and playback count the same list.
int LiveSubEmitters(ParticleSystem& system, int type, ParticleSystem** out)
{
    ParticleSystem* found[2] = {};
    const int all = GetSubEmittersOfType(system.GetSubModule(), type, found);
    int count = 0;
    // Packing closes the gaps: if the system itself is found first and B second, B gets index 0,
    // and that is the index its commands carry.
    for (int k = 0; k < all; ++k)
        if (found[k] != &system)
            out[count++] = found[k];
    return count;
}

// Copies the child's emission settings and generator into the table, so recording draws from the
// copy and leaves the child's own generator alone. The flags are set on the live child, not on a
// copy.
void InitSubEmitter(ParticleSystemSubEmitterData& data, ParticleSystem& child)
{
    child.AllocateParticleArraysForSubEmission();
    data.emissionData = child.GetEmissionModule().GetEmissionData();
    data.random = child.GetEmissionModule().GetRandom();
    data.emitter = &child;
    ParticleSystemState& childState = child.GetState();
    childState.stopEmitting = true;
    childState.invalidateProcedural = true;
    childState.isSubEmitter = true;
}

float MaximumStartLifetime(ParticleSystem& system)
{
    const Vector2f range = system.GetInitialModule().GetLifeTimeCurve().FindMinMax();
    return std::max(range.x, range.y);
}

// Depth-first search for the longest summed lifetime below a system. With a lifetime of 5, a child
// of at most 2 and a grandchild of at most 3, the sums are 7 and 10, and 10 is returned. A system
// without children gives 0, not the lifetime passed in.
float MaximumLifeTimeOnPath(ParticleSystem& system, float lifetime, ParticleSystem** path, int depth)
{
    if (depth >= kMaxSubEmitterDepth)
        return 0.0f;
    path[depth] = &system;
    ParticleSystem* children[kParticleSystemSubEmitterSlots] = {};
    system.GetSubModule().GetSubEmitterPtrs(children);
    float result = 0.0f;
    for (ParticleSystem* child : children)
    {
        // Only systems on the current path are skipped, which cuts cycles; a child shared by two
        // branches is still followed in both.
        if (child == nullptr || std::find(path, path + depth + 1, child) != path + depth + 1)
            continue;
        const float m = MaximumStartLifetime(*child) + lifetime;
        result = std::max({result, m, MaximumLifeTimeOnPath(*child, m, path, depth + 1)});
    }
    return result;
}
} // namespace

int SetupSubEmitters(ParticleSystem& system, ParticleSystemState& st)
{
    if (st.subEmitters == nullptr)
        st.subEmitters.reset(new ParticleSystemSubEmitterTables());
    ParticleSystemSubEmitterTables& tables = *st.subEmitters;
    for (int type = kParticleSystemSubTypeBirth; type <= kParticleSystemSubTypeDeath; ++type)
    {
        ParticleSystem* children[2] = {};
        const int count = LiveSubEmitters(system, type, children);
        std::vector<ParticleSystemSubEmitterData>& table = tables.data[type];
        // Replaces the previous contents, so setup can run again on the same tables, and a type
        // that lost its children ends up empty.
        table.assign(size_t(count), ParticleSystemSubEmitterData());
        for (int k = 0; k < count; ++k)
        {
            ParticleSystemSubEmitterData& data = table[size_t(k)];
            ParticleSystem& child = *children[k];
            if (type == kParticleSystemSubTypeBirth)
            {
                const ParticleSystemReadOnlyState& childRo = child.GetReadOnlyState();
                data.startLifeTime = child.GetInitialModule().GetLifeTimeCurve().GetScalar();
                // A fresh generator from the child's seed gives the same delay at every setup as
                // long as the seed and the delay curve stay the same.
                Rand rand(childRo.randomSeed);
                data.startDelay = Evaluate(childRo.startDelay, 0.0f, rand.GetFloat());
                // A looping child has no end of its own, so its length becomes the largest float.
                data.lengthInSec = childRo.looping ? std::numeric_limits<float>::max() : childRo.lengthInSec;
            }
            InitSubEmitter(data, child);
        }
    }
    return int(tables.Count());
}

// Upper bound on the commands one frame can record, counting one per particle per step and
// ignoring deaths. With 10 live particles and two steps emitting 3 each, count goes to 13 and 16,
// sum reaches 29, and the result is 16 + 29 + 5 = 50.
size_t CalculateMaximumSubEmitterEmitCount(ParticleSystem& system, ParticleSystemState& st, float dt,
                                           bool fixedTimeStep)
{
    const ParticleSystemReadOnlyState& ro = system.GetReadOnlyState();
    const float step = ParticleSystem::GetTimeStep(dt, fixedTimeStep) * ro.speed;
    // Written as a negation so that a NaN step also returns 0; the threshold also keeps the loop
    // below from crawling along on tiny steps.
    if (!(step >= 0.0001f))
        return 0;
    // The bound walks the frame's emission on copies: the system's own emission of this frame
    // must not change because it was estimated.
    ParticleSystemEmissionState emissionState = st.emissionState;
    Rand random = system.GetEmissionModule().GetRandom();
    size_t count = system.GetParticles().array_size();
    size_t sum = 0;
    float t = st.t;
    const float total = std::max(0.0f, ro.speed) * dt;
    // At most as many steps as the frame holds, and never an unbounded number.
    for (float done = 0.0f; done + step <= total + 1e-6f && sum < (size_t(1) << 30); done += step)
    {
        const float t0 = t;
        t = ro.looping ? std::fmod(t + step, ro.lengthInSec) : std::min(t + step, ro.lengthInSec);
        size_t amount = 0, numContinuous = 0;
        if (system.GetEmissionModule().GetEnabled())
            EmissionModule::Emit(emissionState, amount, numContinuous, random,
                                 system.GetEmissionModule().GetEmissionData(), st.emitterVelocity, t0, t, step,
                                 ro.lengthInSec);
        count += amount;
        sum += count;
    }
    return count + sum + 5;
}

void RecordEmit(ParticleSystemEmissionState& emissionState, ParticleSystemSubEmitterData& data,
                const ParticleSystemReadOnlyState& ro, ParticleSystemState& st, const ParticleSystemParticles& ps,
                int type, int index, size_t particleIndex, float t, float dt, float length)
{
    Vector3f position, velocity;
    CalculatePositionAndVelocity(position, velocity, !ro.useLocalSpace, st.localToWorld, ps, particleIndex);
    size_t amount = 0, numContinuous = 0;
    EmissionModule::Emit(emissionState, amount, numContinuous, data.random, data.emissionData, velocity,
                         std::max(0.0f, t - dt), t, dt, length);
    // The Emit call has already run on emissionState by now, so a step too short to yield a
    // particle still counts towards a later one.
    if (amount == 0)
        return;
    SubEmitterEmitCommand command;
    command.emissionState = emissionState;
    command.position = position;
    command.velocity = velocity;
    command.subEmitterType = type;
    command.subEmitterIndex = index;
    // Saturates at the largest int, since a bigger count would not survive the cast.
    command.particleCount = int(std::min<size_t>(amount, size_t(std::numeric_limits<int>::max())));
    command.numContinuous = int(std::min(numContinuous, amount));
    command.deltaTime = dt;
    command.t = t;
    // Tick adds each later step to the age while the command waits in the queue.
    command.age = 0.0f;
    // Emitting changes the child system itself, so a job only queues the command. This branch
    // dereferences the tables and therefore needs SetupSubEmitters to have run.
    if (st.updatedByJobs)
    {
        ParticleSystemSubEmitterTables& tables = *st.subEmitters;
        // A full buffer drops the event.
        if (tables.commands.size() < tables.capacity)
            tables.commands.push_back(command);
        return;
    }
    if (data.emitter != nullptr)
        EmitSubEmitterCommand(*data.emitter, command, kParticleSystemEmitImmediate);
}

void PlaybackSubEmitterCommandBuffer(ParticleSystem& system, ParticleSystemState& st)
{
    if (st.subEmitters == nullptr)
        return;
    ParticleSystemSubEmitterTables& tables = *st.subEmitters;
    ParticleSystem* children[3][2] = {};
    int counts[3] = {};
    // With the module off every count is 0, so all queued commands are skipped below but still
    // cleared at the end.
    for (int type = 0; type < 3; ++type)
        counts[type] = system.GetSubModule().GetEnabled() ? LiveSubEmitters(system, type, children[type]) : 0;
    for (const SubEmitterEmitCommand& command : tables.commands)
    {
        const int type = command.subEmitterType;
        // The children are looked up afresh here, so an index recorded against a longer list can
        // now be out of range and is dropped.
        if (type < 0 || type > 2 || command.subEmitterIndex < 0 || command.subEmitterIndex >= counts[type])
            continue;
        if (ParticleSystem* child = children[type][command.subEmitterIndex])
            EmitSubEmitterCommand(*child, command, kParticleSystemEmitPlayback);
    }
    // Emptying the queue keeps a second playback from emitting the same commands again.
    tables.commands.clear_dealloc();
}

// Drops commands not yet played back along with the tables; afterwards Tick and playback find a
// null pointer and skip their sub-emitter work until the next setup.
void ParticleSystemState::ClearSubEmitterCommandBuffer()
{
    subEmitters.reset();
}

float CalculateSubEmitterMaximumLifeTime(ParticleSystem& system, float lifetime)
{
    // One path array serves the whole recursion: each depth overwrites its own entry, and the
    // depth limit keeps the writes inside it.
    ParticleSystem* path[kMaxSubEmitterDepth + 1] = {};
    return MaximumLifeTimeOnPath(system, lifetime, path, 0);
}
