// Scripts reading the input module and driving the on-screen keyboard through the internal calls.

#include <gtest/gtest.h>

#include "PlatformDependent/dAvodaVovoru/KeyboardDelegate.h"
#include "PlatformDependent/dAvodaVovoru/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Testing/MonoTestHost/MonoTestHost.h"
#include "Testing/ScopedSwitch.h"

namespace
{
class InputBindings : public ::testing::Test
{
protected:
    InputManager input{kMemBaseObject, kCreateObjectDefault};
    GameManager* previous = nullptr;

    void SetUp() override
    {
        ScreenManager::Create();
        ScreenManagerInstance().SetWidthAndHeight(320, 480);
        previous = ManagerContext::Instance().GetManager(ManagerContext::kInputManager);
        ManagerContext::Instance().SetManager(ManagerContext::kInputManager, &input);
        InitializeInput();
    }
    void TearDown() override
    {
        ManagerContext::Instance().SetManager(ManagerContext::kInputManager, previous);
        DestroyKeyboardDelegate();
    }
};

TEST_F(InputBindings, ScriptsSeeTheFramesTouchesAccelerationAndKeys)
{
    static const char finger = 0;
    PlatformTouch touch;
    touch.identity = &finger;
    touch.x = touch.previousX = 100;
    touch.y = touch.previousY = 80;
    touch.tapCount = 2;
    touch.timestamp = 3.0;
    ProcessTouches(PlatformTouchList(1, touch), PlatformTouchList(1, touch));
    AddAccelerationSample(0.5f, 0.0f, -0.75f, 3.0);
    ScopedSwitch orientation(&SetPlatformDeviceOrientation, 3, 1);
    AdvanceInputFrame();
    input.inputString = "typed";
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("InputProbe", "ReadFrame"), "");
}

TEST_F(InputBindings, AScriptKeyboardOpensTypesAndEnds)
{
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("InputProbe", "OpenKeyboard"), "");
    const KeyboardDelegate* delegate = GetKeyboardDelegate();
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(delegate->textField.placeholder, "Mail");
    EXPECT_EQ(delegate->textField.keyboardType, 7);
    EXPECT_TRUE(delegate->textField.secureTextEntry);
    EXPECT_EQ(delegate->textField.autocorrectionType, 1);
    EXPECT_EQ(delegate->textField.text, "xyz");
    KeyboardTypeText("!");
    KeyboardPressReturn();
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("InputProbe", "KeyboardAfterReturn"), "");
}
} // namespace
