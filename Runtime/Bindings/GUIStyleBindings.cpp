// Internal calls of VezudEngine.GUIStyle: the engine record of each managed style, drawing and measuring.

#include <cstring>
#include <initializer_list>

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GUI/GUIEventManager.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Serialize/ResourceManager.h"

namespace
{
// Field offsets of the managed style, its states and offsets, and the draw blocks, found once per assembly load.
struct StyleLayout
{
    // This is the class the offsets were found for; it serves as the cache key and stays null
    // until a full lookup succeeds.
    MonoClass* styleClass = nullptr;
    // This is the offset of m_Ptr, the field that holds the engine record's address inside the
    // managed style.
    int pointer = -1;
    // The order is normal, hover, active, focused, then the four "on" variants;
    // Internal_ApplyToCache relies on this order to pair each entry with its record state.
    int states[8] = {};
    // The order is border, padding, margin, overflow, matching the record offsets filled in
    // Internal_ApplyToCache.
    int offsets[4] = {};
    int font, imagePosition, alignment, wordWrap, clipping, contentOffset, clipOffset, fixedWidth, fixedHeight,
        fontSize, fontStyle;
    // These two count within a GUIStyleState object, not within the style.
    int stateBackground, stateTextColor;
    // These four count within a RectOffset object.
    int offsetLeft, offsetRight, offsetTop, offsetBottom;
    // The draw blocks arrive by reference: offsets from the value's start.
    int drawImage, drawStyle, drawPosition;
    // These belong to the text-selection draw block and are also counted from the value's start.
    int selectionStyle, selectionImage, selectionPosition, selectionFirst, selectionLast, selectionCursorColor,
        selectionColor;
};

// A null class or a missing field gives -1, which the callers treat as not found.
int FieldOffset(MonoClass* klass, const char* name)
{
    MonoClassField* field = klass != nullptr ? mono_class_get_field_from_name(klass, name) : nullptr;
    // These offsets count from the object's start, header included, so Read can apply them
    // directly to a MonoObject pointer.
    return field != nullptr ? int(mono_field_get_offset(field)) : -1;
}

// Every offset must be zero or more; an empty list passes.
bool AllFound(std::initializer_list<int> offsets)
{
    for (int offset : offsets)
        if (offset < 0)
            return false;
    return true;
}

// The cached layout is reused while the manager's GUIStyle class pointer stays the same. A
// different class, as after a new assembly load, triggers a full lookup. The result is null when
// there is no manager, no class, or any missing field.
const StyleLayout* GetStyleLayout()
{
    // The cache is written only on success, so a failed lookup leaves the previous layout in place
    // and the next call tries again.
    static StyleLayout layout;
    MonoManager* manager = GetMonoManagerIfExists();
    MonoClass* styleClass = manager != nullptr ? manager->GetCommonClasses().guiStyle : nullptr;
    if (styleClass == nullptr)
        return nullptr;
    if (layout.styleClass == styleClass)
        return &layout;
    // The lookup fills a local copy so that a failure partway never leaves the cache half-updated.
    StyleLayout found;
    found.pointer = FieldOffset(styleClass, "m_Ptr");
    const char* states[8] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                             "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
    for (int i = 0; i < 8; ++i)
        found.states[i] = FieldOffset(styleClass, states[i]);
    const char* offsets[4] = {"m_Border", "m_Padding", "m_Margin", "m_Overflow"};
    for (int i = 0; i < 4; ++i)
        found.offsets[i] = FieldOffset(styleClass, offsets[i]);
    found.font = FieldOffset(styleClass, "m_Font");
    found.imagePosition = FieldOffset(styleClass, "m_ImagePosition");
    found.alignment = FieldOffset(styleClass, "m_Alignment");
    found.wordWrap = FieldOffset(styleClass, "m_WordWrap");
    found.clipping = FieldOffset(styleClass, "m_Clipping");
    found.contentOffset = FieldOffset(styleClass, "m_ContentOffset");
    found.clipOffset = FieldOffset(styleClass, "m_ClipOffset");
    found.fixedWidth = FieldOffset(styleClass, "m_FixedWidth");
    found.fixedHeight = FieldOffset(styleClass, "m_FixedHeight");
    found.fontSize = FieldOffset(styleClass, "m_FontSize");
    found.fontStyle = FieldOffset(styleClass, "m_FontStyle");
    // A null class here still works, because FieldOffset turns it into -1 and the checks below
    // reject it.
    MonoClass* state = manager->GetEngineClass("GUIStyleState", true);
    found.stateBackground = FieldOffset(state, "m_Background");
    found.stateTextColor = FieldOffset(state, "m_TextColor");
    MonoClass* offset = manager->GetEngineClass("RectOffset", true);
    found.offsetLeft = FieldOffset(offset, "m_Left");
    found.offsetRight = FieldOffset(offset, "m_Right");
    found.offsetTop = FieldOffset(offset, "m_Top");
    found.offsetBottom = FieldOffset(offset, "m_Bottom");
    MonoClass* draw = manager->GetEngineClass("Internal_DrawArguments", true);
    // The draw blocks reach the calls as pointers to the value itself, so their offsets are
    // value-type offsets with no object header.
    found.drawImage = ValueTypeFieldOffset(draw, "image");
    found.drawStyle = ValueTypeFieldOffset(draw, "style");
    found.drawPosition = ValueTypeFieldOffset(draw, "position");
    MonoClass* selection = manager->GetEngineClass("Internal_DrawWithTextSelectionArguments", true);
    found.selectionStyle = ValueTypeFieldOffset(selection, "style");
    found.selectionImage = ValueTypeFieldOffset(selection, "image");
    found.selectionPosition = ValueTypeFieldOffset(selection, "position");
    found.selectionFirst = ValueTypeFieldOffset(selection, "firstPos");
    found.selectionLast = ValueTypeFieldOffset(selection, "lastPos");
    found.selectionCursorColor = ValueTypeFieldOffset(selection, "cursorColor");
    found.selectionColor = ValueTypeFieldOffset(selection, "selectionColor");
    // A missing state field or offset field rejects the whole layout, just as the list check below
    // does for the other fields.
    for (int i = 0; i < 8; ++i)
        if (found.states[i] < 0)
            return nullptr;
    for (int i = 0; i < 4; ++i)
        if (found.offsets[i] < 0)
            return nullptr;
    if (!AllFound({found.pointer,         found.font,           found.imagePosition,
                   found.alignment,       found.wordWrap,       found.clipping,
                   found.contentOffset,   found.clipOffset,     found.fixedWidth,
                   found.fixedHeight,     found.fontSize,       found.fontStyle,
                   found.stateBackground, found.stateTextColor, found.offsetLeft,
                   found.offsetRight,     found.offsetTop,      found.offsetBottom,
                   found.drawImage,       found.drawStyle,      found.drawPosition,
                   found.selectionStyle,  found.selectionImage, found.selectionPosition,
                   found.selectionFirst,  found.selectionLast,  found.selectionCursorColor,
                   found.selectionColor}))
        return nullptr;
    // The key is set last, so a layout whose styleClass matches is always a complete one.
    found.styleClass = styleClass;
    layout = found;
    return &layout;
}

template <class T> T Read(const void* base, int offset)
{
    T value;
    // memcpy reads the field without alignment or aliasing concerns; T must be trivially copyable.
    std::memcpy(&value, static_cast<const char*>(base) + offset, sizeof(T));
    return value;
}

// The engine record of a managed style; null with the null-reference exception pending for a style without one.
GUIStyle* StyleRecord(void* pointer)
{
    if (pointer == nullptr)
        RaiseNullReferenceExceptionFormat("The GUIStyle has no native record (made without its constructor?)");
    return static_cast<GUIStyle*>(pointer);
}

GUIStyle* StyleRecordOf(MonoObject* self, const StyleLayout** layoutOut = nullptr)
{
    const StyleLayout* layout = GetStyleLayout();
    if (self == nullptr || layout == nullptr)
    {
        // A missing layout is also reported as a null reference on self, and nothing is read.
        RaiseNullReferenceException(self);
        return nullptr;
    }
    // The layout is passed out only when self and the layout are both present.
    if (layoutOut != nullptr)
        *layoutOut = layout;
    return StyleRecord(Read<void*>(self, layout->pointer));
}

// The text as a view of the managed string's characters (no copy) and the image as its engine texture.
GUIContent MakeContent(MonoString* text, MonoObject* image)
{
    // The characters are UTF-16 units borrowed from the managed string, so the view is only good
    // while that string is alive, which here means for the duration of the call. A null text gives
    // no units and a length of 0.
    const UInt16* units = text != nullptr ? reinterpret_cast<const UInt16*>(mono_string_chars(text)) : nullptr;
    const int length = text != nullptr ? mono_string_length(text) : 0;
    return GUIContent(units, length, ScriptingObjectToNative<Texture>(image));
}

void GUIStyle_Init(MonoObject* self)
{
    const StyleLayout* layout = GetStyleLayout();
    if (self == nullptr || layout == nullptr)
    {
        RaiseNullReferenceException(self);
        return;
    }
    // The managed object owns this heap record until Cleanup deletes it.
    GUIStyle* record = new GUIStyle();
    void* pointer = record;
    // The record's address is written straight into m_Ptr at its offset, since the field is not
    // set through Mono.
    std::memcpy(reinterpret_cast<char*>(self) + layout->pointer, &pointer, sizeof(pointer));
}

// Clears the pointer too, so nothing reaches the freed record.
void GUIStyle_Cleanup(MonoObject* self)
{
    const StyleLayout* layout = GetStyleLayout();
    if (self == nullptr || layout == nullptr)
        return;
    // Because Cleanup also writes null back, a second Cleanup deletes null and does nothing.
    delete Read<GUIStyle*>(self, layout->pointer);
    void* none = nullptr;
    std::memcpy(reinterpret_cast<char*>(self) + layout->pointer, &none, sizeof(none));
}

// The managed style's fields are copied into its engine record. A state or offset object that is
// null on the managed side is skipped, so that part of the record keeps its previous values.
void GUIStyle_Internal_ApplyToCache(MonoObject* self)
{
    const StyleLayout* layout = nullptr;
    GUIStyle* record = StyleRecordOf(self, &layout);
    if (record == nullptr)
        return;
    GUIStyleState* states[8] = {&record->m_Normal,   &record->m_Hover,   &record->m_Active,   &record->m_Focused,
                                &record->m_OnNormal, &record->m_OnHover, &record->m_OnActive, &record->m_OnFocused};
    for (int i = 0; i < 8; ++i)
        if (MonoObject* state = Read<MonoObject*>(self, layout->states[i]))
        {
            MonoObject* background = Read<MonoObject*>(state, layout->stateBackground);
            // A missing background is stored as instance ID 0.
            states[i]->background.SetInstanceID(background != nullptr ? GetInstanceIDFromScriptingObject(background)
                                                                      : 0);
            states[i]->textColor = Read<ColorRGBAf>(state, layout->stateTextColor);
        }
    GUIRectOffset* offsets[4] = {&record->m_Border, &record->m_Padding, &record->m_Margin, &record->m_Overflow};
    for (int i = 0; i < 4; ++i)
        if (MonoObject* offset = Read<MonoObject*>(self, layout->offsets[i]))
        {
            // All four sides are read as 32-bit signed integers from the RectOffset object.
            offsets[i]->left = Read<SInt32>(offset, layout->offsetLeft);
            offsets[i]->right = Read<SInt32>(offset, layout->offsetRight);
            offsets[i]->top = Read<SInt32>(offset, layout->offsetTop);
            offsets[i]->bottom = Read<SInt32>(offset, layout->offsetBottom);
        }
    MonoObject* font = Read<MonoObject*>(self, layout->font);
    // A null font is stored as instance ID 0, the same as a missing background.
    record->m_Font.SetInstanceID(font != nullptr ? GetInstanceIDFromScriptingObject(font) : 0);
    record->m_ImagePosition = Read<SInt32>(self, layout->imagePosition);
    record->m_Alignment = Read<SInt32>(self, layout->alignment);
    // Any nonzero managed bool turns word wrap on.
    record->m_WordWrap = Read<MonoBoolean>(self, layout->wordWrap) != 0;
    record->m_Clipping = Read<SInt32>(self, layout->clipping);
    record->m_ContentOffset = Read<Vector2f>(self, layout->contentOffset);
    record->m_ClipOffset = Read<Vector2f>(self, layout->clipOffset);
    record->m_FixedWidth = Read<float>(self, layout->fixedWidth);
    record->m_FixedHeight = Read<float>(self, layout->fixedHeight);
    record->m_FontSize = Read<SInt32>(self, layout->fontSize);
    record->m_FontStyle = Read<SInt32>(self, layout->fontStyle);
}

// A non-null font becomes the default; null selects the built-in one.
void GUIStyle_SetDefaultFont(MonoObject* font)
{
    if (Font* given = ScriptingObjectToNative<Font>(font))
    {
        GUIStyle::SetDefaultFont(given);
        return;
    }
    GUIStyle::SetDefaultFont(GetBuiltinResource<Font>("Arial.ttf"));
}

// arguments points at an Internal_DrawArguments value. A missing layout or block ends the call
// without raising anything.
void GUIStyle_Internal_Draw(const void* arguments, MonoString* text, MonoBoolean isHover, MonoBoolean isActive,
                            MonoBoolean on, MonoBoolean hasKeyboardFocus)
{
    const StyleLayout* layout = GetStyleLayout();
    if (layout == nullptr || arguments == nullptr)
        return;
    // The block's style field holds the record pointer itself, not the managed style, so it goes
    // straight to StyleRecord.
    GUIStyle* style = StyleRecord(Read<void*>(arguments, layout->drawStyle));
    if (style == nullptr)
        return;
    const GUIContent content = MakeContent(text, Read<MonoObject*>(arguments, layout->drawImage));
    // Each MonoBoolean flag becomes true for any nonzero value.
    style->Draw(Read<Rectf>(arguments, layout->drawPosition), content, isHover != 0, isActive != 0, on != 0,
                hasKeyboardFocus != 0);
}

void GUIStyle_Internal_DrawWithTextSelection(const void* arguments, MonoString* text, MonoBoolean isHover,
                                             MonoBoolean isActive, MonoBoolean on, MonoBoolean hasKeyboardFocus,
                                             MonoBoolean drawSelectionAsComposition)
{
    const StyleLayout* layout = GetStyleLayout();
    if (layout == nullptr || arguments == nullptr)
        return;
    // Like Internal_Draw, this reads the record pointer from the block; a null one raises and
    // stops the draw.
    GUIStyle* style = StyleRecord(Read<void*>(arguments, layout->selectionStyle));
    if (style == nullptr)
        return;
    const GUIContent content = MakeContent(text, Read<MonoObject*>(arguments, layout->selectionImage));
    // The selection range is read as two 32-bit ints, firstPos and lastPos, and is passed with the
    // cursor and selection colours.
    style->DrawWithTextSelection(
        Read<Rectf>(arguments, layout->selectionPosition), content, isHover != 0, isActive != 0, on != 0,
        hasKeyboardFocus != 0, drawSelectionAsComposition != 0, Read<SInt32>(arguments, layout->selectionFirst),
        Read<SInt32>(arguments, layout->selectionLast), Read<ColorRGBAf>(arguments, layout->selectionCursorColor),
        Read<ColorRGBAf>(arguments, layout->selectionColor));
}

// Here target is already the record pointer, passed by the managed side rather than read from an
// object.
void GUIStyle_INTERNAL_CALL_Internal_DrawCursor(void* target, const Rectf* position, MonoString* text,
                                                MonoObject* image, int pos, const ColorRGBAf* cursorColor)
{
    if (GUIStyle* style = StyleRecord(target))
        style->DrawCursor(*position, MakeContent(text, image), pos, *cursorColor);
}

// When there is no record, result is left as the caller had it.
void GUIStyle_Internal_CalcSize(void* target, MonoString* text, MonoObject* image, Vector2f* result)
{
    if (GUIStyle* style = StyleRecord(target))
        *result = style->CalcSize(MakeContent(text, image));
}

// With no record, the height is 0.
float GUIStyle_Internal_CalcHeight(void* target, MonoString* text, MonoObject* image, float width)
{
    GUIStyle* style = StyleRecord(target);
    return style != nullptr ? style->CalcHeight(MakeContent(text, image), width) : 0.0F;
}

// Both widths are written through references to the caller's floats, and only when a record
// exists.
void GUIStyle_Internal_CalcMinMaxWidth(void* target, MonoString* text, MonoObject* image, float* minWidth,
                                       float* maxWidth)
{
    if (GUIStyle* style = StyleRecord(target))
        style->CalcMinMaxWidth(MakeContent(text, image), *minWidth, *maxWidth);
}

void GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(void* target, const Rectf* position, MonoString* text,
                                                            MonoObject* image, int cursorStringIndex, Vector2f* result)
{
    if (GUIStyle* style = StyleRecord(target))
        *result = style->GetCursorPixelPosition(*position, MakeContent(text, image), cursorStringIndex);
}

// With no record, the index is 0.
int GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex(void* target, const Rectf* position, MonoString* text,
                                                         MonoObject* image, const Vector2f* cursorPixelPosition)
{
    GUIStyle* style = StyleRecord(target);
    return style != nullptr ? style->GetCursorStringIndex(*position, MakeContent(text, image), *cursorPixelPosition)
                            : 0;
}

float GUIStyle_Internal_GetLineHeight(void* target)
{
    GUIStyle* style = StyleRecord(target);
    return style != nullptr ? style->GetLineHeight() : 0.0F;
}

// The offset is the time of the last GUI event as the event manager records it.
float GUIStyle_Internal_GetCursorFlashOffset()
{
    return GUIEventManagerInstance().GetLastEventTime();
}

MonoBoolean GUIStyle_Internal_AnyTouchesOnScreen()
{
    // The answer is whether any mouse button is down; no touch input is read here.
    return GUIEventManagerInstance().AnyMouseButtonDown() ? 1 : 0;
}
} // namespace

// Fifteen calls are bound under GUIStyle, one for each function above.
void RegisterGUIStyleBindings()
{
    VEZUD_BIND_INTERNAL_CALL(GUIStyle, Init);
    VEZUD_BIND_INTERNAL_CALL(GUIStyle, Cleanup);
    VEZUD_BIND_INTERNAL_CALL(GUIStyle, Internal_ApplyToCache);
    VEZUD_BIND_INTERNAL_CALL(GUIStyle, SetDefaultFont);
    VEZUD_BIND_INTERNAL_CALL(GUIStyle, Internal_Draw);
    VEZUD_BIND_INTERNAL_CALL(GUIStyle, Internal_DrawWithTextSelection);
    VEZUD_BIND_INTERNAL_CALL(GUIStyle, INTERNAL_CALL_Internal_DrawCursor);
    VEZUD_BIND_INTERNAL_CALL(GUIStyle, Internal_CalcSize);
    VEZUD_BIND_INTERNAL_CALL(GUIStyle, Internal_CalcHeight);
    VEZUD_BIND_INTERNAL_CALL(GUIStyle, Internal_CalcMinMaxWidth);
    VEZUD_BIND_INTERNAL_CALL(GUIStyle, INTERNAL_CALL_Internal_GetCursorPixelPosition);
    VEZUD_BIND_INTERNAL_CALL(GUIStyle, INTERNAL_CALL_Internal_GetCursorStringIndex);
    VEZUD_BIND_INTERNAL_CALL(GUIStyle, Internal_GetLineHeight);
    VEZUD_BIND_INTERNAL_CALL(GUIStyle, Internal_GetCursorFlashOffset);
    VEZUD_BIND_INTERNAL_CALL(GUIStyle, Internal_AnyTouchesOnScreen);
}
