#pragma once
// Playable: one node of a playable graph. Inputs (weighted ports) feed the node's single
// output; a director player drives the root and walks the inputs every frame. A node made
// for a script object calls that object's overridden "PrepareFrame", "ProcessFrame",
// "OnSetTime" and "OnSetPlayState". Connection lists come from the director manager's pool;
// nodes with a script object are registered with the manager and destroyed by it, at a stage
// boundary, after ScheduleForDestruction.
#include "Runtime/Director/Core/FrameData.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class DirectorPlayer;
class Playable;

enum class PlayState : int32_t
{
    Paused = 0,
    Playing = 1,
};

struct PortConnection
{
    float m_Weight = 0.0f;
    Playable* m_Node = nullptr;
};

// One node's ports, owned by the pool. The link is the pool's free-stack node; its data word
// 0 names the list.
struct ConnectionList
{
    ConnectionList();

    AtomicNode m_Link;
    dynamic_array<PortConnection> m_Inputs;
    dynamic_array<PortConnection> m_Outputs;
    int m_Bucket = 0;
};

// The value an output holds while it feeds a director player: never a real node, and every
// operation that follows a port treats it as empty.
inline Playable* PlayerMarker()
{
    return reinterpret_cast<Playable*>(static_cast<uintptr_t>(1));
}
inline bool IsRealNode(const Playable* node)
{
    return node != nullptr && node != PlayerMarker();
}

class Playable
{
public:
    // When a node made for a script object looks up the class's callbacks. A script object
    // that makes its own node from its base constructor is not of its final class yet, so
    // its node looks them up at the first callback instead.
    enum class MethodLookup
    {
        kNow,
        kAtFirstCallback,
    };

    Playable();
    explicit Playable(ScriptingObjectPtr instance, MethodLookup lookup = MethodLookup::kNow);
    explicit Playable(ScriptingClassPtr klass);
    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;
    virtual ~Playable();

    virtual bool IsMultithreadable() const;
    virtual void PrepareFrame(const FrameData& frameData, Playable* output);
    virtual void SetTime(double time);
    virtual double GetTime() const;
    virtual void SetPlayState(PlayState state);
    virtual PlayState GetPlayState() const;
    virtual void SetData(uint64_t key, void* data);
    virtual void Process(int outputPort, const FrameData& frameData, DirectorPlayer* player, void* data);
    virtual void DeallocateResources();
    virtual bool SetInputConnection(Playable* node, int index);
    virtual bool SetOutputConnection(Playable* node, int index);

    // Both sides, target first; stops at the first refused side and undoes nothing.
    static bool Connect(Playable* source, Playable* target, int sourceOutputPort, int targetInputPort);
    static void Disconnect(Playable* node, int inputIndex);
    static ScriptingObjectPtr GetScriptInstance(const Playable* node);

    void ClearInputs();
    void SetInputWeight(int index, float weight);
    float GetInputWeight(int index) const;
    void ScheduleForDestruction();

    int GetInputCount() const { return static_cast<int>(m_Connections->m_Inputs.size()); }
    int GetOutputCount() const { return static_cast<int>(m_Connections->m_Outputs.size()); }
    // The node at a port; null for an empty port or one out of range (the marker as stored).
    Playable* GetInput(int index) const;
    Playable* GetOutput(int index) const;
    const ConnectionList& GetConnections() const { return *m_Connections; }

    ScriptingObjectPtr GetScriptInstance() const { return m_ScriptInstance; }
    int16_t GetScriptMethodsIndex() const { return m_ScriptMethodsIndex; }
    uint32_t GetGCHandle() const { return m_GCHandle; }
    // Unique among all nodes for the life of the process (the 64-bit address is not cut).
    uint32_t GetUniqueId() const { return m_UniqueId; }

private:
    friend class DirectorManager;
    void TakeScriptInstance(ScriptingObjectPtr instance);
    // Looks up the callbacks when that was left for later (index 0); main thread only.
    void ResolveScriptMethods();

    ScriptingObjectPtr m_ScriptInstance = nullptr;
    ConnectionList* m_Connections = nullptr;
    PlayState m_PlayState = PlayState::Playing;
    int16_t m_ScriptMethodsIndex = -1;
    uint32_t m_GCHandle = 0;
    uint32_t m_UniqueId = 0;
    bool m_ScheduledForDestruction = false; // so a node is never handed to the manager twice
};
