/*
 * Tests for the on-screen keyboard that drive it only through the script-request functions, the
 * simulated typing and tap calls and the delegate's notification handlers, then check the
 * delegate's editor, toolbar and text state. Every test runs on a fresh delegate over a 320 by 480
 * point screen. Because the delegate and the hide-input, content-scale and device-profile settings
 * are process-wide, the fixture puts them back after each test. The expected numbers follow from a
 * 216-point keyboard and a 48-point toolbar at the bottom of a 480-point view.
 */
#include <gtest/gtest.h>

#include "PlatformDependent/dAvodaVovoru/KeyboardDelegate.h"
#include "PlatformDependent/dAvodaVovoru/iPhoneInputImpl.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Testing/ScopedSwitch.h"

namespace
{
struct KeyboardTest : ::testing::Test
{
    KeyboardRequest* request = nullptr;

    void SetUp() override
    {
        ScreenManager::Create();
        ScreenManagerInstance().SetWidthAndHeight(320, 480);
        CreateKeyboardDelegate();
    }
    void TearDown() override
    {
        // The request goes before the delegate it shares text with. The later resets undo the
        // global settings that individual tests change, so the next test starts again from the 320
        // by 480 phone profile.
        DestroyKeyboardRequest(request);
        DestroyKeyboardDelegate();
        SetKeyboardHideInput(false);
        SetInputContentScaleFactor(1.0f);
        SetDeviceProfile(kDevicePhone320x480);
        ScreenManager::Destroy();
    }
    KeyboardDelegate& Delegate() { return *GetKeyboardDelegate(); }
};

TEST_F(KeyboardTest, HideInputKeepsTheToolbarOnlyForKeyboardsWithoutAReturnKey)
{
    struct Case
    {
        int type;
        bool toolbarHidden;
        int returnKeyType;
    };
    // Types 0, 1, 3 and 7 hide the toolbar and get return key 9, the Done key in the header's
    // numbering. Types 4, 5 and 6 keep the toolbar, whose Done button ends them, and keep return
    // key 0.
    const Case cases[] = {{0, true, 9},  {1, true, 9},  {3, true, 9}, {7, true, 9},
                          {4, false, 0}, {5, false, 0}, {6, false, 0}};
    {
        // The inner block limits this switch's lifetime, so the request made after the block runs
        // outside it.
        ScopedSwitch hideInput(&SetKeyboardHideInput, true, GetKeyboardHideInput());
        for (const Case& c : cases)
        {
            KeyboardRequest* keyboard = CreateKeyboardRequest("", c.type, true, false, false, false, "");
            EXPECT_EQ(Delegate().toolbar, &Delegate().fieldToolbar);
            EXPECT_EQ(Delegate().fieldToolbar.hidden, c.toolbarHidden) << c.type;
            EXPECT_EQ(Delegate().textField.returnKeyType, c.returnKeyType) << c.type;
            EXPECT_EQ(Delegate().textField.keyboardType, c.type);
            EXPECT_TRUE(GetKeyboardRequestActive(keyboard));
            EXPECT_FALSE(GetKeyboardRequestDone(keyboard));
            // Each case is destroyed before the next request is made.
            DestroyKeyboardRequest(keyboard);
        }
    }
    // Without hide-input the toolbar with the field and its Done button is always shown.
    request = CreateKeyboardRequest("", 0, true, false, false, false, "");
    EXPECT_FALSE(Delegate().fieldToolbar.hidden);
    EXPECT_EQ(Delegate().textField.returnKeyType, 0);
}

TEST_F(KeyboardTest, OneLineFieldSitsOnTheKeyboardAndReturnEndsIt)
{
    request = CreateKeyboardRequest("hi", 0, false, false, true, true, "Your name");
    const KeyboardDelegate& delegate = Delegate();
    EXPECT_TRUE(IsKeyboardVisible());
    // The keyboard fills the bottom 216 points of the 480-point view, so it starts at y 264 (480 -
    // 216).
    EXPECT_EQ(GetKeyboardArea(), Rectf(0, 264, 320, 216));
    // The toolbar sits right on top of the keyboard, at y 216 (264 - 48).
    EXPECT_EQ(delegate.fieldToolbar.frame, Rectf(0, 216, 320, 48));
    EXPECT_EQ(delegate.textField.frame.width, 234.0f);
    EXPECT_EQ(delegate.textField.placeholder, "Your name");
    EXPECT_EQ(delegate.textField.text, "hi");
    EXPECT_TRUE(delegate.textField.secureTextEntry);
    // Autocorrection false maps to 1 (no), and alert true maps to appearance 1 (alert).
    EXPECT_EQ(delegate.textField.autocorrectionType, 1);
    EXPECT_EQ(delegate.textField.keyboardAppearance, 1);

    KeyboardTypeText("!");
    KeyboardTypeText("\xC3\xA9"); // one two-byte character
    // Delete removes the whole two-byte character, not just its last byte, so the text goes back
    // to "hi!".
    KeyboardDeleteBackward();
    // The request text can be read while the keyboard is still up.
    EXPECT_EQ(GetKeyboardRequestText(request), "hi!"); // read while typing, and kept
    EXPECT_EQ(delegate.text, "hi!");
    KeyboardTypeText("?");
    KeyboardPressReturn();
    EXPECT_TRUE(GetKeyboardRequestDone(request));
    EXPECT_FALSE(GetKeyboardRequestActive(request));
    EXPECT_FALSE(IsKeyboardVisible());
    EXPECT_EQ(delegate.text, "hi!?");
    EXPECT_EQ(GetKeyboardArea(), Rectf());
    EXPECT_TRUE(delegate.fieldToolbar.hidden);
    EXPECT_FALSE(delegate.fieldToolbar.inViewHierarchy);
    // Typing after the end goes nowhere.
    KeyboardTypeText("x");
    // Once the request has ended, typed text is dropped.
    EXPECT_EQ(GetKeyboardRequestText(request), "hi!?");
}

TEST_F(KeyboardTest, MultiLineViewOnAHighDensityScreen)
{
    // The 640 by 960 pixel screen at content scale 2 is still 320 by 480 points, so the frames
    // match the ordinary screen's except for the text view's height.
    SetDeviceProfile(kDevicePhone640x960);
    ScreenManagerInstance().SetWidthAndHeight(640, 960);
    SetInputContentScaleFactor(2.0f);
    ASSERT_GT(ScreenManagerInstance().GetDPI(), 300.0f);
    request = CreateKeyboardRequest("line", 0, true, true, false, false, "");
    const KeyboardDelegate& delegate = Delegate();
    EXPECT_EQ(delegate.toolbar, &delegate.viewToolbar);
    EXPECT_EQ(delegate.viewToolbar.frame, Rectf(0, 216, 320, 48));
    // On the high-density screen the 75-point text view ends at y 216 (141 + 75), where the
    // toolbar begins.
    EXPECT_EQ(delegate.textView.frame, Rectf(0, 141, 320, 75));
    EXPECT_FALSE(delegate.textView.hidden);
    EXPECT_TRUE(delegate.textView.inViewHierarchy);

    // Return breaks the line; Done ends the request.
    KeyboardPressReturn();
    KeyboardTypeText("two");
    EXPECT_FALSE(GetKeyboardRequestDone(request));
    // The tap lands one point inside the Done button's corner, so it runs through the same hit
    // test a real touch would.
    KeyboardTap(GetKeyboardDoneButtonRect().x + 1, GetKeyboardDoneButtonRect().y + 1);
    EXPECT_TRUE(GetKeyboardRequestDone(request));
    EXPECT_EQ(GetKeyboardRequestText(request), "line\ntwo");
    EXPECT_FALSE(delegate.textView.inViewHierarchy);
}

TEST_F(KeyboardTest, MultiLineViewIsTallerOnAnOrdinaryScreen)
{
    request = CreateKeyboardRequest("", 0, true, true, false, false, "");
    // On an ordinary screen the view is 100 points tall and still ends at 216 (116 + 100).
    EXPECT_EQ(Delegate().textView.frame, Rectf(0, 116, 320, 100));
}

TEST_F(KeyboardTest, TextSetBeforeARequestIsShownByIt)
{
    // With no delegate, setting the text must bring one up, because Delegate() is dereferenced
    // right after.
    DestroyKeyboardDelegate();
    // A request record that was never opened still reads and writes the shared text.
    KeyboardRequest closed;
    SetKeyboardRequestText(&closed, "kept");
    EXPECT_EQ(Delegate().text, "kept");
    request = CreateKeyboardRequest(GetKeyboardRequestText(&closed), 0, true, false, false, false, "");
    EXPECT_EQ(Delegate().textField.text, "kept");
}

TEST_F(KeyboardTest, ClosingEndsTheRequestAndANewRequestReplacesAnOpenOne)
{
    request = CreateKeyboardRequest("a", 2, true, false, false, false, "");
    // Closing a request marks it done, and reopening it clears done again.
    SetKeyboardRequestActive(request, false);
    EXPECT_TRUE(GetKeyboardRequestDone(request));
    EXPECT_FALSE(GetKeyboardRequestActive(request));
    SetKeyboardRequestActive(request, true);
    EXPECT_FALSE(GetKeyboardRequestDone(request));
    EXPECT_TRUE(GetKeyboardRequestActive(request));

    // A level load closes it.
    HideKeyboardIfPresent();
    EXPECT_TRUE(GetKeyboardRequestDone(request));
    EXPECT_FALSE(IsKeyboardVisible());

    // A second request while one is open: the first is closed, then the new one opens.
    SetKeyboardRequestActive(request, true);
    KeyboardRequest* second = CreateKeyboardRequest("b", 0, true, true, false, false, "");
    EXPECT_TRUE(GetKeyboardRequestActive(second));
    // Done and active are delegate state, not per-request state, so the first record now reports
    // the new request's state.
    EXPECT_FALSE(GetKeyboardRequestDone(request)); // the shared state belongs to the new request
    EXPECT_FALSE(Delegate().textField.firstResponder);
    // The second request is multi-line, so the text view takes the keyboard from the text field.
    EXPECT_TRUE(Delegate().textView.firstResponder);
    DestroyKeyboardRequest(second);

    // No record: neutral answers.
    EXPECT_FALSE(GetKeyboardRequestActive(nullptr));
    // Null records give false and empty text.
    EXPECT_EQ(GetKeyboardRequestText(nullptr), "");
}

TEST_F(KeyboardTest, NotificationsWithoutInfoOrEditorAreIgnoredAndAFrameOffTheViewHidesIt)
{
    // A null info changes nothing.
    Delegate().KeyboardDidShow(nullptr);
    EXPECT_FALSE(Delegate().active);
    KeyboardNotificationInfo info;
    info.frameEnd = Rectf(0, 100, 320, 216);
    // A frame change before any editor exists is ignored as well.
    Delegate().KeyboardDidChangeFrame(&info); // no editor yet
    EXPECT_FALSE(Delegate().visible);

    request = CreateKeyboardRequest("", 0, true, false, false, false, "");
    Delegate().KeyboardDidChangeFrame(&info);
    EXPECT_EQ(GetKeyboardArea(), Rectf(0, 100, 320, 216));
    // The toolbar follows the new keyboard top: 100 - 48 = 52.
    EXPECT_EQ(Delegate().fieldToolbar.frame.y, 52.0f);
    // A keyboard frame starting at the bottom edge of the 480-point view counts as hidden. It
    // deactivates the keyboard without marking the request done.
    info.frameEnd = Rectf(0, 480, 320, 216);
    Delegate().KeyboardDidChangeFrame(&info);
    EXPECT_FALSE(Delegate().active);
    EXPECT_FALSE(Delegate().visible);
    EXPECT_TRUE(Delegate().fieldToolbar.hidden);
    EXPECT_FALSE(GetKeyboardRequestDone(request));
}

TEST_F(KeyboardTest, RotationHidesAndRestoresTheViews)
{
    request = CreateKeyboardRequest("", 0, true, true, false, false, "");
    HideKeyboardViewsForRotation();
    EXPECT_TRUE(Delegate().textView.hidden);
    EXPECT_TRUE(Delegate().viewToolbar.hidden);
    ShowKeyboardViewsAfterRotation();
    EXPECT_FALSE(Delegate().textView.hidden);
    EXPECT_FALSE(Delegate().viewToolbar.hidden);
    EXPECT_TRUE(IsKeyboardVisible());
    // After the views come back, the text view holds the keyboard again.
    EXPECT_TRUE(Delegate().textView.firstResponder);
}
} // namespace
