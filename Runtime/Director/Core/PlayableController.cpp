#include "Runtime/Director/Core/PlayableController.h"

#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/RecursivePlayableTraverser.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/LogAssert.h"

PlayableController::PlayableController()
    : m_Players(kMemDirector), m_Roots(kMemDirector), m_TopologyHashes(kMemDirector), m_OutputPorts(kMemDirector)
{
}

PlayableController::~PlayableController()
{
    if (m_PlayerDataHandle != 0)
        scripting_gchandle_free(m_PlayerDataHandle);
}

void PlayableController::Bind(Playable* root, DirectorPlayer* player, int outputPort, ScriptingObjectPtr playerData)
{
    if (root == nullptr)
    {
        ErrorString("The playable you are trying to bind is null.");
        return;
    }
    if (player == nullptr)
    {
        ErrorString("The player you are trying to bind is null.");
        return;
    }
    // Marks the root's output as feeding a player; a refusal (already connected) is logged
    // and the binding goes on.
    Playable::Connect(root, PlayerMarker(), -1, -1);
    m_Players.push_back(player);
    m_OutputPorts.push_back(outputPort < 0 ? root->GetOutputCount() - 1 : outputPort);
    m_Roots.push_back(root);

    m_FrameData.m_UpdateId = 0;
    if (m_PlayerDataHandle != 0)
        scripting_gchandle_free(m_PlayerDataHandle);
    m_PlayerDataHandle = playerData != nullptr ? scripting_gchandle_new(playerData) : 0;

    RecursivePlayableTraverser traverser(&RecursivePlayableTraverser::PrepareVisitor, true);
    traverser.Traverse(m_FrameData, root, nullptr, player, m_OutputPorts.back(), nullptr, 1.0f);
    m_FrameData.m_Multithreadable = traverser.IsMultithreadable();
    m_TopologyHashes.push_back(traverser.GetTopologyHash());
}

void PlayableController::PrepareFrame(Playable* root, uint64_t& hash)
{
    RecursivePlayableTraverser traverser(&RecursivePlayableTraverser::PrepareVisitor, true);
    traverser.Traverse(m_FrameData, root, nullptr, nullptr, 0, nullptr, 1.0f);
    hash = traverser.GetTopologyHash();
}

void PlayableController::Tick(float step)
{
    m_FrameData.m_Flags = 0;
    const TimeManager* time = GetTimeManagerPtr();
    m_FrameData.m_TimeScale = time != nullptr ? time->GetTimeScale() : 1.0f;
    ++m_FrameData.m_UpdateId;
    m_FrameData.m_LastTime = m_FrameData.m_Time;
    m_FrameData.m_Time = m_FrameData.m_Time + static_cast<double>(step);
}

void PlayableController::Play()
{
    if (m_Playing)
        return;
    m_FrameData.m_PlayerData = m_PlayerDataHandle != 0 ? scripting_gchandle_get_target(m_PlayerDataHandle) : nullptr;
    if (m_TimeUpdateMode != DirectorUpdateMode::Manual)
        GetDirectorManager().ScheduleForAdd(this);
    m_Playing = true;
}

void PlayableController::Stop()
{
    if (!m_Playing)
        return;
    DirectorManager::ScheduleForRemoval(this);
    m_Playing = false;
}

void PlayableController::Destroy()
{
    m_Destroyed = true;
    if (m_PlayerDataHandle != 0)
        scripting_gchandle_free(m_PlayerDataHandle);
    m_PlayerDataHandle = 0;
    m_FrameData.m_PlayerData = nullptr;
    Stop();
}

void PlayableController::SetPrepareStage(DirectorStage stage)
{
    if (!m_Playing)
        m_PrepareStage = stage;
}

void PlayableController::SetTimeUpdateMode(DirectorUpdateMode mode)
{
    if (mode == DirectorUpdateMode::Manual)
        GetDirectorManager().RemoveFromManager(this);
    m_TimeUpdateMode = mode;
}

void PlayableController::GetBindingInfo(dynamic_array<DirectorPlayer*>& players, dynamic_array<Playable*>& roots,
                                        dynamic_array<int>& ports) const
{
    players = m_Players;
    roots = m_Roots;
    ports = m_OutputPorts;
}
