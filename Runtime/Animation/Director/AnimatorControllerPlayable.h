#pragma once
// The animation playable that runs a controller: it owns the controller's per-animator memory
// (parameter values, layer weights, state machine memories), builds the fixed top of the
// subgraph the state machines play into (one layer mixer, one two-input state mixer per layer),
// advances the state machines once per frame, and answers every query and command about
// parameters, layers, states, transitions, clips and state machine behaviours.
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Director/AnimatorControllerResults.h"
#include "Runtime/Animation/Director/AnimatorInfoRecords.h"
#include "Runtime/Animation/Director/StateMachineBehaviourPlayer.h"
#include "Runtime/Misc/UserList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <string>
#include <vector>

class AnimationLayerMixerPlayable;
class AnimationMixerPlayable;
class MonoBehaviour;
class RuntimeAnimatorController;
class UserList;

namespace torvik
{
namespace animation
{
struct ControllerConstant;
struct ControllerInput;
struct ControllerMemory;
struct ControllerWorkspace;
} // namespace animation
} // namespace torvik

// A controller parameter as scripts list it: its name, value type (1 float, 3 integer, 4 bool,
// 9 trigger) and default.
struct AnimatorControllerParameter
{
    std::string m_Name;
    int32_t m_Type = 0;
    float m_DefaultFloat = 0.0f;
    int32_t m_DefaultInt = 0;
    bool m_DefaultBool = false;
};

class AnimatorControllerPlayable : public AnimationPlayable, public IStateMachineBehaviourSender
{
public:
    // The per-animator records of the controller, all from the node's allocator.
    struct Memory
    {
        const torvik::animation::ControllerConstant* m_ControllerConstant = nullptr; // what they were made for
        torvik::animation::ControllerInput* m_ControllerInput = nullptr;
        torvik::animation::ControllerMemory* m_ControllerMemory = nullptr;
        torvik::animation::ControllerWorkspace* m_ControllerWorkspace = nullptr;
        uint32_t m_ControllerMemorySize = 0; // non-zero: the memory is one serialised block of this size
        // The blocks a serialised memory was read back into (null for a memory made field by field).
        torvik::memory::ChainedAllocator* m_ControllerMemoryBlock = nullptr;

        void Reset(torvik::memory::Allocator& allocator);
    };

    AnimatorControllerPlayable();
    // A node for a script object (a script made it).
    explicit AnimatorControllerPlayable(ScriptingObjectPtr instance);
    ~AnimatorControllerPlayable() override;

    // ---- set-up ----
    // A different controller rebuilds the memory and the graph.
    void SetAnimatorController(RuntimeAnimatorController* controller);
    // Null once the controller was destroyed.
    RuntimeAnimatorController* GetAnimatorController() const { return Controller(); }
    // The same from any engine object: one that is not a runtime animator controller counts as none.
    void SetAnimatorControllerObject(Object* controller);
    // Regenerates the graph for the override; the memory is kept.
    void SetOverrideController(RuntimeAnimatorController* controller);
    void RebuildMemory();
    void ClearMemory();
    // Rebuilds when the controller's constant is not the one the memory was made for.
    void SyncControllerConstant();
    void GenerateGraph();
    // Registers the list as a user of the controller, so its owner hears of controller changes.
    void AddObjectUser(UserList& list) override;

    Object* GetAsset() const override;
    void GetAnimationClips(dynamic_array<AnimationClip*>& clips) override;
    void DeallocateResources() override;
    void ClearBindings() override;
    void CollectAnimatorControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& list) override;

    // ---- frame ----
    void PrepareFrame(const FrameData& frameData, Playable* output) override { PrepareFrame(frameData, output, false); }
    // forced: also while recorder data drives the memory.
    void PrepareFrame(const FrameData& frameData, Playable* output, bool forced);
    // Advances every state machine by step seconds and sets the layer weights.
    void UpdateGraph(float step);
    void PreProcessAnimation(const AnimationPlayableEvaluationConstant* constant,
                             const torvik::animation::AnimationNodeState* previous) override;
    void ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                          const AnimationPlayableEvaluationInput& input,
                          AnimationPlayableEvaluationOutput& output) override;

    // ---- parameters (ids are parameter name hashes); each returns GetSetValueResult bits ----
    virtual int GetFloat(int id, float& value) const;
    virtual int SetFloat(int id, const float& value);
    virtual int GetInteger(int id, int& value) const;
    virtual int SetInteger(int id, const int& value);
    virtual int GetBool(int id, bool& value) const;
    virtual int SetBool(int id, const bool& value);
    virtual int ResetTrigger(int id);
    virtual int SetTrigger(int id);
    int ParameterControlledByCurve(int id) const;
    // Logs a warning per failure bit, naming the parameter "Hash <id>".
    void ValidateParameterID(int result, int id) const;
    // Logs a warning per failure bit with the controller as context.
    void ValidateParameterString(int result, const std::string& name) const;
    // Empty when not initialized.
    std::vector<AnimatorControllerParameter> GetParameters() const;
    int GetParameterCount() const;
    // The controller's text for a hash; empty without a controller.
    std::string ResolveHash(int hash) const;

    // ---- layers ----
    // False (and a warning) unless initialized and 0 <= index < the layer count.
    bool ValidateLayerIndex(int index) const;
    int GetLayerCount() const;
    std::string GetLayerName(int index) const;
    // The first layer named so (its first 127 bytes hashed), -1 for none.
    int GetLayerIndex(const char* name) const;
    // An invalid index: 1 for layer 0, else 0.
    float GetLayerWeight(int index) const;
    // A NaN or infinite weight is refused with a log line.
    void SetLayerWeight(int index, float weight);

    // ---- states, transitions and clips ----
    bool GetAnimatorStateInfo(int layer, StateInfoIndex which, AnimatorStateInfo& info) const;
    bool IsInTransition(int layer) const;
    bool GetAnimatorTransitionInfo(int layer, AnimatorTransitionInfo& info) const;
    // next: the next state's clips, else the current state's; appends the clips of non-zero weight.
    bool GetAnimatorClipInfo(int layer, bool next, dynamic_array<AnimatorClipInfo>& clips) const;
    int GetAnimatorClipInfoCount(int layer, bool next) const;
    bool HasState(int layer, int stateHash) const;

    // ---- cross-fades: requests the layer takes at its next evaluation ----
    // Layer -1 picks the first layer with the state (layer 0 for hash 0); false when refused.
    bool ValidateGoToState(int& layer, int stateHash) const;
    // A normalised time of minus infinity: from the start, unless already in the state.
    void GotoState(int layer, int stateHash, float normalizedTime, float transitionDuration, float transitionTime);
    void GotoStateInFixedTime(int layer, int stateHash, float fixedTime, float transitionDuration,
                              float transitionTime);

    // ---- state machine behaviours ----
    // Clones the controller's behaviours that are not shared between animators (hide flags 61).
    void SetupStateMachineBehaviours(Object* animator) override;
    // Destroys the clones and forgets the list.
    void CleanupStateMachineBehaviours() override;
    // The first behaviour of the script class or a class derived from it; null for none.
    MonoBehaviour* GetBehaviour(ScriptingClassPtr klass) const;
    void GetBehaviours(ScriptingClassPtr klass, dynamic_array<MonoBehaviour*>& behaviours) const;
    StateMachineBehaviourPlayer& GetBehaviourPlayer() { return m_BehaviourPlayer; }

    bool IsInitialized() const override;
    bool HasStateMachineBehaviour() const override { return !m_StateMachineBehaviours.empty(); }
    const StateMachineBehaviourVector& GetStateMachineBehaviours() const override { return m_StateMachineBehaviours; }
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() const override;

    // ---- recorder ----
    // Turns the memory into its serialised form, read back into one chain of blocks.
    void PrepareForPlayback();
    // Plays back a recorded memory: copied into the block, the state mixers emptied.
    // A memory that does not fit the controller is refused with a log line.
    void SetRecorderData(const torvik::animation::ControllerMemory& memory);
    // After the animator's first frame: 1 becomes 2.
    void ClearFirstEvaluationFlag();

    // ---- for the animator ----
    const Memory& GetMemory() const { return m_Memory; }
    // Input 0 once the graph is generated, else null.
    AnimationLayerMixerPlayable* GetLayerMixer() const;
    // The state mixer of a layer, null when none.
    AnimationMixerPlayable* GetStateMixer(int layer) const;

private:
    struct StateMixers
    {
        AnimationMixerPlayable** m_Mixers = nullptr; // one per motion set
        uint32_t m_Count = 0;
    };

    // The parameter's value of type T, or why there is none (8, 4 or 2).
    template<class T>
    int FindValue(int id, T*& slot) const;
    template<class T>
    int SetValue(int id, const T& value);
    template<class T>
    int GetValue(int id, T& value) const;
    void FreeStateMixers();
    void SetupOwnStateMachineBehaviours(Object* animator);
    // Disconnects, deallocates and destroys every input, last first.
    void DestroyInputs();
    // The same for one input of a node below this one (made from this node's allocator).
    void DestroyInputAt(AnimationPlayable& parent, int port);
    const torvik::animation::ControllerConstant* GetControllerConstant() const;
    RuntimeAnimatorController* Controller() const;
    void SetControllerReference(RuntimeAnimatorController* controller);
    // NaN and infinite times are refused with a log line (minus infinity for the time excepted).
    bool ValidateGoToTimes(float time, float transitionDuration, float transitionTime) const;

    RuntimeAnimatorController* m_Controller = nullptr; // read through Controller()
    // In the controller's user list while m_Controller is set: the controller empties its list
    // when it is destroyed, so m_Controller counts only while this node is still in it.
    UserListNode m_ControllerUser{nullptr};
    Memory m_Memory;
    StateMachineBehaviourVector m_StateMachineBehaviours;
    StateMachineBehaviourPlayer m_BehaviourPlayer{this};
    StateMixers* m_StateMixers = nullptr; // one per state machine
    uint32_t m_StateMixerCount = 0;
    torvik::human::HumanPoseMask* m_LayerHumanMasks = nullptr; // one per layer, from its body mask
};
