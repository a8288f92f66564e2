/*
 * Simulates the platform's on-screen keyboard with one global delegate that every keyboard request
 * shares. ShowKeyboard sets up either the single-line field or the multi-line view and makes it
 * first responder, which sends a synthetic show notification. The delegate then lays out the
 * toolbar above the keyboard and records the keyboard's area. HideKeyboard sends the hide
 * notification and resigns the editor. A request only stores its settings; active, done and text
 * are read from the shared delegate, so only one keyboard exists at a time. Typing and taps act
 * only while the keyboard is visible and its editor has focus.
 */
#include "PlatformDependent/dAvodaVovoru/KeyboardDelegate.h"

#include <algorithm>
#include <cmath>

#include "PlatformDependent/dAvodaVovoru/iPhoneInputImpl.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/ScreenManager.h"

namespace
{
// Created lazily by CreateKeyboardDelegate and freed by DestroyKeyboardDelegate.
KeyboardDelegate* g_Delegate = nullptr;
// Read only by ShowKeyboard to decide g_HideToolbar; DestroyKeyboardDelegate does not reset it.
bool g_HideInput = false;
bool g_HideToolbar = false;
// Keyboard rectangle in view units, set by LayOut; a hide empties it.
Rectf g_KeyboardArea;
// Indexed by orientation 1 to 4; slot 0 is never read or written.
bool g_Autorotation[5] = {false, false, false, false, false};

const float kToolbarHeight = 48.0f;
const float kDoneButtonWidth = 50.0f;

// Types 4, 5 and 6 (number pad, phone pad, name phone pad) have no return key: their toolbar stays.
bool HideToolbarForType(int type)
{
    return !(type == 4 || type == 5 || type == 6);
}

Vector2f ViewSize()
{
    ScreenManager* screen = GetScreenManagerPtr();
    // Screen size divided by the content scale, so 640x960 at scale 2 gives 320x480. With no
    // screen or a non-positive scale the size is zero, which also makes the keyboard height 0.
    const float scale = GetInputContentScaleFactor();
    if (screen == nullptr || scale <= 0.0f)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(float(screen->GetWidth()) / scale, float(screen->GetHeight()) / scale);
}

float ScreenDPI()
{
    ScreenManager* screen = GetScreenManagerPtr();
    // With no screen manager the DPI is 0, which makes LayOut pick the 100-high text view.
    return screen != nullptr ? screen->GetDPI() : 0.0f;
}

// Needs delegate.toolbar to be set, which ShowKeyboard does before any show notification. The
// toolbar sits 48 above the keyboard's top. A single-line field keeps its position and only gets a
// width: 320 - 36 - 50 = 234. A multi-line view sits above the toolbar; with top 264 and a
// 100-high view, the toolbar is at 216 and the view at 116.
void LayOut(KeyboardDelegate& delegate, float left, float top, float width, float height)
{
    if (!delegate.multiline)
    {
        // No status bar on this machine: the application frame covers the screen.
        const float statusBarOffset = 0.0f;
        delegate.toolbar->frame = Rectf(0.0f, top - kToolbarHeight - statusBarOffset, width, kToolbarHeight);
        Rectf& field = delegate.textField.frame;
        field.width = width - 36.0f - kDoneButtonWidth;
    }
    else
    {
        const float viewHeight = ScreenDPI() > 300.0f ? 75.0f : 100.0f;
        delegate.toolbar->frame = Rectf(0.0f, top - kToolbarHeight, width, kToolbarHeight);
        delegate.textView.frame = Rectf(0.0f, top - kToolbarHeight - viewHeight, width, viewHeight);
        delegate.textView.hidden = false;
    }
    g_KeyboardArea = Rectf(left, top, width, height);
}

// The platform keyboard: it comes up when an editor becomes first responder and goes down when it resigns,
// telling the delegate through its notifications.
Rectf PlatformKeyboardFrame()
{
    // A full-width rectangle at the bottom of the view: 320x480 gives (0, 264, 320, 216).
    const Vector2f view = ViewSize();
    const float height = PlatformKeyboardHeight(view.y);
    return Rectf(0.0f, view.y - height, view.x, height);
}

void BecomeFirstResponder(KeyboardEditorView& editor)
{
    // An editor that already has focus sends no second notification, so the layout is not redone.
    if (editor.firstResponder)
        return;
    // The other editor gives up the keyboard without it going down.
    g_Delegate->textField.firstResponder = false;
    g_Delegate->textView.firstResponder = false;
    editor.firstResponder = true;
    // Only the frame's centre and size are sent; KeyboardDidShow gets the origin back as centre
    // minus half size, e.g. (160, 372) - (160, 108) = (0, 264).
    KeyboardNotificationInfo info;
    info.frameEnd = PlatformKeyboardFrame();
    info.bounds = Rectf(0.0f, 0.0f, info.frameEnd.width, info.frameEnd.height);
    info.centerEnd =
        Vector2f(info.frameEnd.x + info.frameEnd.width / 2.0f, info.frameEnd.y + info.frameEnd.height / 2.0f);
    g_Delegate->KeyboardDidShow(&info);
}

void ResignFirstResponder(KeyboardEditorView& editor)
{
    if (!editor.firstResponder)
        return;
    editor.firstResponder = false;
    // KeyboardWillHide ignores the frame, so only frameEnd is filled.
    KeyboardNotificationInfo info;
    info.frameEnd = PlatformKeyboardFrame();
    g_Delegate->KeyboardWillHide(&info);
}

KeyboardEditorView* EditorOf(const KeyboardRequest* request)
{
    if (g_Delegate == nullptr)
        return nullptr;
    // Chosen by the request's multiline flag, not by the editor that is currently shown.
    return request->multiline ? &g_Delegate->textView : &g_Delegate->textField;
}

KeyboardEditorView* TypingEditor()
{
    // Key input goes only to a visible, focused editor; otherwise it is dropped.
    if (g_Delegate == nullptr || !g_Delegate->visible || g_Delegate->inputView == nullptr ||
        !g_Delegate->inputView->firstResponder)
        return nullptr;
    return g_Delegate->inputView;
}
} // namespace

void KeyboardDelegate::KeyboardDidShow(const KeyboardNotificationInfo* info)
{
    if (info == nullptr || inputView == nullptr)
        return;
    const float left = info->centerEnd.x - info->bounds.width / 2.0f;
    const float top = info->centerEnd.y - info->bounds.height / 2.0f;
    LayOut(*this, left, top, info->bounds.width, info->bounds.height);
    toolbar->hidden = g_HideToolbar;
    active = visible = true;
}

void KeyboardDelegate::KeyboardDidChangeFrame(const KeyboardNotificationInfo* info)
{
    if (info == nullptr || inputView == nullptr)
        return;
    // A frame starting at or below the view's bottom edge, e.g. y 480 in a 480-high view, is a
    // keyboard moved off screen: it is treated as hidden and not laid out.
    toolbar->hidden = g_HideToolbar;
    active = visible = true;
    const Rectf& frame = info->frameEnd;
    if (frame.y >= ViewSize().y)
    {
        active = visible = false;
        toolbar->hidden = true;
        return;
    }
    LayOut(*this, frame.x, frame.y, frame.width, frame.height);
}

void KeyboardDelegate::KeyboardWillHide(const KeyboardNotificationInfo*)
{
    // Cleared even with no editor, so GetKeyboardArea is empty after any hide.
    g_KeyboardArea = Rectf();
    if (inputView == nullptr)
        return;
    // Safe only because ShowKeyboard assigns inputView and toolbar together.
    toolbar->hidden = true;
    active = visible = false;
}

void KeyboardDelegate::TextFieldDone()
{
    // The editor's text is copied to the delegate, which seeds the editor at the next
    // ShowKeyboard.
    text = textField.text;
    HideKeyboard();
}

void KeyboardDelegate::TextViewDone()
{
    text = textView.text;
    HideKeyboard();
}

bool KeyboardDelegate::TextFieldShouldReturn()
{
    text = textField.text;
    HideKeyboard();
    return true;
}

void CreateKeyboardDelegate()
{
    if (g_Delegate != nullptr)
        return;
    // These frames are defaults: LayOut later sets the field's width and the toolbar frame.
    // toolbar stays null until ShowKeyboard.
    g_Delegate = VEZUD_NEW(KeyboardDelegate, kMemDefault)();
    KeyboardDelegate& delegate = *g_Delegate;
    delegate.textView.frame = Rectf(0.0f, 480.0f, 480.0f, 30.0f);
    delegate.textView.fontSize = 18.0f;
    delegate.textView.hidden = true;
    delegate.viewToolbar.frame = Rectf(0.0f, 160.0f, 320.0f, 64.0f);
    delegate.viewToolbar.hidden = true;
    delegate.textField.frame = Rectf(0.0f, 0.0f, 480.0f, 30.0f);
    delegate.textField.fontSize = 20.0f;
    delegate.fieldToolbar.frame = Rectf(0.0f, 160.0f, 320.0f, 64.0f);
    delegate.fieldToolbar.hidden = true;
}

KeyboardDelegate* GetKeyboardDelegate()
{
    return g_Delegate;
}

void DestroyKeyboardDelegate()
{
    if (g_Delegate != nullptr)
        VezudDelete(g_Delegate, kMemDefault);
    // Only per-keyboard state is reset; the hide-input flag and autorotation settings outlive the
    // delegate.
    g_Delegate = nullptr;
    g_HideToolbar = false;
    g_KeyboardArea = Rectf();
}

void ShowKeyboard(int type, bool autocorrection, bool multiline, bool secure, bool alert,
                  const std::string& placeholder)
{
    CreateKeyboardDelegate();
    KeyboardDelegate& delegate = *g_Delegate;
    // Hiding first makes the previous editor resign and marks it done, so the new editor's
    // first-responder step sends a fresh show notification.
    if (delegate.active)
        HideKeyboard();
    delegate.multiline = multiline;
    // The toolbar hides only with hide-input on, a single line and a type that has a return key.
    // So type 0 hides it and gets return key type 9, while type 4 keeps it.
    g_HideToolbar = g_HideInput && !multiline ? HideToolbarForType(type) : false;

    KeyboardEditorView& editor = multiline ? delegate.textView : delegate.textField;
    editor.text = delegate.text;
    editor.keyboardType = type;
    editor.autocorrectionType = autocorrection ? 0 : 1;
    editor.secureTextEntry = secure;
    editor.keyboardAppearance = alert ? 1 : 0;
    if (!multiline)
    {
        editor.placeholder = placeholder;
        editor.returnKeyType = g_HideToolbar ? 9 : 0;
        delegate.toolbar = &delegate.fieldToolbar;
    }
    else
    {
        editor.inViewHierarchy = true;
        delegate.toolbar = &delegate.viewToolbar;
    }
    // Both the editor and the toolbar must be set before BecomeFirstResponder, because
    // KeyboardDidShow lays out through them.
    delegate.inputView = &editor;
    delegate.toolbar->inViewHierarchy = true;
    BecomeFirstResponder(editor);
    delegate.done = false;
    delegate.active = true;
}

void HideKeyboard()
{
    if (g_Delegate == nullptr)
        return;
    KeyboardDelegate& delegate = *g_Delegate;
    // With a null notification this clears the area, hides the toolbar and clears active and
    // visible, even if the editor had no focus.
    delegate.KeyboardWillHide(nullptr);
    if (delegate.inputView != nullptr)
        ResignFirstResponder(*delegate.inputView);
    if (delegate.multiline)
        delegate.textView.inViewHierarchy = false;
    if (delegate.toolbar != nullptr)
        delegate.toolbar->inViewHierarchy = false;
    // Stays true until the next ShowKeyboard; GetKeyboardRequestDone reads it.
    delegate.done = true;
}

void HideKeyboardIfPresent()
{
    if (g_Delegate != nullptr)
        HideKeyboard();
}

// The keyboard stays up; only its views are hidden until ShowKeyboardViewsAfterRotation.
void HideKeyboardViewsForRotation()
{
    if (g_Delegate == nullptr || !g_Delegate->visible)
        return;
    if (g_Delegate->multiline)
        g_Delegate->textView.hidden = true;
    g_Delegate->toolbar->hidden = true;
}

void ShowKeyboardViewsAfterRotation()
{
    if (g_Delegate == nullptr || !g_Delegate->visible)
        return;
    KeyboardDelegate& delegate = *g_Delegate;
    if (delegate.multiline)
        delegate.textView.hidden = false;
    delegate.toolbar->hidden = false;
    // Resigning and refocusing resends hide and show, so the layout is recomputed for the rotated
    // view size and the toolbar ends up as g_HideToolbar decides.
    ResignFirstResponder(*delegate.inputView);
    BecomeFirstResponder(*delegate.inputView);
}

bool IsKeyboardVisible()
{
    return g_Delegate != nullptr && g_Delegate->visible;
}

KeyboardRequest* CreateKeyboardRequest(const std::string& text, int type, bool autocorrection, bool multiline,
                                       bool secure, bool alert, const std::string& placeholder)
{
    KeyboardRequest* request = VEZUD_NEW(KeyboardRequest, kMemDefault)();
    request->keyboardType = type;
    request->placeholder = placeholder;
    request->autocorrection = autocorrection;
    request->multiline = multiline;
    request->secure = secure;
    request->alert = alert;
    CreateKeyboardDelegate();
    // The initial text goes on the shared delegate, which ShowKeyboard copies into the editor, so
    // creating a request shows the keyboard at once.
    g_Delegate->text = text;
    ShowKeyboard(type, autocorrection, multiline, secure, alert, placeholder);
    return request;
}

void DestroyKeyboardRequest(KeyboardRequest* request)
{
    if (request != nullptr)
        VezudDelete(request, kMemDefault);
}

void SetKeyboardRequestActive(const KeyboardRequest* request, bool active)
{
    if (request == nullptr)
        return;
    // Re-shows with the stored settings; the text comes from the delegate, not from the request.
    if (active)
        ShowKeyboard(request->keyboardType, request->autocorrection, request->multiline, request->secure,
                     request->alert, request->placeholder);
    else
        HideKeyboard();
}

bool GetKeyboardRequestActive(const KeyboardRequest* request)
{
    // True for any non-null request while the shared keyboard is active, not only for the request
    // that showed it.
    return request != nullptr && g_Delegate != nullptr && g_Delegate->active;
}

bool GetKeyboardRequestDone(const KeyboardRequest* request)
{
    return request != nullptr && g_Delegate != nullptr && g_Delegate->done;
}

std::string GetKeyboardRequestText(const KeyboardRequest* request)
{
    if (request == nullptr || g_Delegate == nullptr)
        return std::string();
    // Also refreshes the delegate's text, so a later re-show keeps what was typed.
    g_Delegate->text = EditorOf(request)->text;
    return g_Delegate->text;
}

void SetKeyboardRequestText(const KeyboardRequest* request, const std::string& text)
{
    if (request == nullptr)
        return;
    // Creating the delegate guarantees EditorOf returns an editor.
    CreateKeyboardDelegate();
    EditorOf(request)->text = text;
    g_Delegate->text = text;
}

void SetKeyboardHideInput(bool hide)
{
    g_HideInput = hide;
}

bool GetKeyboardHideInput()
{
    return g_HideInput;
}

bool GetKeyboardHideToolbar()
{
    return g_HideToolbar;
}

Rectf GetKeyboardArea()
{
    return g_KeyboardArea;
}

void SetKeyboardAutorotation(int orientation, bool allowed)
{
    // Values outside 1 to 4 are ignored, and the getter returns false for them.
    if (orientation >= 1 && orientation <= 4)
        g_Autorotation[orientation] = allowed;
}

bool GetKeyboardAutorotation(int orientation)
{
    return orientation >= 1 && orientation <= 4 && g_Autorotation[orientation];
}

float PlatformKeyboardHeight(float viewHeight)
{
    // 45% of the view height rounded down, capped at 216: a 480 view gives 216, a 400 view gives
    // 180.
    return std::min(216.0f, std::floor(viewHeight * 0.45f));
}

void KeyboardTypeText(const std::string& text)
{
    if (KeyboardEditorView* editor = TypingEditor())
        editor->text += text;
}

void KeyboardDeleteBackward()
{
    KeyboardEditorView* editor = TypingEditor();
    if (editor == nullptr || editor->text.empty())
        return;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so a whole code point is erased. For
    // bytes 61 C3 A9, end moves from 2 to 1 and erasing leaves 61. The loop stops at 0, so text
    // made only of continuation bytes is cleared.
    size_t end = editor->text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(editor->text[end]) & 0xC0) == 0x80)
        --end;
    editor->text.erase(end);
}

void KeyboardPressReturn()
{
    KeyboardEditorView* editor = TypingEditor();
    if (editor == nullptr)
        return;
    // A multi-line editor gets a newline; a single-line return finishes editing just like Done.
    if (g_Delegate->multiline)
        editor->text += "\n";
    else
        g_Delegate->TextFieldShouldReturn();
}

void KeyboardPressDone()
{
    // Done works only while the toolbar shows; a non-null TypingEditor also means the delegate and
    // toolbar exist.
    if (TypingEditor() == nullptr || g_Delegate->toolbar->hidden)
        return;
    if (g_Delegate->multiline)
        g_Delegate->TextViewDone();
    else
        g_Delegate->TextFieldDone();
}

Rectf GetKeyboardDoneButtonRect()
{
    if (g_Delegate == nullptr || g_Delegate->toolbar == nullptr || g_Delegate->toolbar->hidden)
        return Rectf();
    const Rectf& bar = g_Delegate->toolbar->frame;
    // A 50-wide button, 4 in from the toolbar's right and 8 in from its top and bottom: a 320x48
    // bar at y 216 gives (266, 224, 50, 32).
    return Rectf(bar.x + bar.width - kDoneButtonWidth - 4.0f, bar.y + 8.0f, kDoneButtonWidth, bar.height - 16.0f);
}

Rectf GetKeyboardReturnKeyRect()
{
    if (!IsKeyboardVisible())
        return Rectf();
    const Rectf& area = g_KeyboardArea;
    // The bottom-right key is at most 88x42, a third of the width and a quarter of the height,
    // inset by 4. The frame (0, 264, 320, 216) gives 88x42 at (228, 434).
    const float width = std::min(88.0f, area.width / 3.0f);
    const float height = std::min(42.0f, area.height / 4.0f);
    return Rectf(area.x + area.width - width - 4.0f, area.y + area.height - height - 4.0f, width, height);
}

bool KeyboardTouchHit(float x, float y)
{
    if (!IsKeyboardVisible())
        return false;
    // Checked in order: the keyboard area, then the toolbar if shown, then a shown multi-line
    // view.
    if (g_KeyboardArea.Contains(x, y))
        return true;
    if (!g_Delegate->toolbar->hidden && g_Delegate->toolbar->frame.Contains(x, y))
        return true;
    return g_Delegate->multiline && !g_Delegate->textView.hidden && g_Delegate->textView.frame.Contains(x, y);
}

void KeyboardTap(float x, float y)
{
    // Where the two rectangles overlap, the Done button wins; taps anywhere else do nothing.
    if (GetKeyboardDoneButtonRect().Contains(x, y))
        KeyboardPressDone();
    else if (GetKeyboardReturnKeyRect().Contains(x, y))
        KeyboardPressReturn();
}
