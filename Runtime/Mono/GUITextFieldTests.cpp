// Text fields open the device keyboard with the field's options.

#include <gtest/gtest.h>

#include "PlatformDependent/dAvodaVovoru/KeyboardDelegate.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
TEST(GUITextField, ATouchOpensTheKeyboardWithTheFieldsOptions)
{
    struct Case
    {
        int kind;
        const char* text;
        bool multiline;
        bool secure;
    };
    // The field with a maximum length and a style opens a multi-line keyboard, the area with both a one-line one.
    const Case cases[] = {
        {0, "one", false, false},  {1, "two", true, false},  {2, "three", true, false},
        {3, "four", false, false}, {4, "five", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        int kind = c.kind;
        void* arguments[] = {&kind};
        EXPECT_EQ(MonoTestHost::CallTestMethodForString("TextFieldKeyboardProbe", "Touch", arguments), "");
        KeyboardDelegate* keyboard = GetKeyboardDelegate();
        ASSERT_NE(keyboard, nullptr);
        ASSERT_NE(keyboard->inputView, nullptr);
        EXPECT_EQ(keyboard->inputView, c.multiline ? &keyboard->textView : &keyboard->textField);
        EXPECT_EQ(keyboard->inputView->text, c.text);
        EXPECT_EQ(keyboard->inputView->keyboardType, 0);
        EXPECT_EQ(keyboard->inputView->autocorrectionType, 0);
        EXPECT_EQ(keyboard->inputView->secureTextEntry, c.secure);
        EXPECT_TRUE(keyboard->active);
        HideKeyboard();
    }
}
} // namespace
