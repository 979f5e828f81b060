#pragma once
// NavMeshAgent: registers with the navigation manager while enabled and answers the manager's
// per-frame calls. Steering, the crowd agent and the script surface land with the crowd update;
// until then the agent neither joins the crowd nor moves, and only keeps the connection it is
// traversing.
#include "Runtime/GameCode/Behaviour.h"

#include <cstdint>

class Transform;

class NavMeshAgent : public Behaviour
{
    ORVANE_DECLARE_OBJECT(NavMeshAgent, Behaviour, 195, "NavMeshAgent")
public:
    NavMeshAgent(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    void AddToManager() override;
    void RemoveFromManager() override;

    // The manager's registry index; -1 while unregistered.
    int GetManagerHandle() const { return m_ManagerHandle; }
    void SetManagerHandle(int handle) { m_ManagerHandle = handle; }

    void RemoveFromCrowdSystem() {}
    void OnNavMeshAdded() {}
    uint64_t GetInternalAnimationPolyRef() const { return m_AnimationPolyRef; }
    void SetInternalAnimationPolyRef(uint64_t ref) { m_AnimationPolyRef = ref; }
    // On a job worker: writes the agent's pose into its transform without notification and
    // answers the change mask to send (0: nothing moved) with the transform.
    int UpdateTransformGetMessageMask(float deltaTime, Transform** transform);
    // How often the write-back reached this agent (a test's view of the jobs).
    int GetWriteBackCount() const { return m_WriteBackCount; }

private:
    int m_ManagerHandle = -1;
    uint64_t m_AnimationPolyRef = 0;
    int m_WriteBackCount = 0;
};

void RegisterClass_NavMeshAgent();
