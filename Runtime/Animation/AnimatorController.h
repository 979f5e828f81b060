#pragma once
// AnimatorController: the loadable controller asset. The controller constant (layers, state
// machines, blend trees, the parameter layout and its defaults) lives as one relocatable blob in
// the asset's chained allocator; "m_TOS" turns its name hashes back into text; the clip list
// is what the blend tree nodes name by index; the behaviour tables say which state machine
// behaviours belong to which state. Loaded data is checked at awake before anything uses it.
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/TorvikUtility.h"
#include "Runtime/AssetBundles/VectorMap.h"
#include "Runtime/torvik/memory/Allocator.h"

struct StateKey
{
    static const char* GetTypeString() { return "StateKey"; }
    uint32_t m_StateID = 0;
    int32_t m_LayerIndex = 0;

    bool operator<(const StateKey& other) const
    {
        return m_StateID != other.m_StateID ? m_StateID < other.m_StateID : m_LayerIndex < other.m_LayerIndex;
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateID, "m_StateID");
        transfer.Transfer(m_LayerIndex, "m_LayerIndex");
    }
};

struct StateRange
{
    static const char* GetTypeString() { return "StateRange"; }
    uint32_t m_StartIndex = 0;
    uint32_t m_Count = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StartIndex, "m_StartIndex");
        transfer.Transfer(m_Count, "m_Count");
    }
};

struct StateMachineBehaviourVectorDescription
{
    static const char* GetTypeString() { return "StateMachineBehaviourVectorDescription"; }
    // Stored in ascending key order; readers keep the stored order (lookups are binary searches).
    vector_map<StateKey, StateRange> m_StateMachineBehaviourRanges;
    dynamic_array<uint32_t> m_StateMachineBehaviourIndices;

    // The range of a state's behaviours; empty when the key is not there.
    StateRange Find(const StateKey& key) const;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineBehaviourRanges, "m_StateMachineBehaviourRanges");
        transfer.Transfer(m_StateMachineBehaviourIndices, "m_StateMachineBehaviourIndices");
    }
};

class AnimatorController : public RuntimeAnimatorController
{
    ORVANE_DECLARE_OBJECT(AnimatorController, RuntimeAnimatorController, 91, "AnimatorController")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    AnimatorController(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AnimatorController() override;

    torvik::animation::ControllerConstant* GetAsset() override { return m_Controller; }
    OrvaneEngine::Animation::AnimationSetBindings* GetAnimationSetBindings() override { return m_AnimationSetBindings; }
    const AnimationClipVector& GetAnimationClips() const override { return m_AnimationClips; }
    std::string StringFromID(uint32_t id) const override;
    const StateMachineBehaviourVector& GetBehaviours() const override { return m_StateMachineBehaviours; }
    const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourVectorDescription() const override
    {
        return m_StateMachineBehaviourVectorDescription;
    }
    AnimationClipVector GetAnimationClipsToRegister() const override { return m_AnimationClips; }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override {}
    void MainThreadCleanup() override;
    void ClearAsset();
    // A listed clip changed or went away: the shared bindings are built again from the clips as
    // they are now (before the users hear of it, so that they rebind to the new ones).
    void RebuildAnimationSetBindings();

    // The behaviours of a state: the range's indices that name an entry of the behaviour list.
    std::vector<MonoBehaviour*> GetBehavioursOf(const StateKey& key) const;
    // What the loaded data holds that no runtime check sees; null when sound.
    const char* FindAssetFault() const;

    uint32_t GetControllerSize() const { return m_ControllerSize; }
    const TOSVector& GetTOS() const { return m_TOS; }
    torvik::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    bool HasRegisteredClips() const { return m_Awake; }

    // For content builders and tests: the contents as a load leaves them. The constant must come
    // from GetAllocator().
    void SetController(torvik::animation::ControllerConstant* constant, uint32_t controllerSize);
    TOSVector& EditTOS() { return m_TOS; }
    AnimationClipVector& EditAnimationClips() { return m_AnimationClips; }
    StateMachineBehaviourVectorDescription& EditBehaviourDescription()
    {
        return m_StateMachineBehaviourVectorDescription;
    }
    StateMachineBehaviourVector& EditBehaviours() { return m_StateMachineBehaviours; }

    static void InitializeClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferRuntimeData(TransferFunction& transfer);

private:
    AnimationClipVector m_AnimationClips;
    torvik::memory::ChainedAllocator m_Allocator;
    torvik::animation::ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    // Built at awake; null until then and for a refused asset. Kept out of the chained
    // allocator, which frees nothing before the asset is cleared, so that rebuilding them each
    // time a clip changes does not grow the asset.
    OrvaneEngine::Animation::AnimationSetBindings* m_AnimationSetBindings = nullptr;
    torvik::memory::TorvikAllocator m_BindingsAllocator{kMemAnimation};
    // Set by a successful awake (the bindings' stand-in): a second awake changes nothing.
    bool m_Awake = false;
    TOSVector m_TOS;
    StateMachineBehaviourVectorDescription m_StateMachineBehaviourVectorDescription;
    StateMachineBehaviourVector m_StateMachineBehaviours;
};

void RegisterClass_AnimatorController();
