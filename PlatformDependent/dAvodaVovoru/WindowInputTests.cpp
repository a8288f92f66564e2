// Runs in a real SDL2 window (under xvfb-run in CI); skips without a display.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "PlatformDependent/dAvodaVovoru/KeyboardDelegate.h"
#include "PlatformDependent/dAvodaVovoru/ScriptedInputDelivery.h"
#include "PlatformDependent/dAvodaVovoru/WindowInput.h"
#include "PlatformDependent/dAvodaVovoru/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GUI/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/ScreenManager.h"

namespace
{
// Each case gets a fresh input manager registered with the manager context, a 160 by 240 window
// and a 320 by 480 screen, so each window pixel is two view points on both axes.
class WindowInputTest : public ::testing::Test
{
protected:
    InputManager input{kMemBaseObject, kCreateObjectDefault};
    SDL_Window* window = nullptr;

    void SetUp() override
    {
        // Without a display or a working SDL video subsystem the case is skipped rather than
        // failed.
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display (run under xvfb-run)";
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            GTEST_SKIP() << "SDL2 cannot open the display: " << SDL_GetError();
        // Half the screen's size: window pixels are scaled to the view's points. Kept away from the pointer.
        window = SDL_CreateWindow("input test", 0, 0, 160, 240, SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ScreenManager::Create();
        // The worked positions below rest on this factor of 2 and on the height of 480 used for
        // the y flip.
        ScreenManagerInstance().SetWidthAndHeight(320, 480);
        ManagerContext::Instance().SetManager(ManagerContext::kInputManager, &input);
        GUIEventManagerInstance().Reset();
        InitializeInput();
        ResetScriptedInputState();
        ResetWindowInput();
        // Draining last drops whatever the window system queued while the window opened, so each
        // case starts with only the events it pushes.
        Drain();
    }
    void TearDown() override
    {
        // Unregistering the manager before the fixture member is destroyed means no registered
        // pointer outlives it.
        DestroyKeyboardDelegate();
        ManagerContext::Instance().SetManager(ManagerContext::kInputManager, nullptr);
        ScreenManager::Destroy();
        if (window != nullptr)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }
    // Whatever the window system sent on its own (exposure, focus, the pointer entering) is not ours.
    void Drain()
    {
        SDL_Event event;
        SDL_PumpEvents();
        while (SDL_PollEvent(&event))
        {
        }
    }
    void Push(SDL_Event event)
    {
        // The event is built from zeroed memory, so it gets the current tick count as a real event
        // would.
        event.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    void PushButton(Uint32 type, int x, int y)
    {
        SDL_Event event;
        // Zeroing leaves every unset field (clicks, which, padding) at 0.
        std::memset(&event, 0, sizeof(event));
        event.type = type;
        event.button.windowID = SDL_GetWindowID(window);
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
        Push(event);
    }
    void PushMotion(int x, int y)
    {
        SDL_Event event;
        std::memset(&event, 0, sizeof(event));
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = SDL_GetWindowID(window);
        event.motion.state = SDL_BUTTON_LMASK;
        event.motion.x = x;
        event.motion.y = y;
        Push(event);
    }
    void PushKey(SDL_Keycode key, bool down)
    {
        SDL_Event event;
        std::memset(&event, 0, sizeof(event));
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = SDL_GetWindowID(window);
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        Push(event);
    }
    void PushText(const char* text)
    {
        SDL_Event event;
        std::memset(&event, 0, sizeof(event));
        event.type = SDL_TEXTINPUT;
        event.text.windowID = SDL_GetWindowID(window);
        // Copying at most size - 1 bytes keeps the last byte of the zeroed buffer as the
        // terminator.
        std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
        Push(event);
    }
    // One repaint as the shell makes it: the window's events, the window input, the input frame.
    int Repaint()
    {
        // The first repaint has no earlier frame to end; later ones end the previous input frame
        // before new events arrive.
        if (frames++ > 0)
            input.EndFrame();
        int handled = 0;
        SDL_Event event;
        SDL_PumpEvents();
        while (SDL_PollEvent(&event))
            handled += HandleWindowInputEvent(event) ? 1 : 0;
        // Window input is updated after the events, so held keys add their tilt sample, and the
        // frame is advanced last, so touches get stamped.
        UpdateWindowInput();
        AdvanceInputFrame();
        return handled;
    }
    Touch At(int index)
    {
        Touch touch;
        // EXPECT rather than ASSERT: a missing touch fails the case, and the default Touch is
        // returned.
        EXPECT_TRUE(GetTouchByIndex(index, touch));
        return touch;
    }
    int frames = 0;
};

TEST_F(WindowInputTest, TheLeftButtonIsOneTouchAndTheMouseEmulationFollowsIt)
{
    // Worked: (50, 60) pixels times 2 gives (100, 120) points from the top, and flipping against
    // 480 gives y 360.
    PushButton(SDL_MOUSEBUTTONDOWN, 50, 60);
    EXPECT_EQ(Repaint(), 1);
    ASSERT_EQ(GetTouchCount(), 1u);
    EXPECT_EQ(At(0).phase, kTouchBegan);
    EXPECT_EQ(At(0).position.x, 100.0f); // window pixels to view points, origin bottom-left
    EXPECT_EQ(At(0).position.y, 360.0f);
    EXPECT_TRUE(input.GetKeyDown(323));
    EXPECT_EQ(input.mousePosition.x, 100.0f);

    // Both motions fall into one frame, so their deltas add up. From (50, 60) to (70, 50) is (20,
    // -10) pixels, which becomes (40, 20) points once y is flipped.
    PushMotion(60, 60);
    PushMotion(70, 50);
    EXPECT_EQ(Repaint(), 2);
    EXPECT_EQ(At(0).phase, kTouchMoved);
    EXPECT_EQ(At(0).positionDelta.x, 40.0f);
    EXPECT_EQ(At(0).positionDelta.y, 20.0f);
    EXPECT_EQ(input.mouseDelta.x, 40.0f);
    EXPECT_EQ(GUIEventManagerInstance().GetCurrentEvent().type, GUIInputEvent::kMouseDrag);

    // A frame with no events leaves the held touch stationary and the button down.
    Repaint();
    EXPECT_EQ(At(0).phase, kTouchStationary);
    EXPECT_TRUE(input.GetKey(323));

    PushButton(SDL_MOUSEBUTTONUP, 70, 50);
    Repaint();
    EXPECT_EQ(At(0).phase, kTouchEnded);
    EXPECT_TRUE(input.GetKeyUp(323));
    // An ended touch is reported for one frame; after that it is no longer stamped and drops out
    // of the count.
    Repaint();
    EXPECT_EQ(GetTouchCount(), 0u);

    // Motion without the button is no touch.
    PushMotion(10, 10);
    // Zero handled events: motion without the button reaches nothing.
    EXPECT_EQ(Repaint(), 0);
    EXPECT_EQ(GetTouchCount(), 0u);
}

TEST_F(WindowInputTest, ArrowsTiltKeysReachTheInputManagerAndTypingFillsTheKeyboard)
{
    PushKey(SDLK_RIGHT, true);
    PushKey(SDLK_SPACE, true);
    Repaint();
    // x 0.5 with z -0.866 keeps the vector's length at 1 (0.25 + 0.75).
    EXPECT_EQ(GetAcceleration().x, 0.5f);
    EXPECT_NEAR(GetAcceleration().z, -0.866f, 1e-3f);
    EXPECT_TRUE(input.GetKeyDown(32));
    EXPECT_TRUE(input.GetButton("Jump"));
    EXPECT_FALSE(input.GetKey(275)); // arrows tilt; they are not keys here
    Repaint();
    // Each repaint with the key held adds a sample, and the first sample of a new frame clears the
    // earlier one, so the count stays 1.
    EXPECT_EQ(GetAcceleration().x, 0.5f); // held: a sample every repaint
    EXPECT_EQ(GetAccelerationSampleCount(), 1u);
    PushKey(SDLK_RIGHT, false);
    PushKey(SDLK_SPACE, false);
    Repaint();
    EXPECT_EQ(GetAcceleration().x, 0.0f);
    EXPECT_EQ(GetAcceleration().z, -1.0f);
    EXPECT_TRUE(input.GetKeyUp(32));

    KeyboardRequest* request = CreateKeyboardRequest("", 0, true, false, false, false, "");
    PushText("Hi");
    PushKey(SDLK_a, true); // typing: the game does not see the key
    // The backspace below removes the text pushed just before it, so only Hi and ! remain.
    PushText("\xC3\xA9");
    PushKey(SDLK_BACKSPACE, true);
    PushText("!");
    Repaint();
    EXPECT_EQ(GetKeyboardRequestText(request), "Hi!");
    EXPECT_FALSE(input.GetKey(97));
    // A click on the toolbar's Done button ends the request and reaches no touch.
    const Rectf done = GetKeyboardDoneButtonRect();
    // The Done rectangle is in view points; halving maps its centre back to window pixels.
    const int x = int((done.x + done.width / 2) / 2);
    const int y = int((done.y + done.height / 2) / 2);
    PushButton(SDL_MOUSEBUTTONDOWN, x, y);
    PushButton(SDL_MOUSEBUTTONUP, x, y);
    Repaint();
    // The click was taken by the toolbar, so no touch slot was used.
    EXPECT_EQ(GetTouchCount(), 0u);
    EXPECT_TRUE(GetKeyboardRequestDone(request));
    EXPECT_EQ(GetKeyboardDelegate()->text, "Hi!");
    DestroyKeyboardRequest(request);
}
} // namespace
