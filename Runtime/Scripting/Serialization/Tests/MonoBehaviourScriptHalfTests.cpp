// A script component's transfer: the engine half, then the script half over its instance.
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediatePtr.h"
#include "Runtime/BaseClasses/Tests/FakePersistentManager.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/Serialization/Tests/ScriptFieldFixture.h"
#include "Runtime/Scripting/Serialization/TransferPPtrToMonoObject.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

namespace ScriptFieldTesting
{
namespace
{
using namespace ObjectTransferTesting;
// Other files of the merged build unit open helper namespaces with the same names globally.
using ObjectTransferTesting::WriteObject;

AllFields& FieldsOf(MonoBehaviour& behaviour)
{
    return *static_cast<AllFields*>(behaviour.GetInstance());
}
} // namespace

TEST_F(ScriptFieldTest, AnUnchangedScriptReadsIntoTheSameInstance)
{
    MonoBehaviour& behaviour = Attach(MakeObject("holder"), m_AllFields);
    AllFields& fields = FieldsOf(behaviour);
    fields.m_Int = 12;
    fields.m_String = String("twelve");
    const dynamic_array<uint8_t> bytes = WriteObject(behaviour);
    fields.m_Int = 0;
    fields.m_String = nullptr;
    MonoObject* before = behaviour.GetInstance();
    EXPECT_EQ(ReadObject<false>(behaviour, bytes), bytes.size());
    EXPECT_EQ(behaviour.GetInstance(), before);
    EXPECT_EQ(fields.m_Int, 12);
    EXPECT_EQ(fields.m_String->text, "twelve");
    EXPECT_EQ(fields.after, 1);
}

TEST_F(ScriptFieldTest, TheTypeTreeAndTheSafeReadCarryTheScriptHalf)
{
    MonoBehaviour& behaviour = Attach(MakeObject("holder"), m_AllFields);
    FieldsOf(behaviour).m_Long = 1234567890123;
    TypeTree tree;
    GenerateObjectTree(behaviour, tree);
    EXPECT_STREQ(FindNode(tree.Root(), "m_Script").Type(), "PPtr<MonoScript>");
    EXPECT_FALSE(FindNode(tree.Root(), "m_Long").IsNull());
    const dynamic_array<uint8_t> bytes = WriteObject(behaviour);

    MonoBehaviour& other = Attach(MakeObject("other"), m_AllFields);
    EXPECT_EQ(SafeReadObject(other, tree, bytes), bytes.size());
    EXPECT_EQ(FieldsOf(other).m_Long, 1234567890123);
}

TEST_F(ScriptFieldTest, AMissingScriptReadsTheEngineHalfOnly)
{
    MonoBehaviour& behaviour = Attach(MakeObject("holder"), m_AllFields);
    behaviour.SetName("named");
    dynamic_array<uint8_t> bytes = WriteObject(behaviour);
    // The script reference (after the game object reference and the enabled byte) names
    // an object that does not exist.
    const int32_t missing = 987654;
    std::memcpy(bytes.data() + 16, &missing, sizeof(missing));
    auto* fresh = Produce<MonoBehaviour>();
    const size_t end = ReadObject<false>(*fresh, bytes);
    EXPECT_EQ(fresh->GetInstance(), nullptr);
    EXPECT_STREQ(fresh->GetName(), "named");
    EXPECT_LT(end, bytes.size()); // the stored script fields are left unread
    DestroyObjectHighLevel(fresh);
}

TEST_F(ScriptFieldTest, CloningAScriptComponentCopiesItsFields)
{
    MonoBehaviour& source = Attach(MakeObject("source"), m_AllFields);
    FieldsOf(source).m_Int = 99;
    FieldsOf(source).m_Leaf = New<Leaf>(m_Leaf);
    FieldsOf(source).m_Leaf->m_Value = 5;
    // Cloning gives the copy the script first, then copies the serialized data.
    MonoBehaviour& copy = Attach(MakeObject("copy"), m_LifeProbe);
    copy.SetScriptingDataFrom(source);
    ReadObject<false>(copy, WriteObject(source));
    ASSERT_NE(copy.GetInstance(), source.GetInstance());
    EXPECT_EQ(FieldsOf(copy).m_Int, 99);
    ASSERT_NE(FieldsOf(copy).m_Leaf.Get(), nullptr);
    EXPECT_NE(FieldsOf(copy).m_Leaf.Get(), FieldsOf(source).m_Leaf.Get());
    EXPECT_EQ(FieldsOf(copy).m_Leaf->m_Value, 5);
}

// Script components are one class to the engine: the copy compares their scripts' layouts
// and leaves a destination of another layout as it was.
TEST_F(ScriptFieldTest, ASerializedCopyBetweenScriptComponentsNeedsTheSameFieldLayout)
{
    MonoBehaviour& source = Attach(MakeObject("source"), m_AllFields);
    FieldsOf(source).m_Int = 41;
    MonoBehaviour& same = Attach(MakeObject("same"), m_AllFields);
    MonoBehaviour& other = Attach(MakeObject("other"), m_LifeProbe);
    MonoObject* otherInstance = other.GetInstance();
    {
        CapturedLog log;
        CopySerialized(source, other);
        EXPECT_EQ(log.Count("Source and Destination Types do not match"), 1u) << log.Text();
    }
    EXPECT_EQ(other.GetInstance(), otherInstance);
    EXPECT_EQ(mono_object_get_class(other.GetInstance()), m_LifeProbe);
    {
        CapturedLog log;
        CopySerialized(source, same);
        EXPECT_EQ(log.Text().find("do not match"), std::string::npos) << log.Text();
    }
    EXPECT_EQ(FieldsOf(same).m_Int, 41);
}

TEST_F(ScriptFieldTest, AReferenceReadOnTheLoadingThreadGivesAPreallocatedObjectsWrapper)
{
    FakePersistentManager persistent;
    SetPersistentManager(&persistent);
    auto* notYetLoaded = ORVANE_NEW(Orvane::GameObject, kMemBaseObject)(kMemBaseObject, kCreateObjectDefault);
    Object::CalculateCachedClassID(notYetLoaded);
    const int id = 424242;
    persistent.loadable[id] = notYetLoaded;

    EXPECT_EQ(TransferPPtrToMonoObject(0, nullptr, nullptr, kThreadedSerialization), nullptr);
    MonoObject* wrapper = TransferPPtrToMonoObject(id, nullptr, nullptr, kThreadedSerialization);
    EXPECT_EQ(Object::IDToPointer(id), notYetLoaded);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper, Scripting::ScriptingWrapperFor(notYetLoaded));
    // A loaded object is found in the table without asking the persistent manager again.
    EXPECT_EQ(TransferPPtrToMonoObject(id, nullptr, nullptr, kThreadedSerialization), wrapper);
    EXPECT_EQ(persistent.readCount, 1);
    SetPersistentManager(nullptr);
    DestroyObjectHighLevel(notYetLoaded);
}
} // namespace ScriptFieldTesting
