#pragma once
// NetworkTransform: replicates where a networked object is and how it moves. The server writes
// its object's state record into the state update; the owning client of an object with local
// player authority sends the same record to the server in its own message, and the server then
// relays what it took in. Receivers apply a record at once or steer a physics body towards it
// over the following fixed steps. The record carries no description of itself: sender and
// receiver must agree on the mode, the rotation axes, the compression and the spin setting.
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Physics/CharacterController.h"
#include "scripting-api/Physics/Rigidbody.h"
#include "scripting-api/Physics2D/Rigidbody2D.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/networking/objects/NetworkBehaviour.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace OrvaneEngine::Networking
{
class NetworkMessage;
class NetworkReader;
class NetworkWriter;

class NetworkTransform : public NetworkBehaviour
{
public:
    enum class TransformSyncMode : int32_t
    {
        ModeNone = 0,
        ModeTransform = 1,
        Mode2D = 2,
        Mode3D = 3,
        ModeCharacterController = 4,
    };
    enum class AxisSyncMode : int32_t
    {
        None = 0,
        X = 1,
        Y = 2,
        Z = 3,
        XY = 4,
        XZ = 5,
        YZ = 6,
        XYZ = 7,
    };
    enum class CompressionSyncMode : int32_t
    {
        Uncompressed = 0,
        Level1 = 1,
        Level2 = 2,
    };
    // The server's check of a move a client sent, before it is stored: it may change the
    // values; false rejects the move.
    using ClientMoveCallback3D = std::function<bool(Vector3& position, Vector3& velocity, Quaternion& rotation)>;
    using ClientMoveCallback2D = std::function<bool(Vector2& position, Vector2& velocity, float& rotation)>;

    // Movement tests of the owning sender compare against this, not against movementTheshold.
    static constexpr float kLocalMovementThreshold = 0.00001f;
    static constexpr float kLocalRotationThreshold = 0.00001f;
    static constexpr float kLocalVelocityThreshold = 0.00001f;
    // Share of a fixed step's velocity by which a target is carried forward between records.
    static constexpr float kExtrapolation = 0.1f;
    // The controller mode turns by this many times the fixed step's share per step.
    static constexpr float kControllerRotationRate = 10.0f;

    // ---- settings ----
    TransformSyncMode transformSyncMode = TransformSyncMode::ModeNone;
    float sendInterval = 0.1f;
    AxisSyncMode syncRotationAxis = AxisSyncMode::XYZ;
    CompressionSyncMode rotationSyncCompression = CompressionSyncMode::Uncompressed;
    bool syncSpin = false;
    float movementTheshold = 0.001f;
    float snapThreshold = 5.0f;
    float interpolateRotation = 1.0f;
    float interpolateMovement = 1.0f;
    ClientMoveCallback3D clientMoveCallback3D;
    ClientMoveCallback2D clientMoveCallback2D;
    bool grounded = true;

    // ---- cached components and received state ----
    const RigidbodyRef& get_rigidbody3D() const { return m_Rigidbody3D; }
    const Rigidbody2DRef& get_rigidbody2D() const { return m_Rigidbody2D; }
    const CharacterControllerRef& get_characterContoller() const { return m_CharacterController; }
    const Vector3& get_targetSyncPosition() const { return m_TargetSyncPosition; }
    const Vector3& get_targetSyncVelocity() const { return m_TargetSyncVelocity; }
    const Quaternion& get_targetSyncRotation3D() const { return m_TargetSyncRotation3D; }
    float get_targetSyncRotation2D() const { return m_TargetSyncRotation2D; }
    float get_lastSyncTime() const { return m_LastSyncTime; }
    const Vector3& get_targetSyncAngularVelocity3D() const { return m_TargetSyncAngularVelocity3D; }
    float get_targetSyncAngularVelocity2D() const { return m_TargetSyncAngularVelocity2D; }
    const Vector3& get_fixedStepMove() const { return m_FixedStepMove; }
    float get_lastClientSyncTime() const { return m_LastClientSyncTime; }
    const Vector3& get_prevPosition() const { return m_PrevPosition; }
    const Quaternion& get_prevRotation() const { return m_PrevRotation; }
    float get_prevRotation2D() const { return m_PrevRotation2D; }
    float get_prevSqrVelocity() const { return m_PrevSqrVelocity; }
    bool HasTransformWriter() const { return m_LocalTransformWriter != nullptr; }

    // ---- engine messages ----
    void Awake();
    void OnValidate();
    void Update();
    void FixedUpdate();

    // ---- behaviour overrides ----
    void OnStartServer() override { m_LastSyncTime = 0.0f; }
    void OnStartAuthority() override { m_LastSyncTime = 0.0f; }
    int GetNetworkChannel() override { return 1; }
    float GetNetworkSendInterval() override { return sendInterval; }
    bool OnSerialize(NetworkWriter& writer, bool initialState) override;
    void OnDeserialize(NetworkReader& reader, bool initialState) override;

    // ---- the mode records; a reader answers false when it dropped a record it could not
    // take in (values that are not finite), which leaves lastSyncTime as it was ----
    void SerializeModeTransform(NetworkWriter& writer);
    void SerializeMode3D(NetworkWriter& writer);
    void SerializeMode2D(NetworkWriter& writer);
    void SerializeModeCharacterController(NetworkWriter& writer);
    bool UnserializeModeTransform(NetworkReader& reader, bool initialState);
    bool UnserializeMode3D(NetworkReader& reader, bool initialState);
    bool UnserializeMode2D(NetworkReader& reader, bool initialState);
    bool UnserializeModeCharacterController(NetworkReader& reader, bool initialState);

    // ---- values on the wire ----
    static void WriteAngle(NetworkWriter& writer, float angle, CompressionSyncMode compression);
    static float ReadAngle(NetworkReader& reader, CompressionSyncMode compression);
    // The whole-number form of an angle at compression 1 and 2: truncated toward zero, its low
    // 16 bits; NaN and the infinities give 0.
    static int16_t CompressAngle(float angle);
    static void SerializeVelocity3D(NetworkWriter& writer, const Vector3& velocity, CompressionSyncMode compression);
    static void SerializeVelocity2D(NetworkWriter& writer, const Vector2& velocity, CompressionSyncMode compression);
    static Vector3 UnserializeVelocity3D(NetworkReader& reader, CompressionSyncMode compression);
    static Vector3 UnserializeVelocity2D(NetworkReader& reader, CompressionSyncMode compression);
    static void SerializeRotation3D(NetworkWriter& writer, const Quaternion& rotation, AxisSyncMode mode,
                                    CompressionSyncMode compression);
    static Quaternion UnserializeRotation3D(NetworkReader& reader, AxisSyncMode mode, CompressionSyncMode compression);
    static void SerializeRotation2D(NetworkWriter& writer, float rotation, CompressionSyncMode compression);
    static float UnserializeRotation2D(NetworkReader& reader, CompressionSyncMode compression);
    static void SerializeSpin3D(NetworkWriter& writer, const Vector3& angularVelocity, AxisSyncMode mode,
                                CompressionSyncMode compression);
    static Vector3 UnserializeSpin3D(NetworkReader& reader, AxisSyncMode mode, CompressionSyncMode compression);
    static void SerializeSpin2D(NetworkWriter& writer, float angularVelocity, CompressionSyncMode compression);
    static float UnserializeSpin2D(NetworkReader& reader, CompressionSyncMode compression);
    // An angle reduced to 0..360 as the 2D record sends it.
    static float Reduce2DAngle(float angle);
    // The bytes one angle takes at the compression.
    static uint32_t AngleBytes(CompressionSyncMode compression);
    static bool IsFinite(const Vector3& v);
    static bool IsFinite(const Quaternion& q);
    // False for a rotation never received (all zeros), which no body or transform can take.
    static bool IsUsableRotation(const Quaternion& q);
    // The number of Euler components the axis mode selects.
    static uint32_t AxisCount(AxisSyncMode mode);

    // ---- sending and receiving (the motion) ----
    void SendTransform();
    bool HasMoved();
    void FixedUpdateServer();
    void FixedUpdateClient();
    void InterpolateTransformMode3D();
    void InterpolateTransformMode2D();
    void InterpolateTransformModeCharacterController();
    // The server's handler of the owner's transform message.
    static void HandleTransform(NetworkMessage& netMsg);

    static MonoClass* Register(MonoImage* image);

    // Names the sender of the message being read in a component's warnings while it lives.
    class ReadingFrom
    {
    public:
        ReadingFrom(int& slot, int connectionId) : m_Slot(slot) { m_Slot = connectionId; }
        ~ReadingFrom() { m_Slot = -1; }
        ReadingFrom(const ReadingFrom&) = delete;
        ReadingFrom& operator=(const ReadingFrom&) = delete;

    private:
        int& m_Slot;
    };

private:
    // The record's values, read whole before anything is stored.
    struct Record
    {
        Vector3 position;
        Vector3 velocity;
        Quaternion rotation = Quaternion::get_identity();
        float angle2D = 0.0f;
        Vector3 spin3D;
        float spin2D = 0.0f;
    };
    bool RotationSynced() const { return syncRotationAxis != AxisSyncMode::None; }
    // Reads the spin after a move the callback accepted; raises as a short read does before
    // anything is consumed.
    Vector3 ReadSpin3D(NetworkReader& reader) const;
    // Logs and answers false when any value of the record is not finite.
    bool RecordIsFinite(const Record& record) const;
    // A receiver whose body for the mode is missing: one warning for its lifetime.
    void WarnMissingBody(const char* body);
    float SendIntervalForMotion() { return GetNetworkSendInterval(); }

    RigidbodyRef m_Rigidbody3D;
    Rigidbody2DRef m_Rigidbody2D;
    CharacterControllerRef m_CharacterController;
    Vector3 m_TargetSyncPosition;
    Vector3 m_TargetSyncVelocity;
    Quaternion m_TargetSyncRotation3D{0.0f, 0.0f, 0.0f, 0.0f};
    float m_TargetSyncRotation2D = 0.0f;
    float m_LastSyncTime = 0.0f;
    Vector3 m_TargetSyncAngularVelocity3D;
    float m_TargetSyncAngularVelocity2D = 0.0f;
    Vector3 m_FixedStepMove;
    float m_LastClientSyncTime = 0.0f;
    Vector3 m_PrevPosition;
    Quaternion m_PrevRotation{0.0f, 0.0f, 0.0f, 0.0f};
    float m_PrevRotation2D = 0.0f;
    float m_PrevSqrVelocity = 0.0f;
    std::unique_ptr<NetworkWriter> m_LocalTransformWriter;
    // The message being read names its sender in the warnings (server side only).
    int m_ReadingFromConnection = -1;
    bool m_WarnedMissingBody = false;
};
} // namespace OrvaneEngine::Networking
