#include "Runtime/Director/Core/DirectorPlayer.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableController.h"
#include "Runtime/Director/Core/RecursivePlayableTraverser.h"

ORVANE_IMPLEMENT_OBJECT(DirectorPlayer, false)

void RegisterClass_DirectorPlayer()
{
    RegisterInitializeClassCallback(DirectorPlayer::kClassID, &DirectorPlayer::RegisterClass,
                                    &DirectorPlayer::InitializeClass, nullptr, &DirectorPlayer::CleanupClass);
}

void DirectorPlayer::InitializeClass()
{
    DirectorManager::InitializeClass();
}

void DirectorPlayer::CleanupClass()
{
    DirectorManager::CleanupClass();
}

DirectorPlayer::DirectorPlayer(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

void DirectorPlayer::MainThreadCleanup()
{
    GetDirectorManager().RemoveFromManager(this);
    Stop();
    Super::MainThreadCleanup();
}

void DirectorPlayer::GetStages(dynamic_array<StageDesc>& stages)
{
    stages.push_back(StageDesc{&DirectorPlayer::ProcessStage, DirectorStage::Update});
}

void DirectorPlayer::PostProcessTopologyChangeMultithreaded(const FrameData&, Playable*, int) {}

void DirectorPlayer::SetTimeUpdateMode(DirectorUpdateMode) {}

DirectorUpdateMode DirectorPlayer::GetTimeUpdateMode() const
{
    return DirectorUpdateMode::DeltaTime;
}

void DirectorPlayer::SetTime(double time)
{
    if (m_Controller != nullptr)
        m_Controller->SetTime(time);
}

double DirectorPlayer::GetTime() const
{
    return m_Controller != nullptr ? m_Controller->GetTime() : 0.0;
}

void DirectorPlayer::Play(Playable* root, ScriptingObjectPtr playerData)
{
    Stop();
    m_Controller = ORVANE_NEW(PlayableController, kMemDirector)();
    m_Controller->SetTimeUpdateMode(GetTimeUpdateMode());
    SetPrepareStage();
    m_Controller->Bind(root, this, -1, playerData);
    m_Controller->Play();
}

void DirectorPlayer::Stop()
{
    if (m_Controller == nullptr)
        return;
    m_Controller->Destroy();
    m_Controller = nullptr;
}

void DirectorPlayer::OnShutdown() {}

void DirectorPlayer::PlayablesDestroyed(const dynamic_array<Playable*>&) {}

void DirectorPlayer::SetPrepareStage()
{
    if (m_Controller != nullptr)
        m_Controller->SetPrepareStage(DirectorStage::Update);
}

void DirectorPlayer::ProcessStage(const dynamic_array<DirectorJob>& jobs)
{
    RecursivePlayableTraverser traverser(&RecursivePlayableTraverser::ProcessVisitor, false);
    for (const DirectorJob& job : jobs)
        if (job.m_Player != nullptr) // an empty job: its player went earlier in the stage
            traverser.Traverse(job.m_Controller->GetFrameData(), job.m_Root, nullptr, job.m_Player, job.m_OutputPort,
                               nullptr, 1.0f);
}
