/*
 * Checks Transform from local values through change messages and hierarchy edits to world-space
 * math. Listener components write each message they receive to one shared journal, so a test
 * clears or takes the journal between steps to see just what the last call sent. Expected matrices
 * are built by hand or by multiplying local matrices from root to leaf, then compared within a
 * tolerance. Tests that tamper with parent or child links directly undo them before they end.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ObjectModelTesting;

namespace
{
constexpr float kPi = 3.14159265f;

Quaternionf AxisAngle(const Vector3f& axis, float angle)
{
    return AxisAngleToQuaternion(axis, angle);
}

// The local matrix T * R * S written out by hand for a rotation about z by angle.
Matrix4x4f HandTRSAboutZ(const Vector3f& t, float angle, const Vector3f& s)
{
    const float c = std::cos(angle), n = std::sin(angle);
    Matrix4x4f m;
    m.SetIdentity();
    // Each rotation column is multiplied by one scale component, which is what R * S gives: scale
    // acts first, along the local axes.
    m.Get(0, 0) = c * s.x;
    m.Get(0, 1) = -n * s.y;
    m.Get(1, 0) = n * s.x;
    m.Get(1, 1) = c * s.y;
    m.Get(2, 2) = s.z;
    m.Get(0, 3) = t.x;
    m.Get(1, 3) = t.y;
    m.Get(2, 3) = t.z;
    return m;
}

void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

void ExpectNear(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance = 1e-4f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b)
{
    EXPECT_TRUE(CompareRotationsApproximately(a, b, 1e-4f))
        << a.x << " " << a.y << " " << a.z << " " << a.w << " vs " << b.x << " " << b.y << " " << b.z << " " << b.w;
}

// Sends what a fresh root still has pending (its first notification) and forgets it.
void Flush(Transform& t)
{
    // A mask of 0 adds no bits of its own, so the message carries just what was pending.
    t.SendTransformChanged(0);
    Journal().clear();
}

std::vector<std::string> TakeJournal()
{
    // The entries are copied before the clear, because the journal is shared and would otherwise
    // be emptied under the caller.
    std::vector<std::string> entries = Journal();
    Journal().clear();
    return entries;
}
} // namespace

using TransformTest = ObjectModelTest;

// ---- Local values and transform types ----

TEST_F(TransformTest, LocalScaleGivesTheTransformType)
{
    Transform& t = MakeTransform("t");
    // The table covers the edges: 1.00005 still counts as one, (-2, -2, -2) is not uniform
    // although its parts are equal, and three negative factors are odd while the two in (-1, -2,
    // 3) cancel out. NaN fails every equality test, so it falls through to non-uniform.
    struct Case
    {
        Vector3f scale;
        int type;
    } cases[] = {
        {{1, 1, 1}, kNoScaleTransform},
        {{1, 1, 1.00005f}, kNoScaleTransform},
        {{2, 2, 2}, kUniformScaleTransform},
        {{-2, -2, -2}, kNonUniformScaleTransform | kOddNegativeScaleTransform},
        {{1, 2, 3}, kNonUniformScaleTransform},
        {{-1, 2, 3}, kNonUniformScaleTransform | kOddNegativeScaleTransform},
        {{-1, -2, 3}, kNonUniformScaleTransform},
        {{NAN, 1, 1}, kNonUniformScaleTransform},
    };
    for (const Case& c : cases)
    {
        t.SetLocalScale(c.scale);
        EXPECT_EQ(t.GetLocalTransformType(), c.type) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

TEST_F(TransformTest, ANewTransformsFirstNotificationCarriesItsPendingMask)
{
    // The object is put together by hand rather than by MakeTransform, so that the transform's
    // initial pending mask can be read before any message goes out.
    auto* go =
        static_cast<Orvane::GameObject*>(Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    go->SetName("fresh");
    AddComponentUnchecked(*go, 22, nullptr); // the listener first: the transform is produced after it
    auto* t = static_cast<Transform*>(Object::Produce(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault));
    Orvane::GameObject::AddComponentInternal(*go, t);
    go->SetSupportedMessagesDirty();
    // 0x0B is position (0x1), rotation (0x2) and scale (0x8) together. Sending with the parenting
    // bit (0x20) then gives 0x2B.
    EXPECT_EQ(t->GetPendingChangeMask(), 0x0B);
    Journal().clear();
    t->SendTransformChanged(kParentingChanged);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"transform fresh 0x2B"}));
    // Sending consumes the mask; otherwise the next message would report the same changes again.
    EXPECT_EQ(t->GetPendingChangeMask(), 0);
}

TEST_F(TransformTest, EqualValuesSendNothingAndNaNAlwaysNotifies)
{
    Transform& t = MakeTransform("t", nullptr, "TransformListener");
    // A fresh transform still has its initial bits pending, and they would otherwise show up in
    // the first expected message.
    Flush(t);
    t.SetLocalPosition(Vector3f::zero);
    t.SetLocalRotation(Quaternionf::identity);
    t.SetLocalScale(Vector3f::one);
    EXPECT_TRUE(TakeJournal().empty());
    // NaN is not equal to itself, so the setter's check for an unchanged value never succeeds and
    // the second, identical call notifies as well.
    t.SetLocalPosition(Vector3f(NAN, 0, 0));
    t.SetLocalPosition(Vector3f(NAN, 0, 0));
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"transform t 0x1", "transform t 0x1"}));
    // The notifying scale setter reports position and rotation along with scale: 0x1 + 0x2 + 0x8 =
    // 0xB. The compare setter in the next test adds the scale bit alone.
    t.SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"transform t 0xB"}));
}

TEST_F(TransformTest, CompareSettersIgnoreSmallChangesAndTheOppositeQuaternion)
{
    Transform& t = MakeTransform("t", nullptr, "TransformListener");
    const Quaternionf q = AxisAngle(Vector3f(0, 1, 0), 0.5f);
    // This setter notifies and sends the initial pending bits too, so the mask starts from 0 for
    // the checks that follow.
    t.SetLocalRotation(q);
    Journal().clear();
    t.SetLocalPositionOnCompareWithoutNotification(Vector3f(0.002f, 0, 0)); // squared 4e-6
    // q and -q describe the same rotation, so no rotation bit may appear.
    t.SetLocalRotationOnCompareWithoutNotification(-q);
    EXPECT_EQ(t.GetPendingChangeMask(), 0);
    // 0.01 squared is 1e-4, which passes the threshold that 4e-6 stayed under.
    t.SetLocalPositionOnCompareWithoutNotification(Vector3f(0.01f, 0, 0));
    t.SetLocalScaleOnCompareWithoutNotification(Vector3f(3, 3, 3));
    EXPECT_EQ(t.GetPendingChangeMask(), kPositionChanged | kScaleChanged);
    EXPECT_EQ(t.GetLocalTransformType(), kUniformScaleTransform);
    // These setters only collect bits. The message waits for
    // SendTransformChangedToModifiedTransforms, which sends 0x1 + 0x8 = 0x9 in one go.
    EXPECT_TRUE(TakeJournal().empty());
    t.SendTransformChangedToModifiedTransforms();
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"transform t 0x9"}));
}

// ---- Change notification ----

TEST_F(TransformTest, ChangeMasksTellOwnChangesFromInheritedOnes)
{
    Transform& parent = MakeTransform("parent", nullptr, "TransformListener");
    MakeTransform("child", &parent, "TransformListener");
    Transform& pending = MakeTransform("pending", &parent, "TransformListener");
    MakeTransform("grandchild", &pending, "TransformListener");
    Flush(parent);
    // Leaves a rotation bit waiting on this child alone, so the next message has to merge a
    // child's own change with one coming from its parent.
    pending.SetLocalRotationOnCompareWithoutNotification(AxisAngle(Vector3f(1, 0, 0), 1.0f));
    Journal().clear();

    parent.SendTransformChanged(kPositionChanged);
    // 0x100 marks a purely inherited change. child gets 0x100 + 0x1; pending has a change of its
    // own, so it gets 0x1 + 0x2 without the mark; its grandchild inherits both bits as 0x103.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"transform parent 0x1", "transform child 0x101",
                                                       "transform pending 0x3", "transform grandchild 0x103"}));
}

TEST_F(TransformTest, MessagesReachOnlyHandlersAndParentMessagesFollowParenting)
{
    Transform& root = MakeTransform("root", nullptr, "HierarchyListener");
    Transform& other = MakeTransform("other", nullptr, "HierarchyListener");
    Transform& child = MakeTransform("child", &root, "HierarchyListener");
    MakeTransform("leaf", &child, "HierarchyListener");
    Journal().clear();

    EXPECT_TRUE(child.SetParent(&other));
    // The order matters to handlers: the moved subtree hears "before" while the old links still
    // stand, then "parent" after the move, and last the old and the new parent hear that their
    // children changed.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"before child", "before leaf", "parent child", "parent leaf",
                                                       "children root", "children other"}));
    // Same parent: nothing at all.
    EXPECT_TRUE(child.SetParent(&other));
    EXPECT_TRUE(TakeJournal().empty());
    // A descendant as parent: refused silently.
    EXPECT_FALSE(other.SetParent(&child.GetChild(0)));
    // A transform cannot be its own parent either, as that would close a loop in the hierarchy.
    EXPECT_FALSE(other.SetParent(&other));
    EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(TransformTest, SetParentIsRefusedWhileTheParentActivates)
{
    Transform& parent = MakeTransform("parent", nullptr, "RecordingComponent");
    Transform& child = MakeTransform("child", &parent);
    // The lambda below captures nothing, so it reaches the child through this static, which is set
    // again on every run.
    static Transform* s_Child;
    s_Child = &child;
    // The callback runs inside Deactivate, while the parent is in the middle of its change;
    // detaching a child at that moment has to fail.
    Get<RecordingComponent>(parent.GetGameObject()).onDeactivate = [](RecordingComponent&)
    { EXPECT_FALSE(s_Child->SetParent(nullptr)); };
    CapturedLog log;
    parent.GetGameObject().Deactivate(Orvane::kNormalDeactivate);
    // The count of one also proves that the callback ran; without it the log would hold no such
    // message and the test would show nothing.
    EXPECT_EQ(log.Count("Cannot change GameObject hierarchy while activating or deactivating the parent."), 1u);
    EXPECT_EQ(child.GetParent(), &parent);
}

// ---- Hierarchy edits ----

TEST_F(TransformTest, SiblingIndexClampsAndNotifiesWithSiblingOrder)
{
    Transform& parent = MakeTransform("parent");
    Transform& a = MakeTransform("a", &parent, "TransformListener");
    Transform& b = MakeTransform("b", &parent);
    Transform& c = MakeTransform("c", &parent);
    Journal().clear();

    // -1 asks for the last place. With three children a moves from 0 to 2, and b and c each move
    // down by one.
    a.SetSiblingIndexInternal(-1, true);
    EXPECT_EQ(a.GetOrder(), 2);
    EXPECT_EQ(b.GetOrder(), 0);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"transform a 0x80"}));
    a.SetSiblingIndexInternal(2, true); // already there
    EXPECT_TRUE(TakeJournal().empty());
    a.SetSiblingIndexInternal(0, true);
    // 1000 is clamped to the last index, 2. a is already back at 0, so the order is a, b, c again.
    c.SetSiblingIndexInternal(1000, true);
    EXPECT_EQ(&parent.GetChild(0), &a);
    EXPECT_EQ(&parent.GetChild(1), &b);
    EXPECT_EQ(&parent.GetChild(2), &c);
    // A transform without a parent reports order 0.
    EXPECT_EQ(parent.GetOrder(), 0);
    EXPECT_EQ(GetTransformDepth(a), 1);
}

TEST_F(TransformTest, RemoveFromParentNotifiesAndKeepsTheOrderOfTheRest)
{
    Transform& parent = MakeTransform("parent", nullptr, "HierarchyListener");
    Transform& a = MakeTransform("a", &parent);
    Transform& b = MakeTransform("b", &parent, "HierarchyListener");
    Transform& c = MakeTransform("c", &parent);
    Journal().clear();
    b.RemoveFromParent(true);
    EXPECT_EQ(parent.GetChildrenCount(), 2);
    EXPECT_EQ(&parent.GetChild(0), &a);
    EXPECT_EQ(&parent.GetChild(1), &c);
    // The removed child hears both messages and the old parent hears one. a and c have no listener
    // and leave no entry.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"before b", "parent b", "children parent"}));
    EXPECT_EQ(b.GetOrder(), 2); // still names its father, which no longer lists it
    // RemoveFromParent leaves the parent pointer set, so the test clears it by hand to end with
    // both sides of the link in agreement.
    b.GetParentPtrInternal() = nullptr;
}

TEST_F(TransformTest, RootsJoinAndLeaveTheActiveScene)
{
    OrvaneScene scene;
    // The scene must be active before the transforms are made, since that is how new roots come to
    // be in its list.
    GetSceneManager().SetActiveScene(&scene);
    Transform& root = MakeTransform("root");
    Transform& child = MakeTransform("child");
    EXPECT_EQ(scene.GetRoots().size_slow(), 2u);
    child.SetParent(&root);
    // Gaining a parent takes the child out of the root list, yet GetScene still gives the same
    // scene. Losing the parent puts it back.
    EXPECT_EQ(scene.GetRoots().size_slow(), 1u);
    EXPECT_EQ(child.GetScene(), &scene);
    child.SetParent(nullptr);
    EXPECT_EQ(scene.GetRoots().size_slow(), 2u);
    // The scene is a local that dies with the test body, so the manager must let go of it first
    // and its root list is emptied.
    GetSceneManager().SetActiveScene(nullptr);
    scene.GetRoots().clear();
}

TEST_F(TransformTest, CheckConsistencyRepairsValuesAndChildLinks)
{
    Transform& parent = MakeTransform("parent");
    Transform& a = MakeTransform("a", &parent);
    Transform& b = MakeTransform("b");
    Transform& elsewhere = MakeTransform("elsewhere");
    // A quaternion of four zeros is no rotation and cannot be normalised; the repair turns it into
    // identity, hence w = 1 below.
    parent.SetLocalRotation(Quaternionf(0, 0, 0, 0));
    parent.SetLocalPosition(Vector3f(INFINITY, NAN, 3));
    // b now names elsewhere as its parent although elsewhere does not list it. That makes b a
    // foreign entry in parent's list and, later, a missing entry in elsewhere's.
    b.GetParentPtrInternal() = &elsewhere;
    Transform::TransformComList& children = parent.GetChildrenInternal();
    // The list becomes a, null, a, b: one good entry, then one example each of a null, a duplicate
    // and a child of another parent. Each bad entry has its own log message.
    children.push_back(nullptr);
    children.push_back(&a);
    children.push_back(&b);

    CapturedLog log;
    parent.CheckConsistency();
    // ASSERT stops the test here on a wrong count, because GetChild(0) below needs an entry to
    // exist.
    ASSERT_EQ(parent.GetChildrenCount(), 1);
    EXPECT_EQ(&parent.GetChild(0), &a);
    EXPECT_EQ(log.Count("CheckConsistency: Transform child can't be loaded"), 1u);
    EXPECT_EQ(log.Count("CheckConsistency: Transform child has another parent"), 1u);
    EXPECT_EQ(log.Count("CheckConsistency: Transform child is linked multiple times to parent"), 1u);
    // Only the components that are not finite are replaced by 0; the valid 3 is kept.
    ExpectNear(parent.GetLocalPosition(), Vector3f(0, 0, 3));
    EXPECT_EQ(parent.GetLocalRotation().w, 1.0f);
    // A child missing from its father's list is put back.
    elsewhere.GetChildrenInternal().clear();
    b.CheckConsistency();
    EXPECT_EQ(elsewhere.GetChildrenCount(), 1);
    // The link was made by hand, so both of its ends are taken apart again before the test ends.
    b.GetParentPtrInternal() = nullptr;
    elsewhere.GetChildrenInternal().clear();
}

// ---- Spatial math against hand-computed matrices ----

TEST_F(TransformTest, WorldMatrixIsTheProductOfHandWrittenLocalMatrices)
{
    Transform& parent = MakeTransform("parent");
    Transform& child = MakeTransform("child", &parent);
    parent.SetLocalPosition(Vector3f(1, 2, 3));
    parent.SetLocalRotation(AxisAngle(Vector3f(0, 0, 1), kPi / 2));
    parent.SetLocalScale(Vector3f(2, 3, 1));
    // Traced by hand: (4, 0, -1) scaled by (2, 3, 1) is (8, 0, -1), a quarter turn about z makes
    // it (0, 8, -1), and the parent's position (1, 2, 3) brings it to (1, 10, 2).
    child.SetLocalPosition(Vector3f(4, 0, -1));
    child.SetLocalRotation(AxisAngle(Vector3f(0, 0, 1), kPi / 6));

    // The parent's matrix stands on the left, so a point goes through the child's local matrix
    // first.
    const Matrix4x4f expected = HandTRSAboutZ(Vector3f(1, 2, 3), kPi / 2, Vector3f(2, 3, 1)) *
                                HandTRSAboutZ(Vector3f(4, 0, -1), kPi / 6, Vector3f(1, 1, 1));
    ExpectNear(child.GetLocalToWorldMatrix(), expected);
    // Asking for the child's matrix has filled the parent's cache on the way.
    EXPECT_TRUE(parent.IsCachedLocalToWorldValid());
    // The parent's x axis (scaled 2) is world y; its y axis (scaled 3) is world -x.
    ExpectNear(child.GetPosition(), Vector3f(1, 2 + 8, 2));
    ExpectNear(child.TransformPoint(Vector3f(1, 0, 0)), expected.MultiplyPoint3(Vector3f(1, 0, 0)));
    ExpectNear(child.InverseTransformPoint(expected.MultiplyPoint3(Vector3f(5, -2, 7))), Vector3f(5, -2, 7));
    Matrix4x4f inverse = child.GetWorldToLocalMatrix();
    ExpectNear(inverse * expected, Matrix4x4f::identity);

    // A change of the parent invalidates the child's cache.
    parent.SetLocalPosition(Vector3f(0, 0, 0));
    // The setter only marks the cache as stale; the matrix is computed again when the next line
    // asks for it.
    EXPECT_FALSE(child.IsCachedLocalToWorldValid());
    ExpectNear(child.GetLocalToWorldMatrix().GetPosition(), Vector3f(0, 8, -1));
}

TEST_F(TransformTest, ReparentingWithWorldPositionStaysKeepsThePose)
{
    Transform& oldParent = MakeTransform("old");
    Transform& newParent = MakeTransform("new");
    Transform& child = MakeTransform("child", &oldParent);
    oldParent.SetLocalPosition(Vector3f(5, 0, 0));
    oldParent.SetLocalRotation(AxisAngle(Vector3f(0, 1, 0), 0.7f));
    newParent.SetLocalPosition(Vector3f(-3, 2, 1));
    newParent.SetLocalRotation(AxisAngle(Vector3f(1, 0, 0), -0.4f));
    newParent.SetLocalScale(Vector3f(2, 2, 2));
    child.SetLocalPosition(Vector3f(1, 1, 1));
    child.SetLocalScale(Vector3f(3, 3, 3));
    // The world pose is recorded before the move, as it can no longer be read from the old parent
    // afterwards.
    const Vector3f position = child.GetPosition();
    const Quaternionf rotation = child.GetRotation();
    const Matrix4x4f before = child.GetLocalToWorldMatrix();

    EXPECT_TRUE(child.SetParent(&newParent, Transform::kWorldPositionStays));
    ExpectNear(child.GetPosition(), position);
    ExpectSameRotation(child.GetRotation(), rotation);
    // World scale 3 under a parent of scale 2 needs a local scale of 1.5. Both parents scale
    // uniformly, so no skew arises and the whole matrix can be kept.
    ExpectNear(child.GetLocalScale(), Vector3f(1.5f, 1.5f, 1.5f));
    ExpectNear(child.GetLocalToWorldMatrix(), before);

    // Without keeping world values the local ones stay.
    EXPECT_TRUE(child.SetParent(&oldParent, Transform::kLocalPositionStays));
    ExpectNear(child.GetLocalScale(), Vector3f(1.5f, 1.5f, 1.5f));
}

TEST_F(TransformTest, ReparentingUnderAZeroScaleParentCollapsesTheScale)
{
    Transform& parent = MakeTransform("parent");
    Transform& child = MakeTransform("child");
    parent.SetLocalScale(Vector3f(1, 0, 1));
    child.SetParent(&parent, Transform::kWorldPositionStays);
    // The zero on y makes the parent's matrix impossible to invert, so the child's scale goes to
    // zero on x and z as well, not just on y.
    ExpectNear(child.GetLocalScale(), Vector3f(0, 0, 0));
}

TEST_F(TransformTest, InverseTransformPointMapsCollapsedAxesToZero)
{
    Transform& t = MakeTransform("t");
    t.SetLocalScale(Vector3f(2, 0, 4));
    // x is 2 / 2 = 1 and z is 8 / 4 = 2. The y axis has scale 0, so 5 maps to 0 instead of being
    // divided by zero.
    ExpectNear(t.InverseTransformPoint(Vector3f(2, 5, 8)), Vector3f(1, 0, 2));
}

TEST_F(TransformTest, WorldTypeCountsNegativeFactorsOverTheChain)
{
    Transform& grandparent = MakeTransform("g");
    Transform& parent = MakeTransform("p", &grandparent);
    Transform& child = MakeTransform("c", &parent);
    parent.SetLocalScale(Vector3f(-1, 2, 1));
    child.SetLocalScale(Vector3f(1, 1, -1));
    Matrix4x4f m;
    // The parent and the child each have one negative factor. Two mirrorings cancel, so the odd
    // flag is absent for the child but set for the parent alone.
    EXPECT_EQ(child.CalculateTransformMatrix(m), kNonUniformScaleTransform);
    EXPECT_EQ(parent.CalculateTransformMatrix(m), kNonUniformScaleTransform | kOddNegativeScaleTransform);
    Vector3f p;
    Quaternionf q;
    EXPECT_EQ(child.GetPositionAndRotationWithTransformType(p, q), kNonUniformScaleTransform);
}

TEST_F(TransformTest, DeepUncachedChainsCacheTheDeepestThirtyTwo)
{
    std::vector<Transform*> chain;
    chain.push_back(&MakeTransform("0"));
    Matrix4x4f expected;
    expected.SetIdentity();
    for (int i = 1; i < 40; ++i)
    {
        chain.push_back(&MakeTransform(std::to_string(i).c_str(), chain.back()));
    }
    for (int i = 0; i < 40; ++i)
    {
        chain[static_cast<size_t>(i)]->SetLocalPosition(Vector3f(0.5f, 0, 0));
        chain[static_cast<size_t>(i)]->SetLocalRotation(AxisAngle(Vector3f(0, 0, 1), 0.05f));
        Matrix4x4f local;
        // The local matrix is taken on its own, so building the expected product leaves the world
        // caches empty.
        chain[static_cast<size_t>(i)]->CalculateLocalTransformMatrix(local);
        expected = expected * local;
    }
    Matrix4x4f m;
    chain.back()->CalculateTransformMatrix(m);
    // The tolerance is ten times wider than the default, because rounding errors add up over 40
    // products.
    ExpectNear(m, expected, 1e-3f);
    // With 40 transforms and the deepest 32 cached, the first valid index is 40 - 32 = 8; the
    // eight nearest the root are computed but not stored.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(chain[static_cast<size_t>(i)]->IsCachedLocalToWorldValid(), i >= 8) << i;
}

TEST_F(TransformTest, WorldSettersRoundTripUnderARotatedParent)
{
    Transform& parent = MakeTransform("p");
    Transform& child = MakeTransform("c", &parent);
    parent.SetLocalRotation(AxisAngle(Normalize(Vector3f(1, 2, 3)), 0.9f));
    parent.SetLocalPosition(Vector3f(1, -1, 2));
    const Quaternionf q = AxisAngle(Vector3f(0, 1, 0), 1.2f);
    child.SetRotation(q);
    ExpectSameRotation(child.GetRotation(), q);

    // q * 3.0f is the same rotation with length 3. The setter has to normalise it, or the stored
    // local rotation would not have length 1.
    child.SetPositionAndRotationSafe(Vector3f(4, 5, 6), q * 3.0f);
    ExpectNear(child.GetPosition(), Vector3f(4, 5, 6));
    EXPECT_NEAR(Magnitude(child.GetLocalRotation()), 1.0f, 1e-5f);
    // The local rotation is the world one with the parent's taken off from the left.
    ExpectSameRotation(child.GetLocalRotation(), NormalizeSafeForTransform(Conjugate(parent.GetRotation()) * q));
}

TEST_F(TransformTest, RotationsAboutAxesComposeOnTheRightSide)
{
    Transform& parent = MakeTransform("p");
    Transform& child = MakeTransform("c", &parent);
    parent.SetLocalRotation(AxisAngle(Vector3f(0, 1, 0), 0.8f));
    child.SetLocalRotation(AxisAngle(Vector3f(1, 0, 0), 0.3f));
    const Quaternionf local = child.GetLocalRotation();
    child.RotateAroundLocal(Vector3f(0, 0, 1), 0.5f);
    // The new rotation goes on the left of the old one, so the axis is read in the parent's space
    // and not in the child's own turned space.
    ExpectSameRotation(child.GetLocalRotation(), AxisAngle(Vector3f(0, 0, 1), 0.5f) * local);

    const Quaternionf world = child.GetRotation();
    child.RotateAroundSafe(Vector3f(1, 0, 0), 0.6f);
    // The same rule holds in world space: the axis is a world axis, whatever the parent's
    // rotation.
    ExpectSameRotation(child.GetRotation(), AxisAngle(Vector3f(1, 0, 0), 0.6f) * world);

    const Quaternionf unchanged = child.GetLocalRotation();
    // An axis this short gives no dependable direction, so both calls leave the rotation exactly
    // as it was.
    child.RotateAroundSafe(Vector3f(0.001f, 0, 0), 1.0f);
    child.RotateAroundLocalSafe(Vector3f(0, 0.001f, 0), 1.0f);
    EXPECT_EQ(child.GetLocalRotation().x, unchanged.x);
    EXPECT_EQ(child.GetLocalRotation().w, unchanged.w);
}

TEST_F(TransformTest, NonUniformParentScaleSkewsAndTheLossyScaleIsItsDiagonal)
{
    Transform& parent = MakeTransform("p");
    Transform& child = MakeTransform("c", &parent);
    Transform& sibling = MakeTransform("s", &parent);
    parent.SetLocalScale(Vector3f(2, 1, 1));
    parent.SetLocalRotation(AxisAngle(Vector3f(0, 0, 1), 0.4f));
    child.SetLocalScale(Vector3f(1, 3, 1));
    // The turn about y mixes x and z, which the parent stretches by 2 and 1. The result is a skew
    // that shows up as terms off the diagonal.
    child.SetLocalRotation(AxisAngle(Vector3f(0, 1, 0), 0.5f));
    sibling.SetLocalRotation(child.GetLocalRotation());

    const Matrix3x3f worldScale = child.GetWorldScale();
    EXPECT_GT(std::fabs(worldScale.Get(0, 2)) + std::fabs(worldScale.Get(2, 0)), 1e-3f);
    const Vector3f lossy = child.GetWorldScaleLossy();
    EXPECT_EQ(lossy.x, worldScale.Get(0, 0));
    EXPECT_EQ(lossy.z, worldScale.Get(2, 2));
    // The sibling has the same parent and local rotation, so handing it the child's world matrix
    // must give back the child's local scale.
    sibling.SetWorldRotationAndScaleWithoutNotification(child.GetWorldRotationAndScale());
    ExpectNear(sibling.GetLocalScale(), Vector3f(1, 3, 1));
}

TEST_F(TransformTest, EulerAnglesWrapOnceIntoTheirRange)
{
    Transform& t = MakeTransform("t");
    t.SetLocalEulerAngles(Vector3f(30, -90, 10));
    const Vector3f e = t.GetLocalEulerAngles();
    // -90 lies below the range and is raised by 360 once, to 270.
    ExpectNear(e, Vector3f(30, 270, 10), 1e-2f);
    t.SetLocalRotation(AxisAngle(Vector3f(0, 0, 1), -0.00005f));
    // -0.00005 radians is about -0.0029 degrees. So tiny a negative angle stays as it is and does
    // not jump to nearly 360.
    EXPECT_NEAR(t.GetLocalEulerAngles().z, -0.0029f, 1e-4f);
}
