#include "Runtime/Director/Core/Playable.h"

#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/RecursivePlayableTraverser.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

ConnectionList::ConnectionList() : m_Inputs(kMemDirector), m_Outputs(kMemDirector)
{
    m_Link.SetData(0, this);
}

namespace
{
DirectorManager::ConnectionPool& Pool()
{
    return DirectorManager::GetConnectionPool();
}

// How deep SetTime, SetPlayState and SetData have recursed on this thread: a graph connected
// into a cycle would otherwise recurse without end.
thread_local int t_InputRecursionDepth = 0;

class InputRecursion
{
public:
    InputRecursion() { ++t_InputRecursionDepth; }
    ~InputRecursion() { --t_InputRecursionDepth; }
    InputRecursion(const InputRecursion&) = delete;
    InputRecursion& operator=(const InputRecursion&) = delete;

    // False past the depth bound, with an error from the first call that finds it so.
    bool MayGoDeeper() const
    {
        if (t_InputRecursionDepth <= RecursivePlayableTraverser::kMaxDepth)
            return true;
        if (t_InputRecursionDepth == RecursivePlayableTraverser::kMaxDepth + 1)
            ErrorString(Format("Playable graph deeper than %d levels or connected in a cycle; inputs below are left "
                               "unchanged",
                               RecursivePlayableTraverser::kMaxDepth)
                            .c_str());
        return false;
    }
};

// The script callbacks receive a copy of the clock; the player data goes to ProcessFrame only.
void InvokeFrameCallback(const ScriptingMethodMono& method, ScriptingObjectPtr target, const FrameData& frameData,
                         bool withPlayerData)
{
    ScriptingFrameData value = ScriptingFrameData::From(frameData);
    ScriptingInvocation invocation(method);
    invocation.object = target;
    invocation.arguments.AddStruct(&value);
    if (withPlayerData)
        invocation.arguments.AddObject(frameData.m_PlayerData);
    invocation.Invoke(nullptr);
}
} // namespace

// ---- Construction ----

Playable::Playable() : m_Connections(Pool().Allocate(0)), m_UniqueId(DirectorManager::GenerateUniqueId())
{
    m_Connections->m_Outputs.push_back(PortConnection{});
}

Playable::Playable(ScriptingObjectPtr instance, MethodLookup lookup) : Playable()
{
    if (instance == nullptr)
        return;
    TakeScriptInstance(instance);
    m_ScriptMethodsIndex = 0;
    if (lookup == MethodLookup::kNow)
        ResolveScriptMethods();
    DirectorManager::ScheduleForInsertion(this);
}

void Playable::ResolveScriptMethods()
{
    if (m_ScriptMethodsIndex == 0 && m_ScriptInstance != nullptr)
        m_ScriptMethodsIndex =
            GetDirectorManager().CacheScriptingMethodsForClass(scripting_object_get_class(m_ScriptInstance));
}

Playable::Playable(ScriptingClassPtr klass) : Playable()
{
    if (klass == nullptr)
        return;
    TakeScriptInstance(scripting_object_new(klass));
    DirectorManager::ScheduleForInsertion(this);
    m_ScriptMethodsIndex = GetDirectorManager().CacheScriptingMethodsForClass(klass);
}

void Playable::TakeScriptInstance(ScriptingObjectPtr instance)
{
    m_ScriptInstance = instance;
    if (instance != nullptr)
        m_GCHandle = scripting_gchandle_new(instance);
}

Playable::~Playable()
{
    Pool().Free(m_Connections);
    m_Connections = nullptr;
}

void Playable::ScheduleForDestruction()
{
    GetDirectorManager().ScheduleForDestruction(this);
}

void Playable::DeallocateResources()
{
    if (m_GCHandle != 0)
        scripting_gchandle_free(m_GCHandle);
    m_GCHandle = 0;
}

// ---- Ports ----

Playable* Playable::GetInput(int index) const
{
    if (index < 0 || index >= GetInputCount())
        return nullptr;
    return m_Connections->m_Inputs[static_cast<size_t>(index)].m_Node;
}

Playable* Playable::GetOutput(int index) const
{
    if (index < 0 || index >= GetOutputCount())
        return nullptr;
    return m_Connections->m_Outputs[static_cast<size_t>(index)].m_Node;
}

bool Playable::SetInputConnection(Playable* node, int index)
{
    dynamic_array<PortConnection>& inputs = m_Connections->m_Inputs;
    if (index == -1)
    {
        if (inputs.size() + 1 >= inputs.capacity())
            m_Connections = Pool().SwitchBucket(m_Connections);
        m_Connections->m_Inputs.push_back(PortConnection{1.0f, node});
        return true;
    }
    if (index < 0 || index >= GetInputCount())
        return false;
    PortConnection& slot = inputs[static_cast<size_t>(index)];
    if (slot.m_Node == PlayerMarker())
        return false;
    slot.m_Node = node;
    return true;
}

bool Playable::SetOutputConnection(Playable* node, int index)
{
    const int port = index == -1 ? 0 : index;
    if (port < 0 || port >= GetOutputCount())
    {
        ErrorString("attempting to explicitely set an output connection to a non-existing port");
        return false;
    }
    PortConnection& slot = m_Connections->m_Outputs[static_cast<size_t>(port)];
    if (IsRealNode(slot.m_Node))
    {
        ErrorString(Format("Cannot connect output %d, it is already connected, the tree topology will be invalid. "
                           "Disconnect it first",
                           port)
                        .c_str());
        return false;
    }
    slot.m_Node = node;
    return true;
}

bool Playable::Connect(Playable* source, Playable* target, int sourceOutputPort, int targetInputPort)
{
    if (IsRealNode(target) && !target->SetInputConnection(source, targetInputPort))
        return false;
    if (source == nullptr)
        return true;
    return source->SetOutputConnection(target, sourceOutputPort);
}

void Playable::Disconnect(Playable* node, int inputIndex)
{
    if (node == nullptr)
        return;
    if (inputIndex < 0 || inputIndex >= node->GetInputCount())
    {
        ErrorString(Format("Attempt to disconnect invalid input (%d)", inputIndex).c_str());
        return;
    }
    PortConnection& slot = node->m_Connections->m_Inputs[static_cast<size_t>(inputIndex)];
    Playable* input = slot.m_Node;
    if (IsRealNode(input) && input->GetOutputCount() != 0)
        input->m_Connections->m_Outputs[0].m_Node = nullptr;
    slot.m_Node = nullptr;
}

ScriptingObjectPtr Playable::GetScriptInstance(const Playable* node)
{
    return IsRealNode(node) ? node->m_ScriptInstance : nullptr;
}

void Playable::ClearInputs()
{
    for (int i = 0; i < GetInputCount(); ++i)
        Disconnect(this, i);
    ConnectionList* fresh = Pool().Allocate(0);
    fresh->m_Outputs.push_back(m_Connections->m_Outputs[0]);
    Pool().Free(m_Connections);
    m_Connections = fresh;
}

void Playable::SetInputWeight(int index, float weight)
{
    // A NaN would fail every "> 0" test of the walk and hide the subtree without a word.
    if (!std::isfinite(weight))
    {
        ErrorString(Format("Playable input weight must be a finite number; %f is refused", static_cast<double>(weight))
                        .c_str());
        return;
    }
    if (weight < 0.0f || index < 0 || index >= GetInputCount())
        return;
    m_Connections->m_Inputs[static_cast<size_t>(index)].m_Weight = weight;
}

float Playable::GetInputWeight(int index) const
{
    if (index < 0 || index >= GetInputCount())
        return -1.0f;
    return m_Connections->m_Inputs[static_cast<size_t>(index)].m_Weight;
}

// ---- Virtual behaviour ----

bool Playable::IsMultithreadable() const
{
    return m_ScriptMethodsIndex == -1;
}

void Playable::PrepareFrame(const FrameData& frameData, Playable*)
{
    ResolveScriptMethods();
    if (m_ScriptMethodsIndex < 1)
        return;
    const ScriptingMethodMono& method = GetDirectorManager().GetScriptMethods(m_ScriptMethodsIndex).m_PrepareFrame;
    if (!method.IsNull())
        InvokeFrameCallback(method, m_ScriptInstance, frameData, false);
}

void Playable::Process(int, const FrameData& frameData, DirectorPlayer*, void*)
{
    ResolveScriptMethods();
    if (m_ScriptMethodsIndex < 1)
        return;
    const ScriptingMethodMono& method = GetDirectorManager().GetScriptMethods(m_ScriptMethodsIndex).m_ProcessFrame;
    if (!method.IsNull())
        InvokeFrameCallback(method, m_ScriptInstance, frameData, true);
}

void Playable::SetTime(double time)
{
    const InputRecursion recursion;
    if (!recursion.MayGoDeeper())
        return;
    ResolveScriptMethods();
    if (m_ScriptMethodsIndex >= 1)
    {
        const ScriptingMethodMono& method = GetDirectorManager().GetScriptMethods(m_ScriptMethodsIndex).m_OnSetTime;
        if (method.IsNull())
            return;
        ScriptingInvocation invocation(method);
        invocation.object = m_ScriptInstance;
        invocation.arguments.AddFloat(static_cast<float>(time));
        invocation.Invoke(nullptr);
    }
    for (int i = 0; i < GetInputCount(); ++i)
        if (Playable* input = GetInput(i); IsRealNode(input))
            input->SetTime(time);
}

double Playable::GetTime() const
{
    return 0.0;
}

void Playable::SetPlayState(PlayState state)
{
    const InputRecursion recursion;
    if (!recursion.MayGoDeeper())
        return;
    m_PlayState = state;
    ResolveScriptMethods();
    if (m_ScriptMethodsIndex >= 1)
    {
        const ScriptingMethodMono& method =
            GetDirectorManager().GetScriptMethods(m_ScriptMethodsIndex).m_OnSetPlayState;
        if (method.IsNull())
            return;
        ScriptingInvocation invocation(method);
        invocation.object = m_ScriptInstance;
        invocation.arguments.AddEnum(static_cast<int>(state));
        invocation.Invoke(nullptr);
    }
    for (int i = 0; i < GetInputCount(); ++i)
        if (Playable* input = GetInput(i); IsRealNode(input))
            input->SetPlayState(state);
}

PlayState Playable::GetPlayState() const
{
    return m_PlayState;
}

void Playable::SetData(uint64_t key, void* data)
{
    const InputRecursion recursion;
    if (!recursion.MayGoDeeper())
        return;
    for (int i = 0; i < GetInputCount(); ++i)
        if (Playable* input = GetInput(i); IsRealNode(input))
            input->SetData(key, data);
}
