#pragma once
// PlayableController: the clock of one played graph and its bindings (root, player, output
// port). The director manager ticks it and runs its prepare and process jobs; a player owns
// it and destroys it when playback stops.
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/FrameData.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class DirectorPlayer;
class Playable;

class PlayableController
{
public:
    PlayableController();
    ~PlayableController();
    PlayableController(const PlayableController&) = delete;
    PlayableController& operator=(const PlayableController&) = delete;

    void Bind(Playable* root, DirectorPlayer* player, int outputPort, ScriptingObjectPtr playerData);
    // One preparation walk over this controller's clock; the multithreadable flag is kept.
    void PrepareFrame(Playable* root, uint64_t& hash);
    // Safe on a worker: touches this controller only and reads the game time scale.
    void Tick(float step);
    void SetTime(double time) { m_FrameData.m_Time = time; }
    double GetTime() const { return m_FrameData.m_Time; }

    void Play();
    void Stop();
    // Stops and marks it for the manager to free when it processes the removal.
    void Destroy();

    // Only while not playing.
    void SetPrepareStage(DirectorStage stage);
    DirectorStage GetPrepareStage() const { return m_PrepareStage; }
    // Manual leaves the manager at once; leaving Manual does not register again.
    void SetTimeUpdateMode(DirectorUpdateMode mode);
    DirectorUpdateMode GetTimeUpdateMode() const { return m_TimeUpdateMode; }

    void GetBindingInfo(dynamic_array<DirectorPlayer*>& players, dynamic_array<Playable*>& roots,
                        dynamic_array<int>& ports) const;
    const dynamic_array<DirectorPlayer*>& GetPlayers() const { return m_Players; }
    const dynamic_array<Playable*>& GetRoots() const { return m_Roots; }
    const dynamic_array<int>& GetOutputPorts() const { return m_OutputPorts; }
    const dynamic_array<uint64_t>& GetTopologyHashes() const { return m_TopologyHashes; }
    const FrameData& GetFrameData() const { return m_FrameData; }
    FrameData& GetFrameData() { return m_FrameData; }
    bool IsPlaying() const { return m_Playing; }
    bool IsDestroyed() const { return m_Destroyed; }

private:
    DirectorUpdateMode m_TimeUpdateMode = DirectorUpdateMode::DspTime;
    dynamic_array<DirectorPlayer*> m_Players;
    dynamic_array<Playable*> m_Roots;
    dynamic_array<uint64_t> m_TopologyHashes;
    dynamic_array<int> m_OutputPorts;
    FrameData m_FrameData;
    DirectorStage m_PrepareStage = DirectorStage::Update;
    bool m_Playing = false;
    bool m_Destroyed = false;
    uint32_t m_PlayerDataHandle = 0;
};
