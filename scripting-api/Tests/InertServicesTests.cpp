// The services this player only pretends to have: security prefetches and verification, the
// profiler's switches, and the run-time undo.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Profiler.h"
#include "scripting-api/Security.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::Profiler;
using OrvaneEngine::Security;

// Copies the bytes into a new one-dimensional script array with elements of one byte and returns
// it in a reference that holds it. The tests call Get() on the temporary result, which lives until
// the end of the full expression, so the raw pointer holds for the call it is passed to and must
// not be kept.
ScriptRef<MonoArray> BytesOf(const std::vector<uint8_t>& bytes)
{
    ScriptRef<MonoArray> array(
        scripting_array_new(mono_orvane_class_for_cpp_type(typeid(uint8_t)), 1, static_cast<intptr_t>(bytes.size())));
    for (size_t i = 0; i < bytes.size(); ++i)
        array->data[i] = bytes[i];
    return array;
}

using InertServicesTest = ScriptingApiTest;

TEST_F(InertServicesTest, TokenToHexFormatsTheFirstEightBytesOnly)
{
    // Null reads as no token, with an empty string and no exception.
    EXPECT_EQ(Security::TokenToHex(nullptr), "");
    // Seven bytes are one short of the eight needed, so nothing is formatted, not even the bytes
    // that are there.
    EXPECT_EQ(Security::TokenToHex(BytesOf({1, 2, 3, 4, 5, 6, 7}).Get()), "");
    // Nine bytes go in and sixteen digits come out: 0x01 keeps its leading zero, letters are upper
    // case, and the ninth byte, 0x99, is dropped.
    EXPECT_EQ(Security::TokenToHex(BytesOf({0x01, 0xAB, 0x00, 0xFF, 0x10, 0x20, 0x30, 0x7F, 0x99}).Get()),
              "01AB00FF1020307F");
    EXPECT_TRUE(Security::PrefetchSocketPolicy("127.0.0.1", 843));
    EXPECT_EQ(Security::LoadAndVerifyAssembly(BytesOf({1}).Get()), nullptr);
    // rfind with start position 0 can match only at the front, so a result of 0 means the text
    // begins with the exception's name. The rest of the message is left open.
    EXPECT_EQ(ScriptExceptionRaisedBy([] { Security::GetOrvaneCrossDomainHelperMethod("Parse"); })
                  .rfind("SecurityException: ", 0),
              0u);
}

TEST_F(InertServicesTest, TheProfilerRefusesToBeSwitchedOn)
{
    // The capture must be in place before the setters run, since the count below covers what they
    // log.
    CapturedLog log;
    EXPECT_TRUE(Profiler::get_supported());
    Profiler::set_enabled(true);
    Profiler::set_enableBinaryLog(true);
    Profiler::set_logFile("profile.log");
    EXPECT_FALSE(Profiler::get_enabled());
    EXPECT_FALSE(Profiler::get_enableBinaryLog());
    EXPECT_EQ(Profiler::get_logFile(), nullptr);
    // One message for each of the three setters. The count is taken before the sample calls, so it
    // says nothing about what those log.
    EXPECT_EQ(log.Count("Profiler is not supported in this build"), 3u);
    Profiler::BeginSample("work");
    Profiler::EndSample();
    EXPECT_EQ(Profiler::get_usedHeapSize(), 0u);
}
} // namespace
} // namespace ScriptingApiTesting
