/*
 * Tests the input manager through a fixture holding a fresh manager with 17 default axes. The
 * tests cover the key-name table, key-axis ramping, snap, gravity and inversion traced case by
 * case, and the joystick dead zone and clamp. They also cover same-name merging, one-frame key
 * edges and a serialization round trip.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Input/InputManager.h"

namespace
{
struct InputManagerTest : ::testing::Test
{
    InputManager input{kMemBaseObject, kCreateObjectDefault};
    const float dt = 1.0f / 60.0f;

    // Processes and then clears, in the order a frame uses.
    void Frame(float delta)
    {
        input.ProcessInput(delta);
        input.EndFrame();
    }
    // Names repeat across key and joystick axes, so the match includes the type. With no match it
    // returns the first axis.
    InputAxis& Axis(const char* name, int type = InputAxis::kKeyOrButton)
    {
        for (InputAxis& axis : input.m_Axes)
            if (axis.name == name && axis.type == type)
                return axis;
        return input.m_Axes.front();
    }
};

TEST_F(InputManagerTest, KeyTableNamesAndCodes)
{
    struct Case
    {
        int code;
        const char* name;
    };
    // Each pair must map both ways.
    const Case cases[] = {{8, "backspace"},
                          {32, "space"},
                          {38, "&"},
                          {97, "a"},
                          {160, "world 0"},
                          {256, "[0]"},
                          {273, "up"},
                          {296, "f15"},
                          {323, "mouse 0"},
                          {330, "joystick button 0"},
                          {350, "joystick 1 button 0"},
                          {569, "joystick 11 button 19"}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(KeyCodeToName(c.code), c.name);
        EXPECT_EQ(NameToKeyCode(c.name), c.code);
    }
    // Code 37 has no name, and names are case sensitive, so "Space" gives 0.
    EXPECT_EQ(KeyCodeToName(37), "");
    EXPECT_EQ(NameToKeyCode("Space"), 0);
    EXPECT_EQ(input.m_Axes.size(), 17u);
}

TEST_F(InputManagerTest, ButtonAxisRisesWithSensitivityAndFallsWithGravity)
{
    int right = NameToKeyCode("right");
    input.SetKeyState(right, true);
    for (int i = 0; i < 6; ++i)
        Frame(dt);
    // The value never goes negative, so snap never applies: 6 frames × 1/60 s × sensitivity 3 =
    // 0.3.
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0.3f, 1e-5f);
    EXPECT_EQ(Axis("Horizontal").rawValue, 1.0f);
    input.SetKeyState(right, false);
    for (int i = 0; i < 6; ++i)
        Frame(dt);
    // Gravity 3 removes the same 0.3 in six frames, landing on 0 through the clamp. The key is
    // neither held nor newly down, so GetButton is false.
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
    EXPECT_FALSE(input.GetButton("Horizontal"));
}

TEST_F(InputManagerTest, AxisCasesAsATable)
{
    struct Case
    {
        const char* title;
        float start;
        bool snap;
        bool invert;
        bool positive;
        bool negative;
        float delta;
        float value;
        float raw;
    };
    // Each case gives the expected result of one Update. Without snap: 0.5 - 0.05×3 = 0.35, still
    // positive, so gravity takes 0.15 more, leaving 0.2. The inverted case is un-inverted from
    // -0.3 to 0.3, rises by 0.3 and is reported as -0.6 with raw -1.
    const Case cases[] = {
        {"snap to zero on the opposite key", 0.5f, true, false, false, true, dt, 0.0f, -1.0f},
        {"no snap: sensitivity and gravity", 0.5f, false, false, false, true, 0.05f, 0.5f - 0.15f - 0.15f, -1.0f},
        {"both keys freeze", 0.4f, true, false, true, true, dt, 0.4f, 0.0f},
        {"clamped at one", 0.99f, true, false, true, false, 0.1f, 1.0f, 1.0f},
        {"time scale zero does not move", 0.2f, true, false, true, false, 0.0f, 0.2f, 1.0f},
        {"inverted reports minus", -0.3f, false, true, true, false, 0.1f, -0.6f, -1.0f},
        {"gravity stops at zero", 0.01f, true, false, false, false, 0.1f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        InputAxis axis;
        axis.type = InputAxis::kKeyOrButton;
        axis.positiveButton = NameToKeyCode("d");
        axis.negativeButton = NameToKeyCode("a");
        axis.gravity = 3.0f;
        axis.sensitivity = 3.0f;
        axis.snap = c.snap;
        axis.invert = c.invert;
        axis.value = c.start;
        // Without this reset, down bits left from the previous case would keep GetKey true for a
        // key this case releases.
        input.ResetInput();
        input.SetKeyState(axis.positiveButton, c.positive);
        input.SetKeyState(axis.negativeButton, c.negative);
        // The axis is not in m_Axes, so it is updated directly with this case's delta.
        axis.Update(input, c.delta);
        EXPECT_NEAR(axis.value, c.value, 1e-5f);
        EXPECT_EQ(axis.rawValue, c.raw);
    }
}

TEST_F(InputManagerTest, JoystickDeadZoneAndClamp)
{
    struct Case
    {
        float in;
        float out;
    };
    // The default joystick Horizontal has dead 0.19 and sensitivity 1. So 0.1 falls inside the
    // dead zone, 2.0 clamps to 1, and ±0.5 is rescaled over the remaining 0.81.
    const Case cases[] = {{0.5f, (0.5f - 0.19f) / 0.81f}, {0.1f, 0.0f}, {2.0f, 1.0f}, {-0.5f, (-0.5f + 0.19f) / 0.81f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        input.ResetInput();
        // Row 2 reaches the axis through the merge into row 0, which joyNum 0 reads.
        input.SetJoystickAxis(2, 0, c.in);
        input.ProcessInput(dt);
        EXPECT_NEAR(Axis("Horizontal", InputAxis::kJoystickAxis).value, c.out, 1e-5f);
    }
    // Row 12 and column 20 are one past the table.
    EXPECT_EQ(input.GetJoystickAxis(12, 0), 0.0f);
    EXPECT_EQ(input.GetJoystickAxis(0, 20), 0.0f);
}

TEST_F(InputManagerTest, LargestMagnitudeWinsAndUnknownNamesAnswerSilently)
{
    input.m_Axes.clear();
    InputAxis a;
    a.name = "Turn";
    a.value = -0.7f;
    InputAxis b = a;
    b.value = 0.5f;
    // b comes first with 0.5, but a's -0.7 wins on magnitude.
    input.m_Axes = {b, a};
    EXPECT_FLOAT_EQ(input.GetAxis("Turn"), -0.7f);
    EXPECT_EQ(input.GetAxis("Nope"), 0.0f);
    EXPECT_FALSE(input.GetButton("Nope"));
}

TEST_F(InputManagerTest, KeyPressedAndReleasedInOneFrame)
{
    // kMouseButton0 is Fire1's alternate positive key in the defaults.
    input.SetKeyState(InputManager::kMouseButton0, true);
    input.SetKeyState(InputManager::kMouseButton0, false);
    EXPECT_TRUE(input.GetKey(InputManager::kMouseButton0));
    EXPECT_TRUE(input.GetKeyDown(InputManager::kMouseButton0));
    EXPECT_TRUE(input.GetKeyUp(InputManager::kMouseButton0));
    EXPECT_TRUE(input.GetButton("Fire1"));
    input.EndFrame();
    // EndFrame cleared the down bit, and the key is not held.
    EXPECT_FALSE(input.GetKey(InputManager::kMouseButton0));
    // Code 0 is in range for SetKeyState, but TestBit never reports it.
    input.SetKeyState(0, true);
    EXPECT_FALSE(input.GetKey(0));
}

TEST_F(InputManagerTest, AxesRoundTripWithKeyNames)
{
    SerializeBuffer buffer;
    WriteObjectToBuffer(input, buffer);
    InputManager read(kMemBaseObject, kCreateObjectDefault);
    // Cleared so that the 17 axes checked come only from the buffer.
    read.m_Axes.clear();
    ASSERT_TRUE(ReadObjectFromBuffer(read, buffer.data(), buffer.size()));
    ASSERT_EQ(read.m_Axes.size(), 17u);
    EXPECT_EQ(read.m_Axes[0].positiveButton, NameToKeyCode("right"));
    // Index 2 is keyboard Fire1, 11 is joystick Horizontal and 12 is joystick Vertical.
    EXPECT_EQ(read.m_Axes[2].altPositiveButton, InputManager::kMouseButton0);
    EXPECT_TRUE(read.m_Axes[12].invert);
    EXPECT_FLOAT_EQ(read.m_Axes[11].dead, 0.19f);
}
} // namespace
