/*
 * Copies a native GUI input record into and out of the managed Event object by writing raw bytes
 * at field offsets looked up by name through the Mono embedding API. GetEventLayout caches those
 * offsets and looks them up again when the Event class pointer changes. NewScriptingGUIEvent and
 * both copy directions call it first and do nothing when it returns null. Store and Load move
 * exactly sizeof(T) bytes, so integer members pass through SInt32 to move four bytes each.
 */
#include "Runtime/Mono/GUIEventToScripting.h"

#include <cstring>

#include "Runtime/Mono/MonoManager.h"

namespace
{
// The managed Event's field offsets, found again when the class changes (after an assembly reload).
struct EventLayout
{
    MonoClass* klass = nullptr;
    // Byte offsets from the start of the managed object, as reported by mono_field_get_offset.
    int type, mousePosition, delta, button, modifiers, pressure, clickCount, character, keyCode, commandName;
};

// Returns -1 when the class has no field of that name, which GetEventLayout treats as an unusable
// class.
int FieldOffset(MonoClass* klass, const char* name)
{
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    return field != nullptr ? int(mono_field_get_offset(field)) : -1;
}

const EventLayout* GetEventLayout()
{
    // One cached layout shared by every call; it is overwritten only after all ten lookups
    // succeed.
    static EventLayout layout;
    MonoManager* manager = GetMonoManagerIfExists();
    MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().event : nullptr;
    if (klass == nullptr)
        return nullptr;
    // A different class pointer, as after a reload, forces a fresh lookup; the same pointer reuses
    // the cached offsets.
    if (layout.klass != klass)
    {
        EventLayout found;
        found.type = FieldOffset(klass, "m_Type");
        found.mousePosition = FieldOffset(klass, "m_MousePosition");
        found.delta = FieldOffset(klass, "m_Delta");
        found.button = FieldOffset(klass, "m_Button");
        found.modifiers = FieldOffset(klass, "m_Modifiers");
        found.pressure = FieldOffset(klass, "m_Pressure");
        found.clickCount = FieldOffset(klass, "m_ClickCount");
        found.character = FieldOffset(klass, "m_Character");
        found.keyCode = FieldOffset(klass, "m_KeyCode");
        found.commandName = FieldOffset(klass, "m_CommandName");
        // Any missing field returns null before the cache is written, so a partial layout is never
        // stored and the lookup repeats on the next call.
        for (int offset : {found.type, found.mousePosition, found.delta, found.button, found.modifiers, found.pressure,
                           found.clickCount, found.character, found.keyCode, found.commandName})
            if (offset < 0)
                return nullptr;
        // The class is set on the temporary and copied in last, so the cache key only ever appears
        // alongside a full set of offsets.
        found.klass = klass;
        layout = found;
    }
    return &layout;
}

template <class T> void Store(MonoObject* object, int offset, const T& value)
{
    // memcpy writes the bytes without forming a typed pointer into the managed object.
    std::memcpy(reinterpret_cast<char*>(object) + offset, &value, sizeof(T));
}

template <class T> void Load(MonoObject* object, int offset, T& value)
{
    std::memcpy(&value, reinterpret_cast<const char*>(object) + offset, sizeof(T));
}
} // namespace

MonoObject* NewScriptingGUIEvent(const GUIInputEvent& event)
{
    const EventLayout* layout = GetEventLayout();
    if (layout == nullptr)
        return nullptr;
    // Allocated in the current domain, then filled by the same copy used for existing objects.
    MonoObject* managed = mono_object_new(mono_domain_get(), layout->klass);
    if (managed != nullptr)
        GUIEventToScripting(event, managed);
    return managed;
}

void GUIEventToScripting(const GUIInputEvent& event, MonoObject* managed)
{
    const EventLayout* layout = GetEventLayout();
    if (layout == nullptr || managed == nullptr)
        return;
    Store(managed, layout->type, SInt32(event.type));
    Store(managed, layout->mousePosition, event.mousePosition);
    Store(managed, layout->delta, event.delta);
    Store(managed, layout->button, SInt32(event.button));
    Store(managed, layout->modifiers, SInt32(event.modifiers));
    Store(managed, layout->pressure, event.pressure);
    Store(managed, layout->clickCount, SInt32(event.clickCount));
    Store(managed, layout->character, event.character);
    Store(managed, layout->keyCode, event.keyCode);
    // A null pointer goes into the command name slot, so scripts never see the record's command
    // name.
    Store(managed, layout->commandName, static_cast<void*>(nullptr));
}

void GUIEventFromScripting(MonoObject* managed, GUIInputEvent& event)
{
    const EventLayout* layout = GetEventLayout();
    if (layout == nullptr || managed == nullptr)
        return;
    // One SInt32 is reused for each integer field and converted on assignment into the record's
    // member type.
    SInt32 value = 0;
    Load(managed, layout->type, value);
    event.type = value;
    // The command name slot is not read, so the record keeps its own command name.
    Load(managed, layout->mousePosition, event.mousePosition);
    Load(managed, layout->delta, event.delta);
    Load(managed, layout->button, value);
    event.button = value;
    Load(managed, layout->modifiers, value);
    event.modifiers = value;
    Load(managed, layout->pressure, event.pressure);
    Load(managed, layout->clickCount, value);
    event.clickCount = value;
    Load(managed, layout->character, event.character);
    Load(managed, layout->keyCode, event.keyCode);
}
