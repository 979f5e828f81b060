#pragma once
// Joint2D: the abstract 2D joint. A joint component owns at most one Box2D joint between the
// Box2D body of its own game object's rigid body (body A) and that of the connected rigid body,
// or the world's ground body when none is connected (body B). The base keeps what every joint
// shares: the connected body and collision flag, the break limits and their enrolment in the
// manager's break-limit list, the reaction read-outs and the life of the Box2D joint.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/LinkedList.h"

#include <limits>

class b2Body;
class b2Joint;
class Rigidbody2D;
struct b2JointDef;

class Joint2D : public Behaviour
{
    ORVANE_DECLARE_OBJECT(Joint2D, Behaviour, 230, "Joint2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    Joint2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Joint2D() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(Orvane::DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    static void InitializeClass();

    // Builds the Box2D joint (each concrete joint).
    virtual void Create() = 0;
    // Destroys the Box2D joint; resetReferenceAngle true means the relation of the bodies
    // changed, so a joint that keeps its reference angle measures it anew next time.
    virtual void Cleanup(bool resetReferenceAngle);
    virtual bool SwapBodies() const { return false; }
    virtual bool UseConnectedBody() const { return true; }
    virtual void ReCreate(bool resetReferenceAngle);
    // One of the bodies' mass data changed: springs convert their frequency anew.
    virtual void OnBodyMassChanged() {}

    PPtr<Rigidbody2D> GetConnectedBody() const { return m_ConnectedRigidBody; }
    void SetConnectedBody(PPtr<Rigidbody2D> body);
    bool GetEnableCollision() const { return m_EnableCollision; }
    void SetEnableCollision(bool flag);
    float GetBreakForce() const { return m_BreakForce; }
    void SetBreakForce(float force);
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetBreakTorque(float torque);
    // Zero below a step of 0.0001 or without a Box2D joint.
    virtual Vector2f GetReactionForce(float dt) const;
    virtual float GetReactionTorque(float dt) const;

    b2Joint* GetJoint() const { return m_Joint; }
    ListNode<Joint2D>& GetBreakLimitNode() { return m_BreakLimitNode; }
    void AddBreakLimitsUpdate();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    // The common tail of every Create: bodies, definition, wake-up and the break list.
    void FinalizeCreateJoint(b2JointDef* def);
    // The creation preamble: an active game object, and a connected body (when set) on one.
    bool CanCreate(bool needsConnectedBody) const;
    b2Body* FetchBodyA() const;
    b2Body* FetchBodyB() const;
    // The connected rigid body when the reference resolves.
    Rigidbody2D* ConnectedRigidbody() const;
    // Whether a read-out's time step is long enough to invert (at least 0.0001, finite).
    static bool IsReadableStep(float dt) { return dt >= 0.0001f && dt <= std::numeric_limits<float>::max(); }
    // Stores a value only when finite; otherwise a warning naming the component.
    bool AcceptFinite(bool finite, const char* what) const;

    PPtr<Rigidbody2D> m_ConnectedRigidBody;
    bool m_EnableCollision = false;
    float m_BreakForce = std::numeric_limits<float>::infinity();
    float m_BreakTorque = std::numeric_limits<float>::infinity();
    int m_LastConnectedRigidBody = 0;
    b2Joint* m_Joint = nullptr;

private:
    ListNode<Joint2D> m_BreakLimitNode;
};

void RegisterClass_Joint2D();
