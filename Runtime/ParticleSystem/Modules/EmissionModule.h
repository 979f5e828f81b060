#pragma once
// How many particles a system emits per step: a rate over time or distance plus bursts.
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"

#include <cstddef>
#include <cstdint>

struct ParticleSystemReadOnlyState;
struct ParticleSystemEmissionState;

enum ParticleSystemEmissionType
{
    kEmissionTypeTime = 0,
    kEmissionTypeDistance = 1,
};

constexpr int kMaxNumEmissionBursts = 4;

// The module's settings as the system passes them around.
struct ParticleSystemEmissionData
{
    int type = kEmissionTypeTime;
    MinMaxCurve rate;
    float burstTime[kMaxNumEmissionBursts] = {0, 0, 0, 0};
    uint16_t burstParticleCount[kMaxNumEmissionBursts] = {30, 30, 30, 30};
    uint16_t burstParticleMaxCount[kMaxNumEmissionBursts] = {30, 30, 30, 30};
    uint8_t burstCount = 0;
};

class EmissionModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_NO_PPTR(EmissionModule)
    EmissionModule();

    // The particles to emit in the step ending at cycle time t1 (`amount`, of which the first
    // `numContinuous` are spread over the step); rewrites the state's spacing and accumulator.
    static void Emit(ParticleSystemEmissionState& emissionState, size_t& amount, size_t& numContinuous, Rand& random,
                     const ParticleSystemEmissionData& data, const Vector3f& emitterVelocity, float fromT, float toT,
                     float dt, float length);
    // Particles of the bursts whose time lies in [fromT, toT).
    static int AccumulateBursts(const ParticleSystemEmissionData& data, float fromT, float toT, Rand& random);

    void CheckConsistency();
    void ResetSeed(const ParticleSystemReadOnlyState& roState);
    void AwakeFromLoad(const ParticleSystemReadOnlyState& roState) { ResetSeed(roState); }

    Rand& GetRandom() { return m_Random; }
    ParticleSystemEmissionData& GetEmissionData() { return m_EmissionData; }
    const ParticleSystemEmissionData& GetEmissionData() const { return m_EmissionData; }

private:
    ParticleSystemEmissionData m_EmissionData;
    Rand m_Random;
};

template<class TransferFunction>
void EmissionModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.SetVersion(2);
    ParticleSystemEmissionData& d = m_EmissionData;
    transfer.Transfer(d.type, "m_Type");
    transfer.Transfer(d.rate, "rate");
    static const char* const kCountNames[] = {"cnt0", "cnt1", "cnt2", "cnt3"};
    static const char* const kMaxCountNames[] = {"cntmax0", "cntmax1", "cntmax2", "cntmax3"};
    static const char* const kTimeNames[] = {"time0", "time1", "time2", "time3"};
    for (int i = 0; i < kMaxNumEmissionBursts; ++i)
        transfer.Transfer(d.burstParticleCount[i], kCountNames[i]);
    for (int i = 0; i < kMaxNumEmissionBursts; ++i)
        transfer.Transfer(d.burstParticleMaxCount[i], kMaxCountNames[i]);
    for (int i = 0; i < kMaxNumEmissionBursts; ++i)
        transfer.Transfer(d.burstTime[i], kTimeNames[i]);
    transfer.Transfer(d.burstCount, "m_BurstCount");
    transfer.Align();
    // Old data had one count per burst.
    if (transfer.IsOldVersion(1))
        for (int i = 0; i < kMaxNumEmissionBursts; ++i)
            d.burstParticleMaxCount[i] = d.burstParticleCount[i];
}
