// The on-screen keyboard: one process-wide delegate owns the editors (a one-line text field in a toolbar, a
// multi-line text view above a toolbar), receives the platform keyboard's notifications and the Done actions and
// keeps the typed text. Script keyboards are small records of their options that all share the delegate's text.
// The platform's views and keyboard are modelled here as plain state; the window draws them as an overlay.
// Main thread only.
#pragma once

#include <string>

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

// The state of one platform editor view (text field or text view).
struct KeyboardEditorView
{
    std::string text;
    std::string placeholder;
    Rectf frame;
    int keyboardType = 0;
    int autocorrectionType = 0; // 0 default, 1 no
    int keyboardAppearance = 0; // 0 default, 1 alert
    int returnKeyType = 0;      // 0 default, 9 done
    float fontSize = 0.0f;
    bool secureTextEntry = false;
    bool hidden = false;
    bool inViewHierarchy = false;
    bool firstResponder = false;
};

struct KeyboardToolbar
{
    Rectf frame;
    bool hidden = true;
    bool inViewHierarchy = false;
};

// What the platform keyboard's notifications carry, in view coordinates (origin top-left).
struct KeyboardNotificationInfo
{
    Vector2f centerEnd; // UIKeyboardCenterEndUserInfoKey
    Rectf bounds;       // UIKeyboardBoundsUserInfoKey
    Rectf frameEnd;     // UIKeyboardFrameEndUserInfoKey
};

class KeyboardDelegate
{
public:
    std::string text;
    KeyboardEditorView textView;
    KeyboardEditorView textField;
    KeyboardEditorView* inputView = nullptr;
    KeyboardToolbar viewToolbar;
    KeyboardToolbar fieldToolbar;
    KeyboardToolbar* toolbar = nullptr;
    bool multiline = false;
    bool active = false;
    bool done = false;
    bool visible = false;

    // Notification handlers; a null info means "no user info".
    void KeyboardDidShow(const KeyboardNotificationInfo* info);
    void KeyboardDidChangeFrame(const KeyboardNotificationInfo* info);
    void KeyboardWillHide(const KeyboardNotificationInfo* info);
    // The Done buttons and the text field's return key.
    void TextFieldDone();
    void TextViewDone();
    bool TextFieldShouldReturn();
};

// The options of one script keyboard.
struct KeyboardRequest
{
    int keyboardType = 0;
    std::string placeholder;
    bool autocorrection = true;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
};

void CreateKeyboardDelegate();
// Null before CreateKeyboardDelegate.
KeyboardDelegate* GetKeyboardDelegate();
// Frees the delegate (tests and the process end).
void DestroyKeyboardDelegate();

void ShowKeyboard(int type, bool autocorrection, bool multiline, bool secure, bool alert,
                  const std::string& placeholder);
void HideKeyboard();
void HideKeyboardIfPresent();
void HideKeyboardViewsForRotation();
void ShowKeyboardViewsAfterRotation();
bool IsKeyboardVisible();

// Script keyboard operations behind the managed TouchScreenKeyboard.
KeyboardRequest* CreateKeyboardRequest(const std::string& text, int type, bool autocorrection, bool multiline,
                                       bool secure, bool alert, const std::string& placeholder);
void DestroyKeyboardRequest(KeyboardRequest* request);
void SetKeyboardRequestActive(const KeyboardRequest* request, bool active);
bool GetKeyboardRequestActive(const KeyboardRequest* request);
bool GetKeyboardRequestDone(const KeyboardRequest* request);
std::string GetKeyboardRequestText(const KeyboardRequest* request);
void SetKeyboardRequestText(const KeyboardRequest* request, const std::string& text);

void SetKeyboardHideInput(bool hide);
bool GetKeyboardHideInput();
bool GetKeyboardHideToolbar();
// x, y, width, height of the keyboard in view coordinates; zero while hidden.
Rectf GetKeyboardArea();
// Orientations 1 to 4; kept, not consulted.
void SetKeyboardAutorotation(int orientation, bool allowed);
bool GetKeyboardAutorotation(int orientation);

// The platform keyboard this machine stands in for: its height in view points, the user's typing and the
// rectangles the overlay draws and hit-tests (view coordinates, origin top-left).
float PlatformKeyboardHeight(float viewHeight);
// Appends UTF-8 text to the editor that has the keyboard; nothing while the keyboard is down.
void KeyboardTypeText(const std::string& text);
// Removes the last character (UTF-8) of the editor that has the keyboard.
void KeyboardDeleteBackward();
// The return key: ends a one-line request, a line break in multi-line mode.
void KeyboardPressReturn();
// The Done button of the toolbar in use, when the toolbar is shown.
void KeyboardPressDone();
Rectf GetKeyboardDoneButtonRect();
Rectf GetKeyboardReturnKeyRect();
// True when a touch at this view point lands on the keyboard or its toolbar (it does not reach the game).
bool KeyboardTouchHit(float x, float y);
// A tap on the keyboard: the Done button, the return key, or nothing.
void KeyboardTap(float x, float y);
