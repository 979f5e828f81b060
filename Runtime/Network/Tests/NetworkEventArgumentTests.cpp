/*
 * Sends engine messages to script handlers built at run time and checks in what form the argument
 * reaches them: as a player value, a plain integer or a boxed object. AttachHandlers makes a class
 * whose methods are all run by HearArgument, which reads the argument as the handler's parameter
 * declares it and adds a line of text to the list behind Heard. The tests send a message and
 * compare the whole list with the lines they expect. That list outlives a test, so the fixture
 * empties it before and after each one, and looped cases empty it before each send.
 */
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Network/NetworkEvents.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace NetworkEventArgumentTests
{
// HearArgument is called through a plain function pointer and has no fixture to write to, so it
// leaves its lines in this one static list.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// The C++ type behind every script class AttachHandlers builds. It needs no members, as the
// handlers keep nothing in the instance.
struct PlayerEventProbe : OrvaneEngine::MonoBehaviour
{
};

// Records what the handler's first parameter holds, read as the parameter declares it: a
// player value, an integer, or an object (then its class and boxed integer).
MonoObject* HearArgument(MonoMethod* method, MonoObject*, void** args)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    // The declared class decides how args[0] may be read: for a value type it points at the
    // value's bytes, for a reference type it is the object pointer itself. Only the first
    // parameter is looked at, so a handler must have one.
    MonoClass* parameter = scripting_class_from_type(scripting_method_get_nth_argumenttype(method, 0));
    std::string line = std::string(mono_method_get_name(method)) + " ";
    if (parameter == core.networkPlayer)
        line += "player " + std::to_string(static_cast<const OrvaneEngine::Layout::NetworkPlayer*>(args[0])->index);
    else if (parameter == ManagedBinding::ClassOf<int32_t>())
        line += "int " + std::to_string(*static_cast<const int32_t*>(args[0]));
    else
    {
        auto* boxed = static_cast<MonoObject*>(args[0]);
        // The object's own class, not the declared parameter, tells which type the value was boxed
        // as; the name goes into the line so that a wrong box shows up in the comparison.
        MonoClass* held = mono_object_get_class(boxed);
        const std::string name = mono_class_get_name(held);
        std::string value;
        if (name == "Boolean")
            value = *static_cast<const uint8_t*>(mono_object_unbox(boxed)) != 0 ? "true" : "false";
        else if (name == "Single")
        {
            float number = 0.0f;
            std::memcpy(&number, mono_object_unbox(boxed), sizeof(number));
            value = std::to_string(number);
        }
        else
        {
            // Reached for every other class, a boxed NetworkPlayer among them, whose index is read
            // as a 32-bit integer. A type whose value is smaller than four bytes would need a
            // branch of its own.
            int32_t number = 0;
            std::memcpy(&number, mono_object_unbox(boxed), sizeof(number));
            value = std::to_string(number);
        }
        line += "object " + name + " " + value;
    }
    Heard().push_back(line);
    return nullptr;
}

class NetworkEventArgumentTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        BehaviourScriptTest::SetUp();
        Heard().clear();
        // A null class would never match a handler's parameter in HearArgument, and the tests
        // would hand it to AttachHandlers as a parameter type, so the test stops here instead.
        ASSERT_NE(GetCoreScriptingClasses().networkPlayer, nullptr);
    }

    void TearDown() override
    {
        Heard().clear();
        BehaviourScriptTest::TearDown();
    }

    // A script whose handlers take the given parameter classes, on a game object of its own.
    Orvane::GameObject& AttachHandlers(const char* className,
                                       const std::vector<std::pair<const char*, MonoClass*>>& handlers)
    {
        // The class name also serves as the game object's name. Each test uses a different one.
        MonoClass* klass = ManagedClassBuilder(m_TestImage, "Tests", className)
                               .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                               .CppType<PlayerEventProbe>();
        for (const auto& [name, parameter] : handlers)
        {
            ManagedClassBuilder::MethodSpec method{name};
            method.params = {parameter};
            // All handlers share one invoker; the method's name at the start of each line tells
            // them apart.
            method.invoker = &HearArgument;
            // A second builder on the finished class adds the method. All of them are in place
            // before Attach, so the script never exists with only part of its handlers.
            ManagedClassBuilder(klass).AddMethod(method);
        }
        Orvane::GameObject& go = MakeObject(className);
        Attach(go, klass);
        return go;
    }
};

// The messages carry a bare integer in each case; only the handler's parameter decides whether it
// arrives wrapped as a player. One script holds all three handlers, and comparing with a one-line
// list also shows that the other two stayed silent.
TEST_F(NetworkEventArgumentTest, APlayerHandlerGetsAPlayerValueAndAnIntegerHandlerTheIndex)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    MonoClass* integer = ManagedBinding::ClassOf<int32_t>();
    AttachHandlers("PlayerHandlers", {{"OnPlayerConnected", core.networkPlayer},
                                      {"OnServerInitialized", core.networkPlayer},
                                      {"OnPlayerDisconnected", integer}});
    struct Case
    {
        MessageIdentifier* message;
        int player;
        const char* heard;
    } cases[] = {
        {&kPlayerConnected, 3, "OnPlayerConnected player 3"},
        {&kServerInitialized, 0, "OnServerInitialized player 0"},
        {&kServerInitialized, -2, "OnServerInitialized player -2"}, // the relay proxy's player
        {&kPlayerDisconnected, 5, "OnPlayerDisconnected int 5"},
    };
    for (const Case& c : cases)
    {
        Heard().clear();
        SendToAllNetworkViews(*c.message, c.player);
        EXPECT_EQ(Heard(), (std::vector<std::string>{c.heard})) << c.heard;
    }
}

// An object parameter is accepted for any message; it must get a boxed value of the message's
// type, not the address of the integer read as an object.
TEST_F(NetworkEventArgumentTest, AnObjectHandlerGetsTheValueBoxedAsThePlayerType)
{
    // Both sends go into one list without clearing, so the order is checked too. The integer sent
    // must come out boxed as NetworkPlayer, not as Int32: 4 gives "object NetworkPlayer 4".
    ScriptingClassPtr object = mono_orvane_defaults().objectClass;
    AttachHandlers("ObjectHandlers", {{"OnPlayerConnected", object}, {"OnPlayerDisconnected", object}});
    SendToAllNetworkViews(kPlayerConnected, 4);
    SendToAllNetworkViews(kPlayerDisconnected, 2);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"OnPlayerConnected object NetworkPlayer 4",
                                                 "OnPlayerDisconnected object NetworkPlayer 2"}));
}
// A boolean or float message reaches a plain object parameter boxed as its own type: its value
// is no object, so passed as it stands its address would be read as one.
TEST_F(NetworkEventArgumentTest, AnObjectHandlerGetsABooleanOrFloatMessageBoxed)
{
    ScriptingClassPtr object = mono_orvane_defaults().objectClass;
    // The object is kept because these messages are sent to it directly and not through
    // SendToAllNetworkViews.
    Orvane::GameObject& go =
        AttachHandlers("ValueHandlers", {{"OnApplicationPause", object}, {"OnJointBreak", object}});
    struct Case
    {
        const MessageIdentifier* message;
        // Chooses between SetFloat and SetBool below; a boolean case stores its value as 1.0 for
        // true and 0.0 for false.
        bool isFloat;
        float value;
        const char* heard;
    } cases[] = {
        {&kPlayerPause, false, 1.0f, "OnApplicationPause object Boolean true"},
        {&kPlayerPause, false, 0.0f, "OnApplicationPause object Boolean false"},
        {&kJointBreak, true, 2.5f, "OnJointBreak object Single 2.500000"},
    };
    for (const Case& c : cases)
    {
        Heard().clear();
        MessageData data;
        if (c.isFloat)
            data.SetFloat(c.value);
        else
            data.SetBool(c.value != 0.0f);
        go.SendMessageAny(*c.message, data);
        EXPECT_EQ(Heard(), (std::vector<std::string>{c.heard})) << c.heard;
    }
}
} // namespace NetworkEventArgumentTests
