/*
 * Requests built-in resources the way a script does, by scripting type and path, and pins down
 * when a wrapper, a null, a log line or an exception comes back. The fixture rebuilds the resource
 * manager for each test, and Stand plants live objects under the instance IDs that the manager's
 * table hands out. The tests compare each result with the wrapper of the planted object and read
 * the messages through CapturedLog.
 */
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr ClassIDType kTexture2D = 28;

class BuiltinResourceScriptingTest : public ScriptingTesting::ScriptingManagerTest
{
protected:
    void SetUp() override
    {
        ScriptingManagerTest::SetUp();
        InitPathNamePersistentManager();
        // Drops a singleton that may already exist, so that the table Stand reads is filled afresh
        // for each test.
        BuiltinResourceManager::StaticDestroy();
        BuiltinResourceManager::StaticInitialize();
        BuiltinResourceManager::InitializeAllResources();
    }
    void TearDown() override
    {
        // The resource manager goes first, while the scripting and persistent managers that were
        // set up before it still exist.
        BuiltinResourceManager::StaticDestroy();
        ScriptingManagerTest::TearDown();
        CleanupPersistentManager();
    }
    // A live object standing in for what the resource file would load for (class, name).
    Object* Stand(ClassIDType registeredAs, const char* name, ClassIDType actual)
    {
        // The ID comes from the table entry for registeredAs, but the object is made as actual.
        // Passing two different classes plants an object of the wrong type under a valid entry, as
        // with class 48 and Font.shader below.
        const int id = GetBuiltinResourceManager().GetResourceInstanceID(registeredAs, name);
        return Object::Produce(actual, id, kMemBaseObject, kCreateObjectDefault);
    }
    ScriptingObjectPtr TypeOf(const char* nameSpace, const char* name) const
    {
        return scripting_class_get_object(ClassNamed(nameSpace, name));
    }
};
} // namespace

TEST_F(BuiltinResourceScriptingTest, FetchesTheWrapperOnlyForTheRegisteredClassAndAMatchingType)
{
    Object* soft = Stand(kTexture2D, "Soft.psd", kTexture2D);
    // A texture where the table names a shader: the class check refuses it.
    Stand(48, "Font.shader", kTexture2D);
    const ScriptingObjectPtr softWrapper = Scripting::ScriptingWrapperFor(soft);
    ASSERT_NE(softWrapper, nullptr);

    struct Case
    {
        const char* nameSpace;
        const char* type;
        const char* path;
        ScriptingObjectPtr expected;
        bool logged;
    };
    const Case cases[] = {
        {"OrvaneEngine", "Texture2D", "Soft.psd", softWrapper, false},
        // The table is keyed by the exact class: a base class names another entry.
        {"OrvaneEngine", "Texture", "Soft.psd", nullptr, true},
        {"OrvaneEngine", "Texture2D", "Font.shader", nullptr, true},
        {"OrvaneEngine", "Texture2D", "Missing.psd", nullptr, true},
        // Not an engine class: no entry can match, nothing is fetched.
        {"System", "String", "Soft.psd", nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + c.path);
        // A fresh log for each case, so that a message from one row cannot satisfy the next.
        CapturedLog log;
        EXPECT_EQ(GetScriptingBuiltinResource(TypeOf(c.nameSpace, c.type), c.path), c.expected);
        EXPECT_EQ(log.Contains(std::string("The resource ") + c.path + " could not be loaded from the resource file!"),
                  c.logged)
            << log.Text();
    }
}

TEST_F(BuiltinResourceScriptingTest, AnEmptyPathRaisesAnArgumentException)
{
    try
    {
        // The call has to throw; without the failure recorded after it, a plain return would let
        // the test pass.
        GetScriptingBuiltinResource(TypeOf("OrvaneEngine", "Texture2D"), "");
        ADD_FAILURE() << "no exception";
    }
    catch (MonoException& exception)
    {
        EXPECT_STREQ(scripting_class_get_name(scripting_object_get_class(&exception)), "ArgumentException");
        EXPECT_EQ(exception.GetMessage(), "Invalid path");
    }
}

TEST_F(BuiltinResourceScriptingTest, AManagerOtherThanTheSingletonIsAskedWhenGiven)
{
    Object* soft = Stand(kTexture2D, "Soft.psd", kTexture2D);
    BuiltinResourceManager empty;
    CapturedLog log;
    // Before its table is filled only the early names are tried; none is registered.
    EXPECT_EQ(GetScriptingBuiltinResourceFromManager(empty, TypeOf("OrvaneEngine", "Texture2D"), "Soft.psd"), nullptr);
    EXPECT_TRUE(log.Contains("The resource Soft.psd could not be loaded from the resource file!"));
    log.Clear();
    // Arial.ttf gives null as well, yet without a log line, so an empty log does not mean that the
    // resource was found.
    EXPECT_EQ(GetScriptingBuiltinResourceFromManager(empty, TypeOf("OrvaneEngine", "Texture2D"), "Arial.ttf"), nullptr);
    EXPECT_EQ(log.Text(), "");
    // The same request to the filled singleton finds the object, so the null above came from the
    // manager passed in.
    EXPECT_EQ(GetScriptingBuiltinResourceFromManager(GetBuiltinResourceManager(), TypeOf("OrvaneEngine", "Texture2D"),
                                                     "Soft.psd"),
              Scripting::ScriptingWrapperFor(soft));
}
