#pragma once
// NetworkTransformChild: replicates the local position and rotation of one descendant of a
// networked object (a turret, a head) that moves relative to its body. It stands on the object
// that carries the network transform, the root; an object may carry several, one per moving
// part, told apart on the wire by their order among the root's child components. Receivers
// blend toward each record with a constant share per fixed step; a dedicated server applies it
// at once.
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/networking/components/NetworkTransform.h"
#include "scripting-api/networking/objects/NetworkBehaviour.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace OrvaneEngine::Networking
{
class NetworkMessage;
class NetworkReader;
class NetworkWriter;

class NetworkTransformChild : public NetworkBehaviour
{
public:
    static constexpr uint32_t kNoChildIndex = 4294967295u;
    static constexpr float kLocalMovementThreshold = 0.00001f;
    static constexpr float kLocalRotationThreshold = 0.00001f;

    // ---- settings ----
    float sendInterval = 0.1f;
    NetworkTransform::AxisSyncMode syncRotationAxis = NetworkTransform::AxisSyncMode::XYZ;
    NetworkTransform::CompressionSyncMode rotationSyncCompression = NetworkTransform::CompressionSyncMode::Uncompressed;
    float movementThreshold = 0.001f;
    float interpolateRotation = 0.5f;
    float interpolateMovement = 0.5f;
    NetworkTransform::ClientMoveCallback3D clientMoveCallback3D;

    const TransformRef& get_target() const { return m_Target; }
    // Validates at once: the target must have a parent whose topmost ancestor has the root.
    void set_target(const TransformRef& value);
    uint32_t get_childIndex() const { return m_ChildIndex; }
    NetworkTransform* get_root() const { return m_Root ? m_Root.GetWrapper() : nullptr; }
    const Vector3& get_targetSyncPosition() const { return m_TargetSyncPosition; }
    const Quaternion& get_targetSyncRotation3D() const { return m_TargetSyncRotation3D; }
    float get_lastSyncTime() const { return m_LastSyncTime; }
    float get_lastClientSyncTime() const { return m_LastClientSyncTime; }
    const Vector3& get_prevPosition() const { return m_PrevPosition; }
    const Quaternion& get_prevRotation() const { return m_PrevRotation; }

    // ---- engine messages ----
    void Awake();
    void OnValidate();
    void Update();
    void FixedUpdate();

    // ---- behaviour overrides ----
    int GetNetworkChannel() override { return 1; }
    float GetNetworkSendInterval() override { return sendInterval; }
    bool OnSerialize(NetworkWriter& writer, bool initialState) override;
    void OnDeserialize(NetworkReader& reader, bool initialState) override;

    void SerializeModeTransform(NetworkWriter& writer);
    // False when the record was dropped (values that are not finite): lastSyncTime stays.
    bool UnserializeModeTransform(NetworkReader& reader, bool initialState);
    void FixedUpdateServer();
    void FixedUpdateClient();
    bool HasMoved();
    void SendTransform();
    // The server's handler of the owner's child transform message.
    static void HandleChildTransform(NetworkMessage& netMsg);
    // The object's child components in the engine's component order.
    static std::vector<NetworkTransformChild*> ChildrenOf(const GameObjectRef& gameObject);

    static MonoClass* Register(MonoImage* image);

private:
    TransformRef m_Target;
    ObjectRef<NetworkTransform> m_Root;
    uint32_t m_ChildIndex = 0;
    Vector3 m_TargetSyncPosition;
    Quaternion m_TargetSyncRotation3D{0.0f, 0.0f, 0.0f, 0.0f};
    float m_LastSyncTime = 0.0f;
    float m_LastClientSyncTime = 0.0f;
    Vector3 m_PrevPosition;
    Quaternion m_PrevRotation{0.0f, 0.0f, 0.0f, 0.0f};
    std::unique_ptr<NetworkWriter> m_LocalTransformWriter;
    // The sender of the message being read, named in the warnings (server side only).
    int m_ReadingFromConnection = -1;
};
} // namespace OrvaneEngine::Networking
