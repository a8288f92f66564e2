/*
 * Builds the managed ControllerColliderHit that a controller-hit message carries from a native hit
 * record. LookUpFields resolves seven fields of that class by name and caches them while the
 * scripting manager holds the same class. ControllerHitToScripting creates the object and sets
 * each field from the record, with push fixed at 0.
 */
#include "Runtime/Mono/ControllerHitToScripting.h"

#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
struct HitFields
{
    MonoClass* hit = nullptr;
    MonoClassField* controller = nullptr;
    MonoClassField* collider = nullptr;
    MonoClassField* point = nullptr;
    MonoClassField* normal = nullptr;
    MonoClassField* moveDirection = nullptr;
    MonoClassField* moveLength = nullptr;
    MonoClassField* push = nullptr;
};

// The fields of the class the scripting manager holds now; false (logged once) when one is missing.
bool LookUpFields(HitFields& fields)
{
    ScriptingManager* manager = GetScriptingManager();
    if (manager == nullptr)
        return false;
    MonoClass* hitClass = manager->GetCommonClasses().controllerColliderHit;
    // The extra flag makes the first call do a lookup even when the class is null, so a missing
    // class is reported once.
    static bool looked = false;
    static HitFields cached;
    static bool valid = false;
    // Redone when the scripting manager's class pointer changes; otherwise the cached result,
    // valid or not, is reused.
    if (!looked || cached.hit != hitClass)
    {
        looked = true;
        cached = HitFields();
        cached.hit = hitClass;
        valid = false;
        if (hitClass != nullptr)
        {
            // Names are looked up on the hit class itself; any one not found leaves its handle
            // null.
            const auto field = [&](const char* name) { return mono_class_get_field_from_name(hitClass, name); };
            cached.controller = field("m_Controller");
            cached.collider = field("m_Collider");
            cached.point = field("m_Point");
            cached.normal = field("m_Normal");
            cached.moveDirection = field("m_MoveDirection");
            cached.moveLength = field("m_MoveLength");
            cached.push = field("m_Push");
            // All seven fields are required; one missing field disables every controller-hit
            // message.
            valid = cached.controller != nullptr && cached.collider != nullptr && cached.point != nullptr &&
                    cached.normal != nullptr && cached.moveDirection != nullptr && cached.moveLength != nullptr &&
                    cached.push != nullptr;
        }
        if (!valid)
            ErrorString("Controller hits: the managed ControllerColliderHit class is missing or lacks a field; "
                        "scripts receive no controller hits");
    }
    // The caller gets a copy of the cached entry.
    fields = cached;
    return valid;
}
} // namespace

MonoObject* ControllerHitToScripting(const ControllerHitRecord& record)
{
    HitFields fields;
    if (!LookUpFields(fields))
        return nullptr;
    MonoObject* hit = mono_object_new(mono_domain_get(), fields.hit);
    mono_field_set_value(hit, fields.controller, GetOrCreateScriptingWrapper(record.controller));
    mono_field_set_value(hit, fields.collider, GetOrCreateScriptingWrapper(record.collider));
    // Copied into locals because the field setter reads the value through a pointer.
    Vector3f point = record.point, normal = record.normal, direction = record.moveDirection;
    float length = record.moveLength;
    // Push is never taken from the record; scripts always see 0.
    int push = 0;
    mono_field_set_value(hit, fields.point, &point);
    mono_field_set_value(hit, fields.normal, &normal);
    mono_field_set_value(hit, fields.moveDirection, &direction);
    mono_field_set_value(hit, fields.moveLength, &length);
    mono_field_set_value(hit, fields.push, &push);
    return hit;
}
