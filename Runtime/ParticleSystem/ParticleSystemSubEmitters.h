#pragma once
// Sub-emitters: systems that emit where the particles of another system are born, collide or
// die. The parent records what to emit while it simulates (into its own command buffer when
// it runs in a job, straight into the child's staging buffer when it runs inline); the main
// thread plays the commands back after the jobs.
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Utilities/Rand.h"

#include <cstddef>
#include <vector>

class ParticleSystem;
struct ParticleSystemParticles;

// One sub-emitter for one frame of its parent.
struct ParticleSystemSubEmitterData
{
    ParticleSystemEmissionData emissionData;
    // The child's generator as the frame began: the parent's job draws from this copy, never
    // from the child's own (another parent or the child's job may be using that).
    Rand random;
    // Birth sub-emitters only: the child's start lifetime, its start delay as drawn for it and
    // its cycle length (the largest float when it loops).
    float startLifeTime = 0.0f;
    float startDelay = 0.0f;
    float lengthInSec = 0.0f;
    ParticleSystem* emitter = nullptr;
};

struct SubEmitterEmitCommand
{
    ParticleSystemEmissionState emissionState;
    Vector3f position; // world space
    Vector3f velocity; // world space
    int subEmitterType;
    int subEmitterIndex;
    int particleCount;
    int numContinuous;
    float deltaTime;
    float t;
    // Seconds the parent has stepped since the command was recorded.
    float age;
};
static_assert(sizeof(SubEmitterEmitCommand) == 60, "sub-emitter commands are 60 bytes");

constexpr size_t kMaxSubEmitterCommands = 1024;

// The parent's per-frame tables (birth, collision, death) and its command buffer.
struct ParticleSystemSubEmitterTables
{
    std::vector<ParticleSystemSubEmitterData> data[3];
    dynamic_array<SubEmitterEmitCommand> commands;
    size_t capacity = 0;

    size_t Count() const { return data[0].size() + data[1].size() + data[2].size(); }
};

enum ParticleSystemEmitMode
{
    kParticleSystemEmitPlayback = 0,
    kParticleSystemEmitImmediate = 1,
};

// Main thread, at the frame's start: builds the tables; returns the number of sub-emitters.
int SetupSubEmitters(ParticleSystem& system, ParticleSystemState& st);
// An upper bound of the sub-emitter events of one frame of dt.
size_t CalculateMaximumSubEmitterEmitCount(ParticleSystem& system, ParticleSystemState& st, float dt,
                                           bool fixedTimeStep);
// The parent's particle particleIndex asks sub-emitter index of type for its particles of the
// span (t - dt, t]; emissionState carries the birth accumulator in and out.
void RecordEmit(ParticleSystemEmissionState& emissionState, ParticleSystemSubEmitterData& data,
                const ParticleSystemReadOnlyState& ro, ParticleSystemState& st, const ParticleSystemParticles& ps,
                int type, int index, size_t particleIndex, float t, float dt, float length);
// Main thread, after the jobs: every command whose child still exists emits into its main buffer.
void PlaybackSubEmitterCommandBuffer(ParticleSystem& system, ParticleSystemState& st);
// Emits one command's particles into the child (defined beside the step it runs).
void EmitSubEmitterCommand(ParticleSystem& child, const SubEmitterEmitCommand& command, ParticleSystemEmitMode mode);
// The longest a chain of sub-emitters keeps particles alive after one of this system's
// particles of that lifetime; a link back to a system already on the path, or a chain deeper
// than kMaxSubEmitterDepth, ends that branch.
constexpr int kMaxSubEmitterDepth = 16;
float CalculateSubEmitterMaximumLifeTime(ParticleSystem& system, float lifetime);
