// Internal calls of VezudEngine.GUIUtility: the GUI state the managed GUI keeps in the engine, the built-in
// skins and the copy buffer.

#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GUI/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Serialize/ResourceManager.h"

namespace
{
// Instance IDs of the skins rather than pointers, so a destroyed skin shows up as an ID that no
// longer resolves; 0 marks an empty slot, and only slot 0 is ever written in this file.
constexpr int kSkinSlotCount = 3;
SInt32 s_SkinSlots[kSkinSlotCount] = {0, 0, 0};

// A function-local static, made on first use and shared by the copy-buffer getter and setter; it
// holds whatever was last set, and an empty string before any set.
std::string& CopyBuffer()
{
    static std::string buffer;
    return buffer;
}

void GUIUtility_set_textFieldInput(MonoBoolean value)
{
    // Without an input manager the value is dropped.
    if (InputManager* input = GetInputManagerPtr())
        input->textFieldInput = value != 0;
}

MonoBoolean GUIUtility_get_textFieldInput()
{
    const InputManager* input = GetInputManagerPtr();
    // A missing input manager reads as false.
    return input != nullptr && input->textFieldInput ? 1 : 0;
}

void GUIUtility_SetKeyboardScriptInstanceID(int instanceID)
{
    GUIEventManagerInstance().SetKeyboardScriptInstanceID(instanceID);
}

// Any nonzero MonoBoolean counts as true; the other setters in this file use the same != 0 test.
void GUIUtility_SetMouseUsed(MonoBoolean used)
{
    GUIEventManagerInstance().SetMouseUsed(used != 0);
}

MonoBoolean GUIUtility_GetMouseUsed()
{
    return GUIEventManagerInstance().GetMouseUsed() ? 1 : 0;
}

MonoBoolean GUIUtility_CurrentScriptHasKeyboardFocus()
{
    return GUIEventManagerInstance().CurrentScriptHasKeyboardFocus() ? 1 : 0;
}

int GUIUtility_GetKeyboardDirection()
{
    return GUIEventManagerInstance().GetKeyboardDirection();
}

void GUIUtility_SetKeyboardDirection(int direction)
{
    GUIEventManagerInstance().SetKeyboardDirection(direction);
}

void GUIUtility_SetHasKeyboardControl(MonoBoolean value)
{
    GUIEventManagerInstance().SetHasKeyboardControl(value != 0);
}

MonoObject* GUIUtility_GetInGameWindowsIDList()
{
    // Null when the scripting manager does not exist or holds no ID list handle (handle 0);
    // otherwise the managed object the handle points at.
    const MonoManager* manager = GetMonoManagerIfExists();
    const UInt32 handle = manager != nullptr ? manager->GetIDListHandle() : 0;
    return handle != 0 ? mono_gchandle_get_target(handle) : nullptr;
}

void GUIUtility_SetDidGUIWindowsEatLastEvent(MonoBoolean value)
{
    GUIEventManagerInstance().SetDidGUIWindowsEatLastEvent(value != 0);
}

void GUIUtility_Internal_ExitGUI() {}

void GUIUtility_UpdateUndoName() {}

// Slot 0 is the game's skin, fetched from the built-in resources while it is not loaded; the other slots have
// no source here. An index outside the slots answers null.
MonoObject* GUIUtility_Internal_LoadSkin(int skinNo, MonoReflectionType*)
{
    // The range is checked before the load, so a bad index neither loads nor retries the game
    // skin.
    if (skinNo < 0 || skinNo >= kSkinSlotCount)
        return nullptr;
    // Checked on every call, not once: if the skin was unloaded or destroyed, its stored ID no
    // longer resolves and the skin is fetched again.
    if (InstanceIDToObject(s_SkinSlots[0]) == nullptr)
    {
        Object* skin = BuiltinResourceManagerInstance().GetResource(MonoBehaviour::GetClassIDStatic(),
                                                                    "GameSkin/GameSkin.guiskin");
        // A failed fetch stores 0, so the next call tries again and slot 0 answers null meanwhile.
        s_SkinSlots[0] = skin != nullptr ? skin->GetInstanceID() : 0;
    }
    const SInt32 id = s_SkinSlots[skinNo];
    // An ID of 0 skips the lookup; otherwise the thread-safe lookup finds the object to wrap.
    Object* skin = id != 0 ? InstanceIDToObjectThreadSafe(id) : nullptr;
    return skin != nullptr ? GetOrCreateScriptingWrapper(skin) : nullptr;
}

void GUIUtility_set_systemCopyBuffer(MonoString* value)
{
    // The whole buffer is replaced by the converted string.
    CopyBuffer() = ScriptingStringToCpp(value);
}

MonoString* GUIUtility_get_systemCopyBuffer()
{
    return CreateScriptingStringFromString(CopyBuffer());
}
} // namespace

// Each line binds one function above by class and method name, so a function added above needs its
// line here too.
void RegisterGUIUtilityBindings()
{
    VEZUD_BIND_INTERNAL_CALL(GUIUtility, set_textFieldInput);
    VEZUD_BIND_INTERNAL_CALL(GUIUtility, get_textFieldInput);
    VEZUD_BIND_INTERNAL_CALL(GUIUtility, SetKeyboardScriptInstanceID);
    VEZUD_BIND_INTERNAL_CALL(GUIUtility, SetMouseUsed);
    VEZUD_BIND_INTERNAL_CALL(GUIUtility, GetMouseUsed);
    VEZUD_BIND_INTERNAL_CALL(GUIUtility, CurrentScriptHasKeyboardFocus);
    VEZUD_BIND_INTERNAL_CALL(GUIUtility, GetKeyboardDirection);
    VEZUD_BIND_INTERNAL_CALL(GUIUtility, SetKeyboardDirection);
    VEZUD_BIND_INTERNAL_CALL(GUIUtility, SetHasKeyboardControl);
    VEZUD_BIND_INTERNAL_CALL(GUIUtility, GetInGameWindowsIDList);
    VEZUD_BIND_INTERNAL_CALL(GUIUtility, SetDidGUIWindowsEatLastEvent);
    VEZUD_BIND_INTERNAL_CALL(GUIUtility, Internal_ExitGUI);
    VEZUD_BIND_INTERNAL_CALL(GUIUtility, UpdateUndoName);
    VEZUD_BIND_INTERNAL_CALL(GUIUtility, Internal_LoadSkin);
    VEZUD_BIND_INTERNAL_CALL(GUIUtility, set_systemCopyBuffer);
    VEZUD_BIND_INTERNAL_CALL(GUIUtility, get_systemCopyBuffer);
}
