#include <gtest/gtest.h>

#include "PlatformDependent/dAvodaVovoru/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GUI/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Testing/LogCapture.h"
#include "Testing/ScopedSwitch.h"

namespace
{
// The module as the engine drives it: platform events arrive between repaints, each repaint advances the input
// frame, then the frame's scripts read the table and the input manager, and the frame ends.
struct TouchInputTest : ::testing::Test
{
    InputManager input{kMemBaseObject, kCreateObjectDefault};
    char fingers[20] = {};
    PlatformTouchList live;

    void SetUp() override
    {
        ScreenManager::Create();
        ScreenManagerInstance().SetWidthAndHeight(320, 480);
        ManagerContext::Instance().SetManager(ManagerContext::kInputManager, &input);
        GUIEventManagerInstance().Reset();
        InitializeInput();
    }
    void TearDown() override
    {
        ManagerContext::Instance().SetManager(ManagerContext::kInputManager, nullptr);
        ScreenManager::Destroy();
    }

    // One platform event for finger f at view point (x, y); `all` is every finger still on the glass.
    void Event(int f, int phase, float x, float y, double time, int taps = 1)
    {
        PlatformTouch touch;
        touch.identity = &fingers[f];
        touch.phase = phase;
        touch.x = x;
        touch.y = y;
        touch.previousX = x;
        touch.previousY = y;
        touch.tapCount = taps;
        touch.timestamp = time;
        for (PlatformTouch& other : live)
        {
            if (other.identity == touch.identity)
            {
                touch.previousX = other.x;
                touch.previousY = other.y;
                other = touch;
            }
        }
        if (phase == kTouchBegan)
            live.push_back(touch);
        ProcessTouches(PlatformTouchList(1, touch), live);
        if (phase == kTouchEnded || phase == kTouchCanceled)
            std::erase_if(live, [&](const PlatformTouch& t) { return t.identity == touch.identity; });
    }
    // The next repaint: the input frame advances and the scripts of the frame see its touches.
    void Repaint() { AdvanceInputFrame(); }
    void EndFrame()
    {
        input.EndFrame();
        GUIEventManagerInstance().ProcessQueuedEvents();
    }
    Touch At(int index)
    {
        Touch touch;
        EXPECT_TRUE(GetTouchByIndex(index, touch));
        return touch;
    }
};

TEST_F(TouchInputTest, TapBetweenTwoFramesIsSeenBeganThenEndedThenGone)
{
    Event(0, kTouchBegan, 100, 80, 1.0);
    Event(0, kTouchEnded, 100, 80, 1.05);
    Repaint();
    ASSERT_EQ(GetTouchCount(), 1u);
    Touch touch = At(0);
    EXPECT_EQ(touch.phase, kTouchBegan);
    EXPECT_EQ(touch.fingerId, 0);
    EXPECT_EQ(touch.position.x, 100.0f);
    EXPECT_EQ(touch.position.y, 400.0f); // origin bottom-left
    EndFrame();
    Repaint();
    ASSERT_EQ(GetTouchCount(), 1u);
    EXPECT_EQ(At(0).phase, kTouchEnded);
    EndFrame();
    Repaint();
    EXPECT_EQ(GetTouchCount(), 0u);
    Touch none;
    EXPECT_FALSE(GetTouchByIndex(0, none));
    EXPECT_FALSE(GetTouchByIndex(-1, none));
}

TEST_F(TouchInputTest, PhasesDeltasAndTimesWithinOneFrame)
{
    Event(0, kTouchBegan, 10, 10, 1.0);
    Event(0, kTouchMoved, 15, 10, 1.01); // began then moved: still began, position follows
    Repaint();
    Touch touch = At(0);
    EXPECT_EQ(touch.phase, kTouchBegan);
    EXPECT_EQ(touch.position.x, 15.0f);
    EXPECT_EQ(touch.positionDelta.x, 5.0f);
    EndFrame();

    // Two moves between frames: one slot, phase moved, both deltas and both time steps summed.
    Event(0, kTouchMoved, 20, 5, 1.02);
    Event(0, kTouchMoved, 30, 0, 1.04);
    Repaint();
    touch = At(0);
    EXPECT_EQ(GetTouchCount(), 1u);
    EXPECT_EQ(touch.phase, kTouchMoved);
    EXPECT_FLOAT_EQ(touch.positionDelta.x, 15.0f);
    EXPECT_FLOAT_EQ(touch.positionDelta.y, 10.0f);
    EXPECT_NEAR(touch.timeDelta, 0.03f, 1e-4f);
    EndFrame();

    // Held still: stationary, no delta, the last time delta stays.
    for (int frame = 0; frame < 2; ++frame)
    {
        Repaint();
        touch = At(0);
        EXPECT_EQ(touch.phase, kTouchStationary);
        EXPECT_EQ(touch.positionDelta.x, 0.0f);
        EXPECT_NEAR(touch.timeDelta, 0.03f, 1e-4f);
        EndFrame();
    }

    // Stationary then moved in one frame gives moved; moved then stationary stays moved.
    Event(0, kTouchStationary, 30, 0, 1.10);
    Event(0, kTouchMoved, 31, 0, 1.11);
    Repaint();
    EXPECT_EQ(At(0).phase, kTouchMoved);
    EndFrame();
    Event(0, kTouchMoved, 32, 0, 1.12);
    Event(0, kTouchStationary, 32, 0, 1.13);
    Repaint();
    EXPECT_EQ(At(0).phase, kTouchMoved);
    EndFrame();

    // A step back in time adds nothing to the time delta.
    Event(0, kTouchMoved, 33, 0, 1.0);
    Repaint();
    EXPECT_EQ(At(0).timeDelta, 0.0f);
}

TEST_F(TouchInputTest, SixteenSlotsAndTheSeventeenthFinger)
{
    for (int f = 0; f < 17; ++f)
        Event(f, kTouchBegan, float(f), 0, 1.0);
    Repaint();
    EXPECT_EQ(GetTouchCount(), 16u);
    EXPECT_EQ(GetActiveTouchCount(), 16u);
    EXPECT_EQ(At(15).fingerId, 15);
    EndFrame();

    // Finger 3 lifts; the next new finger gets slot 3 only in the frame after the end was reported.
    Event(3, kTouchEnded, 3, 0, 1.1);
    Event(17, kTouchBegan, 50, 0, 1.1);
    Repaint();
    EXPECT_EQ(GetTouchCount(), 16u);
    EXPECT_EQ(GetTouchSlot(3).touch.phase, kTouchEnded);
    EndFrame();
    Event(18, kTouchBegan, 60, 0, 1.2);
    Repaint();
    EXPECT_EQ(GetTouchSlot(3).touch.phase, kTouchBegan);
    EXPECT_EQ(GetTouchSlot(3).touch.position.x, 60.0f);
    EXPECT_EQ(GetTouchSlot(3).platformTouch, &fingers[18]);
}

TEST_F(TouchInputTest, PlatformTouchReusedAfterEndingInTheSameFrameTakesANewSlot)
{
    Event(0, kTouchBegan, 0, 0, 1.0);
    Repaint();
    EndFrame();
    Event(0, kTouchEnded, 0, 0, 1.1);
    Event(0, kTouchBegan, 40, 0, 1.2);
    Repaint();
    ASSERT_EQ(GetTouchCount(), 2u);
    EXPECT_EQ(At(0).phase, kTouchEnded);
    EXPECT_EQ(At(1).phase, kTouchBegan);
    EXPECT_EQ(At(1).fingerId, 1);
}

TEST_F(TouchInputTest, StaleTouchIsCancelledWithAnError)
{
    LogCapture log;
    Event(0, kTouchBegan, 0, 0, 1.0);
    Event(1, kTouchBegan, 5, 0, 1.0);
    Repaint();
    EndFrame();
    live.erase(live.begin()); // the platform dropped finger 0 without its end
    Event(1, kTouchMoved, 6, 0, 1.1);
    EXPECT_EQ(log.Take(), "Stale touch detected!\n \n(Filename: PlatformDependent/dAvodaVovoru/iPhoneInputImpl Line: "
                          "238)\n\n");
    EXPECT_EQ(GetTouchSlot(0).touch.phase, kTouchCanceled);
    EXPECT_EQ(GetActiveTouchCount(), 1u);
    // The cancelled slot keeps its old frame stamp: the frame sees finger 1 only, and the slot is freed.
    Repaint();
    ASSERT_EQ(GetTouchCount(), 1u);
    EXPECT_EQ(At(0).fingerId, 1);
    EndFrame();
    Event(2, kTouchBegan, 9, 0, 1.2);
    EXPECT_EQ(GetTouchSlot(0).platformTouch, &fingers[2]);
}

TEST_F(TouchInputTest, TwoFingersEmulateTwoMouseButtonsAtTheirMidpoint)
{
    const GUIEventManager& gui = GUIEventManagerInstance();
    Event(0, kTouchBegan, 100, 80, 1.0, 2);
    Event(1, kTouchBegan, 200, 180, 1.0);
    Repaint();
    EXPECT_TRUE(input.GetKeyDown(323));
    EXPECT_TRUE(input.GetKeyDown(324));
    EXPECT_FALSE(input.GetKey(325));
    EXPECT_EQ(input.mousePosition.x, 150.0f);
    EXPECT_EQ(input.mousePosition.y, 350.0f);
    EXPECT_EQ(input.mouseDelta.x, 150.0f); // from the previous mean, (0, 0) at start
    EXPECT_TRUE(input.GetButton("Fire1"));
    EXPECT_TRUE(input.GetButton("Fire2"));

    const GUIEventManager::EventQueue& events = gui.GetQueuedEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, GUIInputEvent::kMouseDrag);
    EXPECT_EQ(events[0].button, 1);
    EXPECT_EQ(events[1].type, GUIInputEvent::kMouseDown);
    EXPECT_EQ(events[1].button, 0);
    EXPECT_EQ(events[2].type, GUIInputEvent::kMouseDown);
    EXPECT_EQ(events[2].button, 1);
    for (const GUIInputEvent& event : events)
    {
        EXPECT_EQ(event.mousePosition.x, 150.0f);
        EXPECT_EQ(event.mousePosition.y, 130.0f); // GUI origin top-left
        EXPECT_EQ(event.clickCount, 2);
        EXPECT_EQ(event.pressure, 1.0f);
    }
    EXPECT_EQ(gui.GetPressedMouseButtons(), 3);
    EndFrame();

    // Held: no edges, no events, the mouse stays.
    Repaint();
    EXPECT_TRUE(input.GetKey(323));
    EXPECT_FALSE(input.GetKeyDown(323));
    EXPECT_TRUE(gui.GetQueuedEvents().empty());
    EndFrame();

    Event(0, kTouchEnded, 100, 80, 1.2);
    Event(1, kTouchEnded, 200, 180, 1.2);
    Repaint();
    EXPECT_TRUE(input.GetKeyUp(323));
    EXPECT_TRUE(input.GetKeyUp(324));
    ASSERT_EQ(gui.GetQueuedEvents().size(), 2u);
    EXPECT_EQ(gui.GetQueuedEvents()[0].type, GUIInputEvent::kMouseUp);
    EXPECT_EQ(gui.GetQueuedEvents()[1].button, 1);
    EXPECT_EQ(gui.GetPressedMouseButtons(), 0);
    EndFrame();

    // No touches at all: the mouse stays where the touches were, nothing is queued.
    Repaint();
    EXPECT_EQ(input.mousePosition.x, 150.0f);
    EXPECT_EQ(input.mouseDelta.x, 0.0f);
    EXPECT_TRUE(gui.GetQueuedEvents().empty());
    EXPECT_FALSE(input.GetKey(323));
}

TEST_F(TouchInputTest, OneFingerDragsMouseButtonZero)
{
    Event(0, kTouchBegan, 10, 470, 1.0);
    Repaint();
    EndFrame();
    GUIEventManagerInstance().ProcessQueuedEvents();
    Event(0, kTouchMoved, 20, 470, 1.1);
    Repaint();
    EXPECT_EQ(input.mouseDelta.x, 10.0f);
    // "Mouse X" follows the delta with its sensitivity.
    input.ProcessInput(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 1.0f);
    EXPECT_EQ(GUIEventManagerInstance().GetCurrentEvent().type, GUIInputEvent::kMouseDrag);
    EXPECT_EQ(GUIEventManagerInstance().GetCurrentEvent().button, 0);
}

TEST_F(TouchInputTest, AccelerometerKeepsTheSamplesOfOneInputFrame)
{
    EXPECT_EQ(GetAcceleration().z, 0.0f);
    AddAccelerationSample(0.1f, 0.2f, -0.9f, 5.0);
    EXPECT_EQ(GetAccelerationSample(0).deltaTime, 0.0f); // the first sample after start-up
    AddAccelerationSample(0.3f, 0.2f, -0.9f, 5.25);
    ASSERT_EQ(GetAccelerationSampleCount(), 2u);
    EXPECT_FLOAT_EQ(GetAccelerationSample(1).deltaTime, 0.25f);
    EXPECT_EQ(GetAcceleration().x, 0.3f); // the last sample, no smoothing
    Repaint();
    Repaint();
    // A frame without samples keeps the list and the acceleration.
    EXPECT_EQ(GetAccelerationSampleCount(), 2u);
    EXPECT_EQ(GetAcceleration().x, 0.3f);
    // The first sample of a later frame starts a new list.
    AddAccelerationSample(-1.0f, 0.0f, 0.0f, 5.5);
    EXPECT_EQ(GetAccelerationSampleCount(), 1u);
    EXPECT_FLOAT_EQ(GetAccelerationSample(0).deltaTime, 0.25f);
    EXPECT_EQ(GetAcceleration().x, -1.0f);
    ClearAccelerationSamples();
    EXPECT_EQ(GetAcceleration().x, 0.0f);
}

TEST_F(TouchInputTest, DeviceOrientationStartsItsNotifications)
{
    EXPECT_FALSE(IsGeneratingDeviceOrientationNotifications());
    ScopedSwitch orientation(&SetPlatformDeviceOrientation, 3, 1);
    EXPECT_EQ(GetDeviceOrientation(), 3);
    EXPECT_TRUE(IsGeneratingDeviceOrientationNotifications());
    ShutdownInput();
    EXPECT_FALSE(IsGeneratingDeviceOrientationNotifications());
}

TEST_F(TouchInputTest, ContentScaleTurnsPointsIntoPixels)
{
    ScreenManagerInstance().SetWidthAndHeight(640, 960);
    SetInputContentScaleFactor(2.0f);
    Event(0, kTouchBegan, 10, 20, 1.0);
    Repaint();
    EXPECT_EQ(At(0).position.x, 20.0f);
    EXPECT_EQ(At(0).position.y, 920.0f);
    SetInputContentScaleFactor(1.0f);
}
} // namespace
