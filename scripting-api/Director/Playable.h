#pragma once
// Playable (script side): a script object that owns one native graph node. Script classes
// derive from it and override PrepareFrame, ProcessFrame, OnSetTime and OnSetPlayState to
// receive the graph's callbacks. Dispose releases the node (destroyed at the next director
// stage); a disposed or released playable compares equal to null, and its members raise
// NullReferenceException("GetRef").
#include "Platform/ManagedRuntime/MonoObject.h"
#include "Runtime/Director/Core/Playable.h"
#include "scripting-api/Director/FrameData.h"

#include <cstdint>
#include <vector>

namespace OrvaneEngine::Experimental::Director
{
using PlayState = ::PlayState;

class Playable : public MonoObject
{
public:
    Playable();
    // Derived classes that make their own native node pass false.
    explicit Playable(bool createNativeNode);
    // The finaliser.
    ~Playable() override;

    void Dispose();

    bool Equals(MonoObject* other) const;
    int GetHashCode() const { return m_UniqueId; }
    // ==, != and the conversion to bool: null and released playables count as null.
    static bool op_Equality(const Playable* a, const Playable* b);
    static bool op_Inequality(const Playable* a, const Playable* b) { return !op_Equality(a, b); }
    static bool op_Implicit(const Playable* playable) { return !op_Equality(playable, nullptr); }

    static bool Connect(Playable* source, Playable* target) { return Connect(source, target, -1, -1); }
    static bool Connect(Playable* source, Playable* target, int sourceOutputPort, int targetInputPort);
    static void Disconnect(Playable* target, int inputPort);

    float GetInputWeight(int inputIndex) const;
    void SetInputWeight(int inputIndex, float weight) const;
    void GetInputs(std::vector<ScriptRef<Playable>>& list) const;
    void GetOutputs(std::vector<ScriptRef<Playable>>& list) const;
    std::vector<ScriptRef<Playable>> GetInputs() const;
    std::vector<ScriptRef<Playable>> GetOutputs() const;
    // Null for a port out of range.
    Playable* GetInput(int port) const;
    Playable* GetOutput(int port) const;
    int get_inputCount() const;
    int get_outputCount() const;
    double get_time() const;
    // A time that is not a finite number is refused with a log line.
    void set_time(double value) const;
    PlayState get_state() const;
    void set_state(PlayState value) const;
    void ClearInputs() const;
    // The native node's own id: unique for the life of the process, where the node's address
    // cut to 32 bits would not be.
    int GetUniqueIDInternal() const;

    virtual void PrepareFrame(FrameData info) {}
    virtual void ProcessFrame(FrameData info, MonoObject* playerData) {}
    virtual void OnSetTime(float localTime) {}
    virtual void OnSetPlayState(PlayState newState) {}

    // The native node, null when none or released.
    ::Playable* NativeOrNull() const { return reinterpret_cast<::Playable*>(m_Ptr); }
    // The node, or NullReferenceException("GetRef").
    ::Playable& NativeOrRaise() const;
    // The script object of a node (null for none and for the player marker).
    static Playable* FromNative(const ::Playable* node);

    static void Register();

    intptr_t m_Ptr = 0; // cleared by the director manager through its registered offset
    int32_t m_UniqueId = 0;

protected:
    virtual void Dispose(bool disposing);
};
} // namespace OrvaneEngine::Experimental::Director
