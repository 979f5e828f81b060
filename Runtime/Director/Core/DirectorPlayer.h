#pragma once
// DirectorPlayer: the component that plays one playable graph. Play creates a controller
// that binds the root to this player and registers with the director manager, which then
// advances its clock and prepares and processes the graph every frame. Enabling or disabling
// the component does not start or stop playback.
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/GameCode/Behaviour.h"

class Playable;
class PlayableController;
struct FrameData;

class DirectorPlayer : public Behaviour
{
    ORVANE_DECLARE_OBJECT(DirectorPlayer, Behaviour, 320, "DirectorPlayer")
public:
    DirectorPlayer(MemLabelIdentifier label, ObjectCreationMode mode);

    void AddToManager() override {}
    void RemoveFromManager() override {}
    void MainThreadCleanup() override;

    virtual void GetStages(dynamic_array<StageDesc>& stages);
    virtual void PostProcessTopologyChangeMultithreaded(const FrameData& frameData, Playable* root, int outputPort);
    virtual void SetTimeUpdateMode(DirectorUpdateMode mode);
    virtual DirectorUpdateMode GetTimeUpdateMode() const;
    virtual void SetTime(double time);
    virtual double GetTime() const;
    virtual void Play(Playable* root, ScriptingObjectPtr playerData);
    virtual void Stop();
    virtual void OnShutdown();
    virtual void SetPrepareStage();
    // Script-made nodes the director is about to destroy (sorted by address), while they still
    // exist: a player that keeps nodes of its graph beyond its jobs lets go of them here.
    virtual void PlayablesDestroyed(const dynamic_array<Playable*>& doomed);

    // The stage callback GetStages hands out: a processing walk per job.
    static void ProcessStage(const dynamic_array<DirectorJob>& jobs);

    static void InitializeClass();
    static void CleanupClass();

    PlayableController* GetController() const { return m_Controller; }

protected:
    PlayableController* m_Controller = nullptr;
};

void RegisterClass_DirectorPlayer();
