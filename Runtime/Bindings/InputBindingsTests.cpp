// Scripts reading the input module and driving the on-screen keyboard through the internal calls.

#include <gtest/gtest.h>

#include <cstddef>

#include "PlatformDependent/dAvodaVovoru/KeyboardDelegate.h"
#include "PlatformDependent/dAvodaVovoru/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Bindings/TouchScreenKeyboardConstructorArguments.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/KeyCodes.h"
#include "Testing/MonoTestHost/MonoTestHost.h"
#include "Testing/ScopedSwitch.h"

namespace
{
// Each test gets a fresh InputManager put into the manager context in place of whatever was
// registered there, and a 320 by 480 screen. TearDown restores the previous manager, so later
// tests see the context as it was before.
class InputBindings : public ::testing::Test
{
protected:
    // Registered by address in SetUp, so it has to stay registered no longer than the fixture
    // lives; TearDown takes it out again.
    InputManager input{kMemBaseObject, kCreateObjectDefault};
    // The manager that was registered before SetUp, which may be null. TearDown puts it back.
    GameManager* previous = nullptr;

    void SetUp() override
    {
        ScreenManager::Create();
        ScreenManagerInstance().SetWidthAndHeight(320, 480);
        previous = ManagerContext::Instance().GetManager(ManagerContext::kInputManager);
        ManagerContext::Instance().SetManager(ManagerContext::kInputManager, &input);
        // Runs after the fixture's manager is installed, so any input-manager lookup it makes
        // finds this fixture's instance.
        InitializeInput();
    }
    void TearDown() override
    {
        ManagerContext::Instance().SetManager(ManagerContext::kInputManager, previous);
        // Drops any keyboard delegate a test created, so an open keyboard does not carry into the
        // next test.
        DestroyKeyboardDelegate();
    }
};

TEST_F(InputBindings, ScriptsSeeTheFramesTouchesAccelerationAndKeys)
{
    // Only the address of this static is used, as the touch's identity. Passing the same touch in
    // both lists below gives both one shared identity.
    static const char finger = 0;
    PlatformTouch touch;
    touch.identity = &finger;
    touch.x = touch.previousX = 100;
    touch.y = touch.previousY = 80;
    touch.tapCount = 2;
    touch.timestamp = 3.0;
    ProcessTouches(PlatformTouchList(1, touch), PlatformTouchList(1, touch));
    AddAccelerationSample(0.5f, 0.0f, -0.75f, 3.0);
    // The orientation switch lasts until the scoped object is destroyed at the end of the test, so
    // it is still in force while the frame advances and the probe runs.
    ScopedSwitch orientation(&SetPlatformDeviceOrientation, 3, 1);
    AdvanceInputFrame();
    // Written straight onto the manager after the frame advance, not through the platform layer.
    input.inputString = "typed";
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("InputProbe", "ReadFrame"), "");
}

TEST_F(InputBindings, AScriptKeyboardOpensTypesAndEnds)
{
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("InputProbe", "OpenKeyboard"), "");
    // The delegate exists only because the script opened a keyboard. The checks below read the
    // text field as the script configured it.
    const KeyboardDelegate* delegate = GetKeyboardDelegate();
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(delegate->textField.placeholder, "Mail");
    EXPECT_EQ(delegate->textField.keyboardType, 7);
    EXPECT_TRUE(delegate->textField.secureTextEntry);
    EXPECT_EQ(delegate->textField.autocorrectionType, 1);
    EXPECT_EQ(delegate->textField.text, "xyz");
    // Typing and pressing return go through the platform keyboard functions, not the script.
    // KeyboardAfterReturn then checks what the script sees of both.
    KeyboardTypeText("!");
    KeyboardPressReturn();
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("InputProbe", "KeyboardAfterReturn"), "");
}

TEST_F(InputBindings, WithoutAFingerTouchesIsANewEmptyArray)
{
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("InputProbe", "NoTouches"), "");
}

// The script's key codes are the input manager's: every code with a name, and nothing else but None.
TEST_F(InputBindings, KeyCodesAreTheInputManagersCodes)
{
    const std::string text = MonoTestHost::CallTestMethodForString("InputProbe", "KeyCodes");
    int named = 0;
    // Counts the named codes from 1 up to, but not including, kKeyCodeCount. Code 0 is left out
    // because the script's None line is counted separately.
    for (int code = 1; code < kKeyCodeCount; ++code)
        named += KeyCodeToName(code).empty() ? 0 : 1;
    int values = 0;
    for (const std::string& line : SplitString(text.c_str(), text.size(), '\n'))
    {
        // Each line ends in a space and the number. Taking the text after the last space gives the
        // code.
        const int code = std::stoi(line.substr(line.rfind(' ') + 1));
        ++values;
        if (code != 0)
            EXPECT_NE(KeyCodeToName(code), "") << line;
        else
            EXPECT_EQ(line, "None 0");
    }
    // One line per named code, plus None. For example, if 300 codes have names, the probe must
    // list 301 lines.
    EXPECT_EQ(values, named + 1);
    EXPECT_EQ(NameToKeyCode("mouse 0"), 323);
    EXPECT_NE(text.find("Mouse0 323\n"), std::string::npos);
    EXPECT_NE(text.find("Joystick11Button19 569\n"), std::string::npos);
}

// The options record as the runtime lays it out is the one the constructor helper reads.
TEST_F(InputBindings, TheKeyboardsOptionsRecord)
{
    // Looks the record up in the image that holds the MonoBehaviour class.
    MonoClass* record = mono_class_from_name(mono_class_get_image(GetMonoManager().GetCommonClasses().monoBehaviour),
                                             "VezudEngine", "TouchScreenKeyboard_InternalConstructorHelperArguments");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(mono_class_value_size(record, nullptr), int(sizeof(TouchScreenKeyboardConstructorArguments)));
    EXPECT_EQ(sizeof(TouchScreenKeyboardConstructorArguments), 40u);
    const std::pair<const char*, size_t> fields[] = {
        {"text", offsetof(TouchScreenKeyboardConstructorArguments, text)},
        {"placeholder", offsetof(TouchScreenKeyboardConstructorArguments, placeholder)},
        {"keyboardType", offsetof(TouchScreenKeyboardConstructorArguments, keyboardType)},
        {"autocorrection", offsetof(TouchScreenKeyboardConstructorArguments, autocorrection)},
        {"multiline", offsetof(TouchScreenKeyboardConstructorArguments, multiline)},
        {"secure", offsetof(TouchScreenKeyboardConstructorArguments, secure)},
        {"alert", offsetof(TouchScreenKeyboardConstructorArguments, alert)},
    };
    for (const auto& [name, offset] : fields)
    {
        MonoClassField* field = mono_class_get_field_from_name(record, name);
        ASSERT_NE(field, nullptr) << name;
        // A managed field offset counts the object header. Subtracting sizeof(MonoObject) gives
        // the offset inside the unboxed value, which must equal the native offsetof.
        EXPECT_EQ(mono_field_get_offset(field) - sizeof(MonoObject), offset) << name;
    }

    MonoObject* every = MonoTestHost::CallTestMethod("InputProbe", "OpenEveryFlag");
    // The script's keyboard object tracks the native request. This recovers that request so its
    // fields can be checked.
    const KeyboardRequest* request = GetTrackedReferenceRecord<KeyboardRequest>(every);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->keyboardType, 5);
    EXPECT_TRUE(request->autocorrection);
    EXPECT_TRUE(request->multiline);
    EXPECT_TRUE(request->secure);
    EXPECT_TRUE(request->alert);
    EXPECT_EQ(request->placeholder, "hint");
    EXPECT_EQ(GetKeyboardRequestText(request), "all");

    // The short form: no alert, an empty placeholder.
    MonoObject* brief = MonoTestHost::CallTestMethod("InputProbe", "OpenShort");
    request = GetTrackedReferenceRecord<KeyboardRequest>(brief);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->keyboardType, 7);
    EXPECT_FALSE(request->autocorrection);
    EXPECT_TRUE(request->multiline);
    EXPECT_FALSE(request->secure);
    EXPECT_FALSE(request->alert);
    EXPECT_EQ(request->placeholder, "");
    EXPECT_EQ(GetKeyboardRequestText(request), "short");
    // Deactivates the short request so it does not stay active after the test.
    SetKeyboardRequestActive(request, false);
}

// The old keyboard handle owns its record: the finalizer's call frees it once and clears the pointer.
TEST_F(InputBindings, TheOldKeyboardHandleFreesItsRecordOnce)
{
    MonoObject* keyboard = MonoTestHost::CallTestMethod("InputProbe", "NewOldKeyboard");
    ASSERT_NE(keyboard, nullptr);
    // Gives the handle a heap record of its own, which the destroy path is expected to free.
    SetFirstFieldPointer(keyboard, VEZUD_NEW(KeyboardRequest, kMemDefault)());
    void* arguments[1] = {keyboard};
    // Runs the destroy path twice. The check below holds only if the first run clears the pointer,
    // so the second run finds nothing left to free.
    MonoTestHost::CallTestMethod("InputProbe", "DestroyTwice", arguments);
    EXPECT_EQ(GetFirstFieldPointer(keyboard), nullptr);
}
} // namespace
