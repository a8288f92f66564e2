/*
 * Tests the scripted input reader and the delivery of its events into the engine's input state.
 * The file tests parse text in memory or on disk, checking events, frame lookups and the exact
 * error for each kind of malformed line. The run tests use a fixture that sets up a 320 by 480
 * screen, an input manager registered with the manager context, the GUI event queue and the
 * keyboard delegate. They then step frame by frame in the order the fixture's comment gives,
 * checking touches, the emulated mouse, tilt samples, keys, text and the on-screen keyboard after
 * each step.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "PlatformDependent/dAvodaVovoru/KeyboardDelegate.h"
#include "PlatformDependent/dAvodaVovoru/ScriptedInputDelivery.h"
#include "PlatformDependent/dAvodaVovoru/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GUI/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Testing/ScopedSwitch.h"
#include "Testing/TemporaryFolder.h"

namespace
{
TEST(ScriptedInputFile, EventsByFrameInFileOrder)
{
    // Ten lines give eight events: the comment line and the blank line give none, a trailing
    // comment and a CRLF ending are ignored, and the last line has no newline.
    const char* text = "# a tap, a tilt and typing\n"
                       "\n"
                       "0 touch began 0 10.5 20\n"
                       "0 tilt 0.1 -0.2 -0.97   # leaning\n"
                       "2 touch ended 0 10.5 20\n"
                       "2 key \"left ctrl\" down\n"
                       "2 key 32 up\n"
                       "3 text \"say \\\"hi\\\"\\n\"\n"
                       "4 orientation 3\r\n"
                       "5 focus 0";
    ScriptedInput input;
    std::string error;
    ASSERT_TRUE(input.Parse(text, "play.txt", error)) << error;
    ASSERT_EQ(input.Events().size(), 8u);
    std::vector<ScriptedInputEvent> frame2 = input.EventsForFrame(2);
    ASSERT_EQ(frame2.size(), 3u);
    EXPECT_EQ(frame2[0].kind, ScriptedInputEvent::kTouchEnded);
    // The ended touch is the fifth line of the text, counting the comment and blank lines.
    EXPECT_EQ(frame2[0].line, 5);
    EXPECT_EQ(frame2[1].id, NameToKeyCode("left ctrl"));
    EXPECT_TRUE(frame2[1].down);
    EXPECT_EQ(frame2[2].id, 32);
    EXPECT_FALSE(frame2[2].down);
    EXPECT_EQ(input.EventsForFrame(0)[0].values[0], 10.5f);
    EXPECT_EQ(input.EventsForFrame(0)[1].values[2], -0.97f);
    // In the file the text uses the escapes for a quote and a newline, which become a real quote
    // and newline in the event.
    EXPECT_EQ(input.EventsForFrame(3)[0].text, "say \"hi\"\n");
    EXPECT_EQ(input.EventsForFrame(4)[0].id, 3);
    EXPECT_EQ(input.EventsForFrame(5)[0].kind, ScriptedInputEvent::kFocus);
    // Frame 1 has no lines, so its range is empty.
    EXPECT_TRUE(input.EventsForFrame(1).empty());
}

TEST(ScriptedInputFile, AMalformedLineIsNamedAndNothingIsKept)
{
    struct Case
    {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"x touch began 0 1 2", "f:2: the frame number 'x' is not a number from 0"},
        {"-1 tilt 0 0 0", "f:2: the frame number '-1' is not a number from 0"},
        {"0 tilt 0 0 0", "f:2: frame 0 comes after frame 1"},
        {"1", "f:2: a kind must follow the frame number"},
        {"1 swipe 0", "f:2: unknown kind 'swipe'"},
        {"1 touch began 0 1", "f:2: expected 'touch began|moved|ended <finger> <x> <y>'"},
        {"1 touch lifted 0 1 2", "f:2: unknown touch phase 'lifted' (began, moved or ended)"},
        {"1 touch began 32 1 2", "f:2: the finger '32' is not a number from 0 to 31"},
        {"1 touch began 0 1 nan", "f:2: the position '1 nan' is not two numbers"},
        {"1 touch moved 1 1 2", "f:2: finger 1 is not down"},
        {"1 touch began 0 1 2", "f:2: finger 0 is already down"},
        {"1 tilt 0 0", "f:2: expected 'tilt <x> <y> <z>'"},
        {"1 tilt 0 0 1e40", "f:2: the tilt value '1e40' is not a number"},
        {"1 key \"nokey\" down", "f:2: unknown key 'nokey'"},
        {"1 key 570 down", "f:2: unknown key '570'"},
        {"1 key a pressed", "f:2: a key is 'down' or 'up', not 'pressed'"},
        {"1 text hello", "f:2: expected 'text \"<text>\"'"},
        {"1 text \"open", "f:2: unterminated quoted text"},
        {"1 text \"\\t\"", "f:2: unknown escape '\\t'"},
        {"1 text \"\xC3\"", "f:2: the text is not UTF-8"},
        {"1 orientation 5", "f:2: the orientation '5' is not 1, 2, 3 or 4"},
        {"1 focus yes", "f:2: focus is 0 (lost) or 1 (gained), not 'yes'"},
    };
    for (const Case& c : cases)
    {
        ScriptedInput input;
        std::string error;
        // A successful parse first fills the object, so Empty afterwards shows that the failed
        // parse also dropped the earlier events.
        ASSERT_TRUE(input.Parse("0 tilt 0 0 -1\n", "f", error));
        EXPECT_FALSE(input.Parse(std::string("1 touch began 0 5 5\n") + c.line + "\n2 tilt 0 0 -1\n", "f", error))
            << c.line;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(input.Empty()) << c.line;
    }
}

TEST(ScriptedInputFile, LoadReadsAFileAndNamesAMissingOne)
{
    const TemporaryFolder folder("vezud-scripted-input");
    const std::string path = folder.File("play.txt");
    {
        std::ofstream file(path);
        file << "0 touch began 0 1 1\n1 touch ended 0 1 1\n";
    }
    ScriptedInput input;
    std::string error;
    EXPECT_TRUE(input.Load(path, error)) << error;
    EXPECT_EQ(input.Events().size(), 2u);
    {
        std::ofstream file(path);
        // The file is overwritten with two begins of finger 0, so its second line fails.
        file << "0 touch began 0 1 1\n0 touch began 0 1 1\n";
    }
    EXPECT_FALSE(input.Load(path, error));
    EXPECT_EQ(error, path + ":2: finger 0 is already down");
    EXPECT_TRUE(input.Empty());
    // With the file removed, Load fails at opening and says so.
    std::remove(path.c_str());
    EXPECT_FALSE(input.Load(path, error));
    EXPECT_EQ(error, "cannot open the scripted input file '" + path + "'");
}

// A headless run as the player makes it: before frame n the shell hands frame n's events over, then the repaint
// advances the input frame, the frame's scripts read, and the frame ends.
struct ScriptedRunTest : ::testing::Test
{
    // Registered with the manager context in SetUp; TearDown unregisters it before the fixture,
    // and this member with it, is destroyed.
    InputManager input{kMemBaseObject, kCreateObjectDefault};
    ScriptedInput script;
    int frame = 0;

    void SetUp() override
    {
        ScreenManager::Create();
        ScreenManagerInstance().SetWidthAndHeight(320, 480);
        ManagerContext::Instance().SetManager(ManagerContext::kInputManager, &input);
        GUIEventManagerInstance().Reset();
        InitializeInput();
        ResetScriptedInputState();
        CreateKeyboardDelegate();
    }
    void TearDown() override
    {
        DestroyKeyboardDelegate();
        ManagerContext::Instance().SetManager(ManagerContext::kInputManager, nullptr);
        ScreenManager::Destroy();
    }
    void Load(const char* text)
    {
        std::string error;
        ASSERT_TRUE(script.Parse(text, "run", error)) << error;
    }
    // Ends the previous frame, then runs frame `frame` up to its scripts.
    void Step()
    {
        // Frame 0 has no previous frame to end.
        if (frame > 0)
        {
            input.EndFrame();
            GUIEventManagerInstance().ProcessQueuedEvents();
        }
        // Events are delivered before AdvanceInputFrame, so they show in the state that frame
        // reads.
        for (const ScriptedInputEvent& event : script.EventsForFrame(frame))
            DeliverScriptedInputEvent(event);
        AdvanceInputFrame();
        ++frame;
    }
    Touch At(int index)
    {
        Touch touch;
        EXPECT_TRUE(GetTouchByIndex(index, touch));
        return touch;
    }
};

TEST_F(ScriptedRunTest, TouchesTapCountsAndTheEmulatedMouseFrameByFrame)
{
    Load("0 touch began 0 100 100\n"
         "1 touch moved 0 110 100\n"
         "3 touch ended 0 110 100\n"
         "5 touch began 0 112 102\n" // soon after, close by: a double tap
         "5 touch ended 0 112 102\n"
         "40 touch began 0 112 102\n" // too late for a triple tap
         "41 touch began 1 212 202\n");
    Step(); // frame 0
    ASSERT_EQ(GetTouchCount(), 1u);
    EXPECT_EQ(At(0).phase, kTouchBegan);
    EXPECT_EQ(At(0).tapCount, 1);
    EXPECT_TRUE(input.GetKeyDown(323));
    // 380 is 480 - 100: the touch's y of 100, turned over on the 480-high screen.
    EXPECT_EQ(input.mousePosition.y, 380.0f);
    Step(); // frame 1
    EXPECT_EQ(At(0).phase, kTouchMoved);
    // 110 - 100; the mouse delta below follows the same movement.
    EXPECT_EQ(At(0).positionDelta.x, 10.0f);
    // One frame of the scripted time step, which the test expects to be 1/60 of a second.
    EXPECT_NEAR(At(0).timeDelta, 1.0f / 60.0f, 1e-5f);
    EXPECT_EQ(input.mouseDelta.x, 10.0f);
    Step(); // frame 2
    // Frame 2 has no event, so the finger that is still down is stationary.
    EXPECT_EQ(At(0).phase, kTouchStationary);
    EXPECT_TRUE(input.GetKey(323));
    Step(); // frame 3
    EXPECT_EQ(At(0).phase, kTouchEnded);
    EXPECT_TRUE(input.GetKeyUp(323));
    Step(); // frame 4
    EXPECT_EQ(GetTouchCount(), 0u);
    // The second tap begins two frames after the first ended, 2 points away in x and in y. It
    // counts as a double tap, in the GUI event's clickCount too.
    Step(); // frame 5: began and ended between two frames
    ASSERT_EQ(GetTouchCount(), 1u);
    EXPECT_EQ(At(0).phase, kTouchBegan);
    EXPECT_EQ(At(0).tapCount, 2);
    EXPECT_EQ(GUIEventManagerInstance().GetQueuedEvents().back().clickCount, 2);
    Step();
    // The end delivered in frame 5 shows in frame 6, one frame after the begin.
    EXPECT_EQ(At(0).phase, kTouchEnded);
    // Runs every frame up to and including 40; afterwards frame is 41.
    while (frame <= 40)
        Step();
    // Frame 40 is 35 frames after frame 5, and its tap counts as a new first tap.
    EXPECT_EQ(At(0).tapCount, 1);
    Step(); // frame 41: a second finger
    ASSERT_EQ(GetTouchCount(), 2u);
    EXPECT_EQ(At(0).phase, kTouchStationary);
    EXPECT_EQ(At(1).phase, kTouchBegan);
    EXPECT_TRUE(input.GetKeyDown(324));
    // 162 lies midway between the fingers' x positions, 112 and 212.
    EXPECT_EQ(input.mousePosition.x, 162.0f);
}

TEST_F(ScriptedRunTest, TiltKeysAndTextWithoutTheKeyboard)
{
    Load("0 tilt 0.5 0 -0.8\n"
         "0 tilt 0.25 0 -0.9\n"
         "0 key space down\n"
         "0 text \"ab\"\n"
         "1 key space up\n"
         "2 tilt 0 0 -1\n");
    Step();
    // Two samples arrive in one frame: the last one, x 0.25, is the current acceleration, and both
    // are counted.
    EXPECT_EQ(GetAcceleration().x, 0.25f);
    EXPECT_EQ(GetAccelerationSampleCount(), 2u);
    EXPECT_TRUE(input.GetKeyDown(32));
    // Space is key code 32, and the test expects it to press the Jump button too.
    EXPECT_TRUE(input.GetButton("Jump"));
    EXPECT_EQ(input.inputString, "ab");
    Step();
    EXPECT_TRUE(input.GetKeyUp(32));
    // Typed text lasts only for its own frame.
    EXPECT_EQ(input.inputString, "");
    EXPECT_EQ(GetAcceleration().x, 0.25f); // no sample: the last one stays
    Step();
    EXPECT_EQ(GetAcceleration().z, -1.0f);
    EXPECT_EQ(GetAccelerationSampleCount(), 1u);
    // The frame 2 sample comes two frames after the frame 0 one, so its delta time is 2/60.
    EXPECT_FLOAT_EQ(GetAccelerationSample(0).deltaTime, 2.0f / 60.0f);
}

TEST_F(ScriptedRunTest, TypingIntoTheOnScreenKeyboard)
{
    // All of frame 1 types into the open keyboard: Jo, then backspace leaves J, then an gives Jan.
    Load("1 text \"Jo\"\n"
         "1 key backspace down\n"
         "1 text \"an\"\n"
         "1 key space down\n" // taken by the keyboard, not the game
         "2 touch began 0 20 300\n"
         "2 touch ended 0 20 300\n"
         "3 key return down\n");
    KeyboardRequest* request = CreateKeyboardRequest("", 0, true, false, true, false, "Name");
    // These two steps run frames 0 and 1; frame 0 has no events.
    Step();
    Step();
    EXPECT_EQ(GetKeyboardRequestText(request), "Jan");
    EXPECT_FALSE(input.GetKey(32));
    EXPECT_EQ(input.inputString, "");
    EXPECT_EQ(GetKeyboardDelegate()->textField.placeholder, "Name");
    EXPECT_TRUE(GetKeyboardRequestActive(request));
    Step(); // a tap on the keyboard's keys does not reach the touch table
    EXPECT_EQ(GetTouchCount(), 0u);
    EXPECT_FALSE(input.GetKey(323));
    EXPECT_FALSE(GetKeyboardRequestDone(request));
    Step();
    EXPECT_TRUE(GetKeyboardRequestDone(request));
    EXPECT_EQ(GetKeyboardDelegate()->text, "Jan");
    DestroyKeyboardRequest(request);
}

TEST_F(ScriptedRunTest, TheDoneKeyAndTheReturnKeyOfAHiddenToolbar)
{
    // Keypad enter presses the toolbar's Done button.
    Load("0 text \"12\"\n0 key enter down\n");
    KeyboardRequest* request = CreateKeyboardRequest("", 4, true, false, false, false, "");
    Step();
    // Enter in the same frame as the text ends the request, keeping the text 12.
    EXPECT_TRUE(GetKeyboardRequestDone(request));
    EXPECT_EQ(GetKeyboardRequestText(request), "12");

    // With hide-input on a keyboard with a return key there is no toolbar: a tap on the return key ends it.
    ScopedSwitch hideInput(&SetKeyboardHideInput, true, GetKeyboardHideInput());
    SetKeyboardRequestActive(request, true);
    // The tap is built by hand at the centre of the return key's rectangle, x + width / 2 and y +
    // height / 2. It is delivered directly, without a script, with the default finger id 0.
    const Rectf key = GetKeyboardReturnKeyRect();
    ScriptedInputEvent tap;
    tap.frame = frame;
    tap.values[0] = key.x + key.width / 2;
    tap.values[1] = key.y + key.height / 2;
    tap.kind = ScriptedInputEvent::kTouchBegan;
    DeliverScriptedInputEvent(tap);
    EXPECT_FALSE(GetKeyboardRequestDone(request)); // Done is not on this keyboard: enter does nothing
    tap.kind = ScriptedInputEvent::kTouchEnded;
    DeliverScriptedInputEvent(tap);
    // The end of the tap on the return key is what finishes the request.
    EXPECT_TRUE(GetKeyboardRequestDone(request));
    DestroyKeyboardRequest(request);
}
} // namespace
