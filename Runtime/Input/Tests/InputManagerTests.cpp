/*
 * Drives the input manager frame by frame on a hand-set clock and checks how keys, joystick
 * positions and mouse motion become axis values, and how the axes are named, stored and upgraded.
 * A test feeds raw state in, calls Frame to advance the time and evaluate the axes, reads the
 * results, and calls EndFrame to drop what belongs to that frame only. Keyboard axes ramp by the
 * delta time, so the length passed to Frame determines the expected numbers. The time manager has
 * to be in the context as well as the input manager.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/Testing/ManualClock.h"
#include "Runtime/Input/TimeManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace ObjectModelTesting;
using namespace ObjectTransferTesting;

namespace
{
class InputManagerTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        time = Produce<TimeManager>();
        time->Reset();
        // The two special frames that follow a reset are used up here. From then on the delta time
        // is the dt a test passes to Frame, as long as it stays below the maximum timestep.
        time->ResetTime(true);
        time->Update(); // the frame after the reset: no advance
        clock.Advance(0.02);
        time->Update(); // the first after a pause: the nominal 0.02 s
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        input = Produce<InputManager>();
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
    }

    // One frame of dt seconds: time, then the axes, then the end of the frame.
    void Frame(double dt)
    {
        // The time goes first because the axes ramp by this frame's delta. EndFrame is left to the
        // test, so that pressed and released flags, typed text and mouse motion can be read before
        // they are cleared.
        clock.Advance(dt);
        time->Update();
        input->ProcessInput();
    }
    void EndFrame() { input->InputEndFrame(); }
    void Hold(const char* key, bool down) { input->SetKeyState(StringToKey(key), down); }

    // Its constructor installs the clock as the time source, so it is in force before SetUp
    // creates the managers.
    ManualClock clock{10.0};
    TimeManager* time = nullptr;
    InputManager* input = nullptr;
};

// Keeps duplicates and order, since several axes may share a name and the tests compare the full
// sequence.
std::vector<std::string> AxisNames(const InputManager::Axes& axes)
{
    std::vector<std::string> names;
    for (const InputAxis& axis : axes)
        names.push_back(axis.GetName());
    return names;
}
} // namespace

TEST(KeyNames, TheTableNamesEveryKeyAndTheMapTakesTheNamesBack)
{
    SetupKeyNameMapping();
    struct Case
    {
        // The rows sample the ends of the code ranges. Joystick buttons are 350 + (joystick - 1) *
        // 20 + button: joystick 11 button 19 is 350 + 200 + 19 = 569, and the code after it has no
        // name.
        int code;
        const char* name;
    } cases[] = {
        {8, "backspace"},
        {27, "escape"},
        {32, "space"},
        {33, "!"},
        {34, "\""},
        {64, "@"},
        {92, "\\"},
        {97, "a"},
        {122, "z"},
        {127, "delete"},
        {160, "world 0"},
        {255, "world 95"},
        {256, "[0]"},
        {271, "enter"},
        {272, "equals"},
        {273, "up"},
        {281, "page down"},
        {282, "f1"},
        {296, "f15"},
        {300, "numlock"},
        {304, "left shift"},
        {306, "left ctrl"},
        {322, "undo"},
        {323, "mouse 0"},
        {329, "mouse 6"},
        {330, "joystick button 0"},
        {349, "joystick button 19"},
        {350, "joystick 1 button 0"},
        {569, "joystick 11 button 19"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(KeyToString(c.code), c.name) << c.code;
        EXPECT_EQ(StringToKey(c.name), c.code) << c.name;
    }
    // Gaps inside the table answer like codes outside it, with an empty string, so callers need no
    // range check of their own.
    for (int unnamed : {0, 7, 10, 37, 65, 90, 128, 159, 297, 299})
        EXPECT_EQ(KeyToString(unnamed), "") << unnamed;
    EXPECT_EQ(KeyToString(570), "");
    EXPECT_EQ(KeyToString(-1), "");
    EXPECT_EQ(StringToKey(""), 0);
    // An unknown name gives 0, a code that has no name itself, so 0 can stand for "no key" in an
    // axis.
    EXPECT_EQ(StringToKey("no such key"), 0);
    EXPECT_EQ(StringToKey("A"), 0); // names are lower case
}

TEST_F(InputManagerTest, TheDefaultAxesComeInTheirOrderWithTheInterfaceAxesLast)
{
    EXPECT_EQ(AxisNames(input->GetAxes()),
              (std::vector<std::string>{"Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Mouse X",
                                        "Mouse Y", "Mouse ScrollWheel", "Horizontal", "Vertical", "Fire1", "Fire2",
                                        "Fire3", "Jump", "Submit", "Submit", "Cancel"}));
    // Names repeat, so the axes are picked by index: 0 to 8 are the keyboard and mouse axes, 9 to
    // 14 repeat the names of the first six, and 15 to 17 are the interface axes.
    const InputAxis& horizontal = input->GetAxes()[0];
    EXPECT_EQ(horizontal.GetPositiveKey(), StringToKey("right"));
    EXPECT_EQ(horizontal.GetAltNegativeKey(), StringToKey("a"));
    EXPECT_EQ(horizontal.GetSensitivity(), 3.0f);
    EXPECT_TRUE(horizontal.GetSnap());
    const InputAxis& jump = input->GetAxes()[5];
    EXPECT_EQ(jump.GetAltPositiveKey(), 0);
    EXPECT_EQ(jump.GetGravity(), 1000.0f);
    const InputAxis& joystickVertical = input->GetAxes()[10];
    EXPECT_EQ(joystickVertical.GetType(), InputAxis::kJoystickAxis);
    EXPECT_FLOAT_EQ(joystickVertical.GetDeadZone(), 0.19f);
    EXPECT_TRUE(joystickVertical.GetInvert());
    EXPECT_EQ(input->GetAxes()[16].GetPositiveKey(), StringToKey("enter"));
}

TEST_F(InputManagerTest, AHeldKeyRampsTheAxisUpAndGravityBringsItBackToExactlyZero)
{
    Hold("right", true);
    Frame(0.1);
    // Sensitivity 3 times 0.1 s gives 0.3, while the raw value ignores the ramp and is 1 at once.
    EXPECT_NEAR(input->GetAxis("Horizontal"), 0.3f, 1e-5);
    EXPECT_EQ(input->GetAxisRaw("Horizontal"), 1.0f);
    EndFrame();
    // Three more frames would bring 0.3 to 1.2, so the value has to stop at 1.
    Frame(0.1);
    Frame(0.1);
    Frame(0.1); // more than 1/3 s held
    EXPECT_EQ(input->GetAxis("Horizontal"), 1.0f);
    Frame(0.1);
    EXPECT_EQ(input->GetAxis("Horizontal"), 1.0f);

    Hold("right", false);
    Frame(0.1);
    EXPECT_EQ(input->GetAxisRaw("Horizontal"), 0.0f);
    // Gravity takes 0.3 off per frame: 0.7, 0.4, 0.1. The fourth step would reach -0.2, and
    // without a stop at zero the value would swing around it forever.
    EXPECT_NEAR(input->GetAxis("Horizontal"), 0.7f, 1e-5);
    Frame(0.1);
    Frame(0.1);
    EXPECT_GT(input->GetAxis("Horizontal"), 0.0f);
    Frame(0.1); // 0.4 s after the release: landed, not crossed
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.0f);
    Frame(0.1);
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.0f);
}

TEST_F(InputManagerTest, SnapJumpsToZeroWhenTheOtherDirectionIsPressed)
{
    Hold("d", true);
    Frame(0.1);
    EndFrame();
    Frame(0.0666667);
    EndFrame();
    // 3 * (0.1 + 0.0666667) = 0.5, a clearly positive value for the snap to discard.
    EXPECT_NEAR(input->GetAxis("Horizontal"), 0.5f, 1e-4);
    Hold("d", false);
    Hold("left", true);
    Frame(0.1);
    // The frame of the snap ends at exactly 0. Without the snap, 0.5 would only have come down to
    // 0.2. The ramp to the other side starts a frame later, at -3 * 0.1 = -0.3.
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(input->GetAxisRaw("Horizontal"), -1.0f);
    EndFrame();
    Frame(0.1);
    EXPECT_NEAR(input->GetAxis("Horizontal"), -0.3f, 1e-5);
}

TEST_F(InputManagerTest, BothDirectionsHeldLeaveTheValueAndZeroTheRawValue)
{
    Hold("right", true);
    Frame(0.1);
    Hold("left", true);
    Frame(0.1);
    // Neither sensitivity nor gravity acts while both keys are down: gravity would have taken the
    // 0.3 back to 0 in this frame. In the raw value +1 and -1 cancel.
    EXPECT_NEAR(input->GetAxis("Horizontal"), 0.3f, 1e-5);
    EXPECT_EQ(input->GetAxisRaw("Horizontal"), 0.0f);
}

TEST_F(InputManagerTest, AKeyPressedAndReleasedBetweenFramesCountsForThatFrame)
{
    Hold("left ctrl", true);
    Hold("left ctrl", false);
    Frame(0.02);
    // GetKey tells the state now, which is up. The button and axis queries also count a press
    // since the last EndFrame, so a tap shorter than a frame is not lost.
    EXPECT_FALSE(input->GetKey(StringToKey("left ctrl")));
    EXPECT_TRUE(input->GetButton("Fire1"));
    EXPECT_TRUE(input->GetButtonDown("Fire1"));
    EXPECT_TRUE(input->GetButtonUp("Fire1"));
    EXPECT_EQ(input->GetAxisRaw("Fire1"), 1.0f);
    EXPECT_TRUE(input->GetAnyKey());
    EXPECT_TRUE(input->GetAnyKeyThisFrame());
    EndFrame();
    Frame(0.02);
    EXPECT_FALSE(input->GetButton("Fire1"));
    EXPECT_FALSE(input->GetButtonUp("Fire1"));
    EXPECT_FALSE(input->GetAnyKey());
}

TEST_F(InputManagerTest, JoystickAxesHaveADeadZoneAndSaturate)
{
    struct Case
    {
        // Beyond the dead zone of 0.19 the rest is stretched over the full range: (0.595 - 0.19) /
        // (1 - 0.19) = 0.405 / 0.81 = 0.5. A position exactly on the edge still gives 0, and
        // larger ones are capped at 1 with their sign kept.
        float position;
        float expect;
    } cases[] = {{0.1f, 0.0f}, {0.595f, 0.5f}, {2.0f, 1.0f}, {-0.595f, -0.5f}, {-3.0f, -1.0f}, {0.19f, 0.0f}};
    for (const Case& c : cases)
    {
        input->SetJoystickPosition(1, 0, c.position);
        Frame(0.02);
        EXPECT_NEAR(input->GetAxis("Horizontal"), c.expect, 1e-5) << c.position;
        EXPECT_NEAR(input->GetAxisRaw("Horizontal"), c.expect, 1e-5) << c.position; // raw is the value here
    }
}

TEST_F(InputManagerTest, TheDefaultVerticalJoystickAxisIsInverted)
{
    // Joystick 2 moves the default axis just as joystick 1 does in the test above. The position is
    // set once, so both frames read the same stored 1.0; inverting it in place would turn the
    // second result into +1.
    input->SetJoystickPosition(2, 1, 1.0f);
    Frame(0.02);
    EXPECT_EQ(input->GetAxis("Vertical"), -1.0f);
    Frame(0.02); // the inversion does not accumulate
    EXPECT_EQ(input->GetAxis("Vertical"), -1.0f);
}

TEST_F(InputManagerTest, JoystickZeroHoldsTheLargestMagnitudeOverAllJoysticks)
{
    input->SetJoystickPosition(1, 4, 0.5f);
    input->SetJoystickPosition(2, 4, -0.75f);
    input->SetJoystickPosition(3, 4, 0.75f); // a tie: the first joystick keeps it
    input->SetJoystickPosition(5, 27, 0.25f);
    input->SetJoystickPosition(0, 9, 0.9f);  // joystick 0 is recomputed
    input->SetJoystickPosition(12, 0, 1.0f); // outside: ignored
    input->ProcessInput();
    // The merged value keeps the sign of the winner, -0.75 and not 0.75. The 0.9 written to
    // joystick 0 itself is lost, because no other joystick moved axis 9.
    EXPECT_EQ(input->GetJoystickPosition(0, 4), -0.75f);
    EXPECT_EQ(input->GetJoystickPosition(0, 27), 0.25f);
    EXPECT_EQ(input->GetJoystickPosition(0, 9), 0.0f);
    EXPECT_EQ(input->GetJoystickPosition(12, 0), 0.0f);
    // Axis 27 is stored above, while axis 28 is past the end and reads as 0.
    EXPECT_EQ(input->GetJoystickPosition(1, 28), 0.0f);
}

TEST_F(InputManagerTest, TwoAxesOfOneNameAnswerTogether)
{
    Hold("joystick button 0", true);
    Frame(0.02);
    EXPECT_TRUE(input->GetButton("Fire1"));
    EXPECT_TRUE(input->GetButtonDown("Fire1"));
    EXPECT_FALSE(input->GetButton("Fire2"));
    EXPECT_EQ(input->GetAxis("Fire1"), 1.0f); // the joystick axis, capped; the keyboard one stays 0
    EndFrame();

    // Keyboard axis up to 0.1, joystick axis down to 0.9: the larger magnitude answers.
    Hold("joystick button 0", false);
    Hold("left ctrl", true);
    // At 1000 per second, 0.0001 s moves a value by 0.1: the keyboard axis rises from 0 to 0.1 and
    // the joystick axis falls from 1 to 0.9. GetAxis returns 0.9, neither the first axis found nor
    // the sum, while GetButton is true as soon as one axis of the name is pressed.
    Frame(0.0001);
    EXPECT_TRUE(input->GetButton("Fire1"));
    EXPECT_NEAR(input->GetAxes()[2].GetValue(), 0.1f, 1e-4);
    EXPECT_NEAR(input->GetAxis("Fire1"), 0.9f, 1e-4);
    EXPECT_FALSE(input->GetButton("no such axis"));
    EXPECT_EQ(input->GetAxis("no such axis"), 0.0f);
}

TEST_F(InputManagerTest, MouseAxesScaleTheFramesMotionWithoutClamping)
{
    // Motion is multiplied by 0.1, so 30 becomes 3, well beyond the limit of 1 that other axes
    // have. The four values differ to tell the components apart: the scroll result is -5 * 0.1,
    // whereas the third component would have given 0.2.
    input->SetMouseDelta(Vector4f(30.0f, -20.0f, 2.0f, -5.0f));
    Frame(0.02);
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse Y"), -2.0f);
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse ScrollWheel"), -0.5f); // axis 2: the vertical scroll
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Mouse X"), 3.0f);
    EndFrame();
    // Motion belongs to one frame: after EndFrame the axis is 0 at once, without a ramp down.
    Frame(0.02);
    EXPECT_EQ(input->GetAxis("Mouse X"), 0.0f);
}

TEST_F(InputManagerTest, TheEndOfTheFrameAndAnAxisResetClearWhatTheyOwn)
{
    Hold("space", true);
    input->SetInputString("typed");
    input->SetMouseDelta(Vector4f(1, 1, 1, 1));
    input->SetJoystickPosition(1, 0, 1.0f);
    Frame(0.02);
    EndFrame();
    // The end of a frame clears the pressed flag but not the held state, or a held key would need
    // a new press in each frame.
    EXPECT_TRUE(input->GetKey(StringToKey("space")));
    EXPECT_FALSE(input->GetKeyDown(StringToKey("space")));
    EXPECT_EQ(input->GetInputString(), "");
    EXPECT_EQ(input->GetMouseDelta().x, 0.0f);

    // The reset goes further than the end of the frame: held keys, axis values and joystick
    // positions are dropped too.
    input->ResetInputAxes();
    EXPECT_FALSE(input->GetKey(StringToKey("space")));
    EXPECT_EQ(input->GetAxis("Jump"), 0.0f);
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(input->GetJoystickPosition(1, 0), 0.0f);
}

TEST_F(InputManagerTest, AxesRoundTripWithKeysStoredAsNames)
{
    InputManager::Axes& axes = input->GetAxes();
    axes.resize(2);
    axes[0].SetSensitivity(2.5f);
    axes[1].SetName("Strafe");
    axes[1].MakeAnalogKey("e", "q", "", "joystick 3 button 7");
    axes[1].SetJoystickNumber(3);

    const dynamic_array<uint8_t> bytes = WriteObject(*input);
    const std::string stream(bytes.begin(), bytes.end());
    // The stream holds key names as text, not codes, so the names are what has to stay stable for
    // stored settings.
    EXPECT_NE(stream.find("joystick 3 button 7"), std::string::npos);
    EXPECT_NE(stream.find("right"), std::string::npos);

    ExpectRoundTripsAllWays<InputManager>(
        *input, [] { return Produce<InputManager>(); },
        [](InputManager& loaded)
        {
            ASSERT_EQ(AxisNames(loaded.GetAxes()), (std::vector<std::string>{"Horizontal", "Strafe"}));
            const InputAxis& strafe = loaded.GetAxes()[1];
            EXPECT_EQ(strafe.GetPositiveKey(), StringToKey("e"));
            EXPECT_EQ(strafe.GetNegativeKey(), StringToKey("q"));
            EXPECT_EQ(strafe.GetAltPositiveKey(), 0);
            // Joystick 3 button 7 is 350 + 40 + 7 = 397.
            EXPECT_EQ(strafe.GetAltNegativeKey(), 350 + 2 * 20 + 7);
            EXPECT_EQ(strafe.GetJoystickNumber(), 3);
            EXPECT_TRUE(strafe.GetSnap());
            EXPECT_EQ(loaded.GetAxes()[0].GetSensitivity(), 2.5f);
            // The name hash is computed again after the transfer.
            EXPECT_EQ(loaded.GetAxes()[1].GetNameHash(), InputAxis("Strafe").GetNameHash());
        });
}

TEST_F(InputManagerTest, UnknownKeyNamesReadAsNoKey)
{
    InputManager::Axes& axes = input->GetAxes();
    axes.resize(1);
    axes[0].MakeButton("x", "y");
    dynamic_array<uint8_t> bytes = WriteObject(*input);
    // Rename "x" to "?" in place: still a one-character name, but now one the map knows; and
    // "y" to a byte that no key is called.
    std::string stream(bytes.begin(), bytes.end());
    // A string is stored as a four-byte length, low byte first, and then its characters. Searching
    // with the length finds the one-letter name and not an "x" inside a longer word. The size 5 is
    // given explicitly because the zeros would otherwise end the literal.
    const size_t positive = stream.find(std::string("\x01\0\0\0x", 5));
    const size_t altPositive = stream.find(std::string("\x01\0\0\0y", 5));
    ASSERT_NE(positive, std::string::npos);
    ASSERT_NE(altPositive, std::string::npos);
    // Offset 4 skips the length and lands on the character. The length stays 1, so what follows in
    // the stream keeps its place.
    bytes[positive + 4] = '?';
    bytes[altPositive + 4] = '%';
    TypeTree tree;
    GenerateObjectTree(*input, tree);
    InputManager* loaded = Produce<InputManager>();
    SafeReadObject(*loaded, tree, bytes);
    ASSERT_EQ(loaded->GetAxes().size(), 1u);
    EXPECT_EQ(loaded->GetAxes()[0].GetPositiveKey(), StringToKey("?"));
    // '%' is character 37, one of the codes without a name in the key table, so it reads as 0 and
    // the rest of the axis still loads.
    EXPECT_EQ(loaded->GetAxes()[0].GetAltPositiveKey(), 0);
}

TEST_F(InputManagerTest, SettingsOfVersionOneGainTheInterfaceAxes)
{
    InputManager::Axes& axes = input->GetAxes();
    axes.resize(2);
    const dynamic_array<uint8_t> bytes = WriteObject(*input);
    TypeTree tree;
    GenerateObjectTree(*input, tree);

    InputManager* current = Produce<InputManager>();
    SafeReadObject(*current, tree, bytes);
    EXPECT_EQ(AxisNames(current->GetAxes()), (std::vector<std::string>{"Horizontal", "Vertical"}));

    // Only the version in the tree changes; the bytes are the same as for the read above. The
    // three extra axes therefore come from the version check, and they are appended behind the
    // stored ones, which puts Cancel at index 4.
    tree.GetNode(0).m_Version = 1;
    InputManager* old = Produce<InputManager>();
    SafeReadObject(*old, tree, bytes);
    EXPECT_EQ(AxisNames(old->GetAxes()),
              (std::vector<std::string>{"Horizontal", "Vertical", "Submit", "Submit", "Cancel"}));
    EXPECT_EQ(old->GetAxes()[4].GetPositiveKey(), StringToKey("escape"));
}

// Writes the seeds of the settings-manager fuzz target (run by hand with
// --gtest_also_run_disabled_tests and ORVANE_FUZZ_CORPUS set to the fuzz/corpus folder).
TEST_F(InputManagerTest, DISABLED_WriteFuzzSeeds)
{
    const char* corpus = std::getenv("ORVANE_FUZZ_CORPUS");
    ASSERT_NE(corpus, nullptr);
    auto writeSeed = [corpus](const char* name, uint8_t selector, const dynamic_array<uint8_t>& bytes)
    {
        const std::string path = std::string(corpus) + "/settings_managers/" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        // A failed assertion returns from the lambda only, so the null file is never written to
        // and the remaining seeds are still attempted.
        ASSERT_NE(file, nullptr) << path;
        // The selector comes first, as a single byte, and the object's stream follows directly.
        std::fwrite(&selector, 1, 1, file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    };
    const dynamic_array<uint8_t> inputBytes = WriteObject(*input);
    writeSeed("input_streamed", 4, inputBytes);
    writeSeed("input_swapped", 5, SwappedBytes(*input, inputBytes));
    writeSeed("input_safe", 6, inputBytes);
    writeSeed("input_safe_version_one", 14, inputBytes);
    const dynamic_array<uint8_t> timeBytes = WriteObject(*time);
    writeSeed("time_streamed", 0, timeBytes);
    writeSeed("time_safe_swapped", 3, SwappedBytes(*time, timeBytes));
}
