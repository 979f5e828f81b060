#pragma once
// Effector2D: the base of the components that act on the bodies touching their game object's
// colliders from outside the solver. The contact listener hands it every Box2D contact of a
// collider used by an effector as it begins, is solved and ends; the effector keeps the current
// ones and, after each world step, acts on their other bodies. It may also replace the layer
// collision matrix by a collider mask of its own when the contact filter asks about a pair.
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/BitField.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

class b2Body;
class b2Contact;
class b2Fixture;
class Collider2D;
struct b2Vec2;

// Which point of a body or an effector a force uses: the rigid body's or the collider's.
enum EffectorSelection2D : uint8_t
{
    kEffectorSelectionRigidbody = 0,
    kEffectorSelectionCollider = 1,
};

class Effector2D : public Behaviour
{
    ORVANE_DECLARE_OBJECT(Effector2D, Behaviour, 248, "Effector2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    // One contact of this effector's colliders, seen from the effector's side.
    struct EffectorContact
    {
        b2Body* m_EffectorBody;
        Collider2D* m_EffectorCollider;
        b2Fixture* m_EffectorFixture;
        int m_EffectorChildIndex;
        b2Body* m_OtherBody;
        Collider2D* m_OtherCollider;
        b2Fixture* m_OtherFixture;
        int m_OtherChildIndex;
        b2Contact* m_Contact;
        bool m_EffectorIsFixtureA;
    };

    Effector2D(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    virtual void BeginContactCallback(EffectorContact& contact) = 0;
    virtual void PreSolveContactCallback(EffectorContact& contact) = 0;
    virtual void ContactUpdateCallback(float deltaTime) = 0;
    // Whether the effector records contacts and takes the per-step update.
    virtual bool UseContactUpdate() const = 0;
    virtual bool IgnoreContacts() const { return false; }
    virtual bool RequiresCollider() const { return true; }
    virtual bool DesignedForTrigger() const = 0;
    virtual bool DesignedForNonTrigger() const = 0;
    virtual void RecalculateContacts();

    // Called by the contact listener for every Box2D contact.
    static void BeginContact(b2Contact* contact);
    static void PreSolveContact(b2Contact* contact);
    static void EndContact(b2Contact* contact);
    // The contact filter's rule, in place of the layer matrix, for a pair in which a collider is
    // used by an effector that uses its collider mask.
    static bool CheckEffectorColliderMask(Collider2D* a, Collider2D* b);

    bool GetUseColliderMask() const { return m_UseColliderMask; }
    void SetUseColliderMask(bool use);
    int GetColliderMask() const { return static_cast<int>(m_ColliderMask.m_Bits); }
    void SetColliderMask(int mask);

    bool HasContacts() const { return !m_Contacts.empty(); }
    const dynamic_array<EffectorContact>& GetContacts() const { return m_Contacts; }
    void WakeAllContacts();

    ListNode<Effector2D>& GetUpdateNode() { return m_UpdateNode; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    // Sorts the contacts so that those of one other body are adjacent (by body, then fixture).
    void SortContactGroups();
    // The last contact of the run of contacts with the same other body that starts at first.
    const EffectorContact* FindContactGroupEnd(const EffectorContact* first) const
    {
        const EffectorContact* last = m_Contacts.end() - 1;
        while (first != last && (first + 1)->m_OtherBody == first->m_OtherBody)
            ++first;
        return first;
    }

    // Refuses a non-finite script value with a warning naming the component and member.
    bool AcceptFinite(float value, const char* member) const;
    // A script setter's store: a finite value clamped to [low, high], else refused as above.
    bool StoreClamped(float& field, float value, float low, float high, const char* member) const;

    dynamic_array<EffectorContact> m_Contacts;
    bool m_ContactsSorted = true; // cleared when a contact begins or ends
    bool m_UseColliderMask = true;
    BitField m_ColliderMask = BitField(0xFFFFFFFFu);

private:
    ListNode<Effector2D> m_UpdateNode;
};

// The effectors' shared body operations: a drag factor 1 / (1 + drag dt) on the linear and
// (unless the rotation is fixed) angular velocity; the centre of a fixture child's box. The
// ranges clamp as the joints' do (ClampJointValue: NaN to the low end).
void ApplyEffectorDrag(b2Body& body, float drag, float angularDrag, float deltaTime);
b2Vec2 FixtureChildBoxCenter(const b2Fixture& fixture, const b2Body& body, int childIndex);

void RegisterClass_Effector2D();
