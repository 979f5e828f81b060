/*
 * Builds small hierarchies and assets, copies them through CloneObject or InstantiateObject and
 * compares the copies with their sources. RefHolder and TestMaterial carry values and references
 * through their Transfer, while Unproducible can be told to refuse production. Awakenings are
 * written to a shared journal, which tests clear after building the source so that only the
 * cloning shows. The last test runs on the script fixture and reads its events instead.
 */
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"

#include <gtest/gtest.h>

namespace CloneObjectTests
{
using namespace ObjectModelTesting;

namespace CloneTesting
{
// Class 26: a component with references and a value.
class RefHolder : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(RefHolder, Orvane::Component, 26, "RefHolder")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    RefHolder(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        // The mode goes in as a number, so the clone of "Thing" awaking with mode 4 gives "awake
        // Thing(Clone) 4".
        Journal().push_back("awake " + Describe(*this) + " " + std::to_string(mode));
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Clones are filled through this function alone: a field not transferred here would keep
        // its constructor value in the copy.
        Super::Transfer(transfer);
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Target, "m_Target");
        transfer.Transfer(m_Asset, "m_Asset");
    }
    int m_Value = 0;
    // The tests point this inside the copied set, where it must be redirected, and m_Asset outside
    // it, where it must be kept.
    PPtr<Object> m_Target;
    PPtr<Object> m_Asset;
};

// Class 30: an asset with a value.
class TestMaterial : public NamedObject
{
    ORVANE_DECLARE_OBJECT(TestMaterial, NamedObject, 30, "TestMaterial")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    TestMaterial(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Shininess, "m_Shininess");
    }
    float m_Shininess = 0.0f;
};

// Class 32: a rect transform that records its awakening and where it then was.
// Class 32: no factory answer, so no clone of it can be produced.
class Unproducible : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(Unproducible, Orvane::Component, 32, "Unproducible")
public:
    Unproducible(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    // Must be off while the source is built, since that goes through the same factory, and on
    // before cloning. Being static it outlasts a test, so SetUp resets it.
    static bool s_Refuse;
};
bool Unproducible::s_Refuse = false;

ORVANE_IMPLEMENT_OBJECT(RefHolder, false)
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(RefHolder)
ORVANE_IMPLEMENT_OBJECT(TestMaterial, false)
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(TestMaterial)
ORVANE_IMPLEMENT_OBJECT_REGISTRATION(Unproducible, false, false)
Object* Unproducible::PRODUCE(MemLabelIdentifier label, ObjectCreationMode mode)
{
    // Written by hand next to the registration-only macro, so that production can answer null on
    // demand.
    return s_Refuse ? nullptr : ORVANE_NEW_ALIGNED(Unproducible, label, 16)(label, mode);
}

void RegisterCloneTestClasses()
{
    RegisterTestClasses();
    RegisterInitializeClassCallback(RefHolder::kClassID, &RefHolder::RegisterClass, nullptr, nullptr, nullptr);
    RegisterInitializeClassCallback(TestMaterial::kClassID, &TestMaterial::RegisterClass, nullptr, nullptr, nullptr);
    RegisterInitializeClassCallback(Unproducible::kClassID, &Unproducible::RegisterClass, nullptr, nullptr, nullptr);
}

class CloneObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Journal().clear();
        Unproducible::s_Refuse = false;
        StartObjectModel(&RegisterCloneTestClasses);
    }
    void TearDown() override
    {
        StopObjectModel();
        Journal().clear();
    }
};

// The game object of a clone, whichever kind was returned. Pass a game object or a component only:
// anything that is not a game object is cast to a component unchecked.
Orvane::GameObject& GameObjectOf(Object* object)
{
    if (auto* go = dynamic_object_cast<Orvane::GameObject>(object))
        return *go;
    return static_cast<Orvane::Component*>(object)->GetGameObject();
}

TEST_F(CloneObjectTest, ComponentClonesItsWholeGameObjectAndRedirectsReferencesInsideTheSet)
{
    Transform& root = MakeTransform("Root", nullptr, "RefHolder");
    Transform& child = MakeTransform("Child", &root, "RefHolder");
    auto* material =
        static_cast<TestMaterial*>(Object::Produce(TestMaterial::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    RefHolder& rootHolder = Get<RefHolder>(root.GetGameObject());
    RefHolder& childHolder = Get<RefHolder>(child.GetGameObject());
    childHolder.m_Value = 7;
    childHolder.m_Target = PPtr<Object>(&root.GetGameObject());
    childHolder.m_Asset = PPtr<Object>(material);
    // One reference leads up the tree and the other down, so whatever the order of copying, one of
    // them points to an object that is copied later.
    rootHolder.m_Target = PPtr<Object>(&childHolder);

    // Cloning a component copies its game object with all children, but the result is the
    // counterpart of the component, not the new game object.
    Object* clone = CloneObject(rootHolder);
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, &rootHolder);
    EXPECT_EQ(clone->GetClassID(), RefHolder::kClassID);
    Orvane::GameObject& cloneRoot = GameObjectOf(clone);
    // Only the root of the copy gets the suffix; the child checked below is still called "Child".
    EXPECT_STREQ(cloneRoot.GetName(), "Root(Clone)");
    EXPECT_EQ(cloneRoot.GetComponentCount(), 2);
    Transform& cloneRootTransform = cloneRoot.GetComponentTransform();
    EXPECT_EQ(cloneRootTransform.GetParent(), nullptr);
    ASSERT_EQ(cloneRootTransform.GetChildrenCount(), 1);
    Transform& cloneChild = cloneRootTransform.GetChild(0);
    EXPECT_NE(&cloneChild, &child);
    EXPECT_EQ(cloneChild.GetParent(), &cloneRootTransform);
    EXPECT_STREQ(cloneChild.GetGameObject().GetName(), "Child");

    RefHolder& cloneChildHolder = Get<RefHolder>(cloneChild.GetGameObject());
    EXPECT_EQ(cloneChildHolder.m_Value, 7);
    EXPECT_EQ(cloneChildHolder.m_Target.GetInstanceID(), cloneRoot.GetInstanceID());
    EXPECT_EQ(cloneChildHolder.m_Asset.GetInstanceID(), material->GetInstanceID());
    // Read through the returned component: its target must be the holder in the cloned child, not
    // the one in the source.
    EXPECT_EQ(static_cast<RefHolder*>(clone)->m_Target.GetInstanceID(), cloneChildHolder.GetInstanceID());
    EXPECT_EQ(&cloneChildHolder.GetGameObject(), &cloneChild.GetGameObject());
    // Source untouched.
    EXPECT_EQ(childHolder.m_Target.GetInstanceID(), root.GetGameObject().GetInstanceID());
    EXPECT_EQ(root.GetChildrenCount(), 1);
}

TEST_F(CloneObjectTest, SingleAssetIsNamedOnceAndAgainWhenItsCloneIsCloned)
{
    auto* material =
        static_cast<TestMaterial*>(Object::Produce(TestMaterial::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    material->SetName("Stone");
    material->m_Shininess = 0.25f;
    Object* clone = CloneObject(*material);
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetName(), "Stone(Clone)");
    EXPECT_FLOAT_EQ(static_cast<TestMaterial*>(clone)->m_Shininess, 0.25f);
    // The suffix is appended without regard to one already there, so a clone of a clone carries it
    // twice.
    Object* second = CloneObject(*clone);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetName(), "Stone(Clone)(Clone)");
}

TEST_F(CloneObjectTest, ChildSubtreeBecomesARootKeepingItsLocalTransform)
{
    Transform& root = MakeTransform("Root");
    // This offset must not reach the clone. The child keeps its local (1, 2, 3), which without a
    // parent is also its world position, while the source stands at (11, 2, 3).
    root.SetLocalPosition(Vector3f(10, 0, 0));
    Transform& child = MakeTransform("Child", &root);
    child.SetLocalPosition(Vector3f(1, 2, 3));
    child.SetLocalScale(Vector3f(2, 2, 2));
    MakeTransform("Grandchild", &child);

    Object* clone = CloneObject(child.GetGameObject());
    ASSERT_NE(clone, nullptr);
    Transform& cloneTransform = GameObjectOf(clone).GetComponentTransform();
    EXPECT_EQ(cloneTransform.GetParent(), nullptr);
    EXPECT_EQ(cloneTransform.GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(cloneTransform.GetLocalScale(), Vector3f(2, 2, 2));
    ASSERT_EQ(cloneTransform.GetChildrenCount(), 1);
    EXPECT_STREQ(cloneTransform.GetChild(0).GetGameObject().GetName(), "Grandchild");
}

TEST_F(CloneObjectTest, CallerOwnedTableDefersEveryAwakeUntilAsked)
{
    Orvane::GameObject& go = MakeGameObject("Thing", "RefHolder");
    // Building the source may already have written awake lines; from here on the journal belongs
    // to the clone.
    Journal().clear();
    TempRemapTable remap;
    Object* clone = InstantiateObject(go, Vector3f(5, 0, 0), Quaternionf::identity, remap);
    ASSERT_NE(clone, nullptr);
    // With the caller's own table nothing has awoken yet, although the copy is complete, named
    // and, as checked below, already placed at (5, 0, 0).
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(remap.size(), 3u); // game object, transform, holder
    EXPECT_EQ(remap.find(go.GetInstanceID()), clone->GetInstanceID());
    EXPECT_EQ(GameObjectOf(clone).GetComponentTransform().GetPosition(), Vector3f(5, 0, 0));
    AwakeAndActivateClonedObjects(remap);
    // Three objects are in the table, but only the holder writes to the journal, hence one line.
    // The suffix in it shows that the clone was renamed before it awoke.
    EXPECT_EQ(Journal(), std::vector<std::string>{"awake Thing(Clone) 4"});
}

TEST_F(CloneObjectTest, RectTransformRootAwakesWithModeZeroBeforeItIsPlaced)
{
    // A mode-0 awake of a transform announces a full change (0x4B); placing then moves it.
    for (const char* transformClass : {"RectTransform", "Transform"})
    {
        // The null pointer ends the list of component class names.
        Orvane::GameObject& go = CreateGameObject("Panel", transformClass, "TransformListener", nullptr);
        Journal().clear();
        TempRemapTable remap;
        // This overload leaves the closing awake to the caller, so a full change in the journal
        // can only come from an awake during the call itself.
        ASSERT_NE(InstantiateObject(go, Vector3f(8, 0, 0), Quaternionf::identity, remap), nullptr);
        // Only the first line is judged, because placing the clone may announce a change as well.
        // The full change has to come before that, and for a plain Transform it must not be there.
        const bool awokeFirst = !Journal().empty() && Journal()[0] == "transform Panel(Clone) 0x4B";
        EXPECT_EQ(awokeFirst, std::string(transformClass) == "RectTransform") << transformClass;
    }
}

TEST_F(CloneObjectTest, FailedProductionDestroysWhatWasProducedAndReturnsNull)
{
    Orvane::GameObject& go = MakeGameObject("Thing", "Unproducible");
    // Counted with the source already alive, so an equal count afterwards means that the half-made
    // copy left nothing behind.
    const size_t before = Object::GetLoadedObjectCount();
    Unproducible::s_Refuse = true;
    EXPECT_EQ(CloneObject(go), nullptr);
    EXPECT_EQ(Object::GetLoadedObjectCount(), before);
}
} // namespace CloneTesting

namespace
{
using BehaviourScriptTesting::BehaviourScriptTest;

TEST_F(BehaviourScriptTest, ClonedScriptComponentTakesItsScriptAndAwakes)
{
    Orvane::GameObject& go = MakeObject("Scripted");
    MonoBehaviour& behaviour = Attach(go, m_LifeProbe);
    // The source's script has had its own events by now; dropping them leaves only those of the
    // clone.
    BehaviourScriptTesting::Events().clear();
    Object* clone = CloneObject(behaviour);
    ASSERT_NE(clone, nullptr);
    auto& cloneBehaviour = *static_cast<MonoBehaviour*>(clone);
    // The script lies outside the copied set, so both components refer to the same one, while each
    // has a script instance of its own.
    EXPECT_EQ(cloneBehaviour.GetScript().GetInstanceID(), behaviour.GetScript().GetInstanceID());
    EXPECT_NE(cloneBehaviour.GetInstance(), nullptr);
    EXPECT_NE(cloneBehaviour.GetInstance(), behaviour.GetInstance());
    // Both events carry the suffix, so the clone had its new name before its script first ran, and
    // Awake comes ahead of OnEnable.
    EXPECT_EQ(BehaviourScriptTesting::Events(),
              (std::vector<std::string>{"Scripted(Clone):Awake", "Scripted(Clone):OnEnable"}));
}
} // namespace
} // namespace CloneObjectTests
