#pragma once
// Test fixture of the director: the player's frame fixture (time on a manual clock, the
// recording device) with the scripting runtime up, a fresh director manager filling its
// player-loop slots, a delayed-call manager in its slot (so each frame runs its delayed calls,
// a script's Destroy among them, where the player's frame does), a player class that records its
// stage calls, and script playable classes: one overriding the four callbacks, one overriding
// none, and a generic class below the first.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "Runtime/Director/Core/DirectorPlayer.h"
#include "Runtime/Director/Core/FrameData.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Misc/Tests/PlayerTestFixture.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class DelayedCallManager;

namespace DirectorTesting
{
struct StageCall
{
    DirectorStage stage;
    size_t jobs;
    uint32_t updateId; // of the first job's controller
    double time;
};
std::vector<StageCall>& StageCalls();
// Run by the recording players' stage callbacks after recording (a case acting from inside a stage).
std::function<void(DirectorStage)>& OnStage();

// Class 315: asks for the stages listed, with its own update mode and prepare stage.
class RecordingDirectorPlayer : public DirectorPlayer
{
    ORVANE_DECLARE_OBJECT(RecordingDirectorPlayer, DirectorPlayer, 315, "RecordingDirectorPlayer")
public:
    RecordingDirectorPlayer(MemLabelIdentifier label, ObjectCreationMode mode) : DirectorPlayer(label, mode) {}

    void GetStages(dynamic_array<StageDesc>& stages) override;
    DirectorUpdateMode GetTimeUpdateMode() const override { return m_Mode; }
    void SetPrepareStage() override;
    void PostProcessTopologyChangeMultithreaded(const FrameData&, Playable*, int) override { ++m_TopologyChanges; }

    std::vector<DirectorStage> m_Stages = {DirectorStage::Update};
    DirectorUpdateMode m_Mode = DirectorUpdateMode::DeltaTime;
    DirectorStage m_PrepareStage = DirectorStage::Update;
    std::atomic<int> m_TopologyChanges{0};
};

// A script playable that records its callbacks; m_Ptr is the registered native-pointer field.
struct ProbePlayable : MonoObject
{
    void PrepareFrame(ScriptingFrameData data);
    void ProcessFrame(ScriptingFrameData data, MonoObject* playerData);
    void OnSetTime(float time);

    intptr_t m_Ptr = 0;
    std::vector<std::string> calls;
    ScriptingFrameData lastFrame;
    MonoObject* lastPlayerData = nullptr;
};
// Overrides PrepareFrame only.
struct PrepareOnlyPlayable : ProbePlayable
{
};
// Overrides nothing.
struct QuietPlayable : MonoObject
{
    intptr_t m_Ptr = 0;
};

// Test classes of a module's fixture built on this one, registered beside the director's by
// the next set-up; null for none again.
void SetExtraDirectorTestClasses(void (*registration)());

class DirectorTest : public PlayerTesting::PlayerFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // One frame of the player loop, `seconds` after the last.
    void Frame(double seconds);
    // Frames after a reset hold time for two frames; these bring the clock to its pace.
    void WarmUp();
    RecordingDirectorPlayer& MakePlayer();
    // A script node of the class (attached to its native node as the script side does).
    Playable* MakeScriptNode(MonoClass* klass);

    DelayedCallManager* m_Delayed = nullptr;
    MonoClass* m_PlayableBase = nullptr;
    MonoClass* m_ProbeClass = nullptr;
    MonoClass* m_QuietClass = nullptr;
    MonoClass* m_GenericProbeClass = nullptr;
    MonoClass* m_PrepareOnlyClass = nullptr;
};
} // namespace DirectorTesting
