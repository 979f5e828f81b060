#pragma once
// NetworkAnimator: replicates the animator on the same object - layer 0's state and time, the
// float, integer and boolean parameters, and triggers. The side with authority sends; the server
// applies and forwards to every ready client. A trigger is never applied where it is set: it
// fires when it comes back through the server, so every peer fires it once.
#include "scripting-api/Animation/Animator.h"
#include "scripting-api/networking/objects/NetworkBehaviour.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct AnimatorControllerParameter;

namespace OrvaneEngine::Networking
{
class MessageBase;
class NetworkMessage;
class NetworkReader;
class NetworkWriter;

class NetworkAnimator : public NetworkBehaviour
{
public:
    // One parameter as the block carries it: its type code, hash and value (the field its type
    // names; triggers carry none).
    struct ParameterValue
    {
        int32_t type = 0;
        int32_t nameHash = 0;
        int32_t intValue = 0;
        float floatValue = 0.0f;
        bool boolValue = false;
    };

    // The block's codec. The block has no count and no tags: both sides walk the same list and
    // the same selection. Reading takes every value before returning, so a short block raises
    // the reader's end-of-data error with nothing returned, and a float that is not finite
    // refuses the whole block.
    static void WriteBlock(NetworkWriter& writer, const std::vector<ParameterValue>& values);
    // Fills the values of `layout` in place; nullopt names the first non-finite float's index.
    static std::optional<size_t> ReadBlock(NetworkReader& reader, std::vector<ParameterValue>& layout);

    const AnimatorRef& get_animator() const { return m_Animator; }
    void set_animator(const AnimatorRef& value);

    void SetParameterAutoSend(int index, bool value);
    bool GetParameterAutoSend(int index) const;
    void ResetParameterOptions();
    void SetTrigger(const std::string& triggerName);
    void SetTrigger(int hash);

    uint32_t get_parameterSendBits() const { return m_ParameterSendBits; }
    // The tracking text of parameter index 0 to 5 ("Sent: name:value" or "Recv: name:value"),
    // empty before the first; made when asked, not at every send.
    std::string GetTrackingText(int index) const;

    // ---- engine messages and behaviour overrides ----
    void FixedUpdate();
    void OnStartAuthority() override;
    bool OnSerialize(NetworkWriter& writer, bool initialState) override;
    void OnDeserialize(NetworkReader& reader, bool initialState) override;

    // The parameters selected (all, or those whose bit is set) with their types and hashes, and
    // their indices in the animator's list (the engine's records: no script objects are made).
    std::vector<ParameterValue> SelectedParameters(const std::vector<::AnimatorControllerParameter>& parameters,
                                                   bool autoSend, std::vector<size_t>& indices) const;
    void WriteParameters(NetworkWriter& writer, bool autoSend);
    // False when the block was refused (logged); nothing is applied then.
    bool ReadParameters(NetworkReader& reader, bool autoSend, int32_t stateHash = 0, float normalizedTime = 0.0f,
                        bool play = false);

    // Applying what arrived.
    void HandleAnimMsg(int32_t stateHash, float normalizedTime, NetworkReader& reader);
    void HandleAnimParamsMsg(NetworkReader& reader);
    void HandleAnimTriggerMsg(int32_t hash);

    static void OnAnimationServerMessage(NetworkMessage& netMsg);
    static void OnAnimationParametersServerMessage(NetworkMessage& netMsg);
    static void OnAnimationTriggerServerMessage(NetworkMessage& netMsg);
    static void OnAnimationClientMessage(NetworkMessage& netMsg);
    static void OnAnimationParametersClientMessage(NetworkMessage& netMsg);
    static void OnAnimationTriggerClientMessage(NetworkMessage& netMsg);

    static MonoClass* Register(MonoImage* image);

private:
    bool CheckAnimStateChanged(int32_t& stateHash, float& normalizedTime);
    void CheckSendRate();
    void SendToServerOrClients(int16_t msgType, const MessageBase& message);
    void SetTracking(bool sent, size_t index, const ParameterValue& value, const std::string& name);

    AnimatorRef m_Animator;
    std::unique_ptr<NetworkWriter> m_ParameterWriter;
    // param0 to param5, kept as their parts.
    struct Tracking
    {
        bool set = false;
        bool sent = false;
        std::string name;
        ParameterValue value;
    };
    Tracking m_Param[6];
    uint32_t m_ParameterSendBits = 0;
    int32_t m_AnimationHash = 0;
    int32_t m_TransitionHash = 0;
    float m_SendTimer = 0.0f;
};
} // namespace OrvaneEngine::Networking
