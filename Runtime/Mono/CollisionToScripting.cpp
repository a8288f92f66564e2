/*
 * Builds the managed Collision object a collision message carries from a native contact record.
 * LookUpFields resolves the Collision field handles and the byte offsets inside one ContactPoint
 * value and caches them for as long as the scripting manager holds the same two classes.
 * CollisionToScripting then sets the Collision fields through the runtime and writes each
 * ContactPoint array element in place at those offsets. Which side receives decides both which
 * rigidbody and colliders are reported and the signs of the velocity and normals.
 */
#include "Runtime/Mono/CollisionToScripting.h"

#include <cstring>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Handles and offsets for one pair of managed classes; an offset of -1 means not found.
struct CollisionFields
{
    MonoClass* collision = nullptr;
    MonoClass* contactPoint = nullptr;
    MonoClassField* relativeVelocity = nullptr;
    MonoClassField* rigidbody = nullptr;
    MonoClassField* collider = nullptr;
    MonoClassField* contacts = nullptr;
    // Offsets inside one ContactPoint element.
    int point = -1, normal = -1, thisCollider = -1, otherCollider = -1;
    // Size of one ContactPoint value, used as the array element stride.
    int contactSize = 0;
};

// The field offsets of the classes the scripting manager holds now; false (logged once) when one is missing.
bool LookUpFields(CollisionFields& fields)
{
    ScriptingManager* manager = GetScriptingManager();
    if (manager == nullptr)
        return false;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    // Kept between calls so the lookup and its error happen once per class pair, not once per
    // message.
    static MonoClass* looked = nullptr;
    static CollisionFields cached;
    static bool valid = false;
    // Redone when either class pointer differs from the cached one; an unchanged pair reuses the
    // cached result, valid or not.
    if (looked != common.collision || cached.contactPoint != common.contactPoint)
    {
        looked = common.collision;
        cached = CollisionFields();
        cached.collision = common.collision;
        cached.contactPoint = common.contactPoint;
        valid = false;
        if (cached.collision != nullptr && cached.contactPoint != nullptr)
        {
            cached.relativeVelocity = mono_class_get_field_from_name(cached.collision, "m_RelativeVelocity");
            cached.rigidbody = mono_class_get_field_from_name(cached.collision, "m_Rigidbody");
            cached.collider = mono_class_get_field_from_name(cached.collision, "m_Collider");
            cached.contacts = mono_class_get_field_from_name(cached.collision, "m_Contacts");
            // Offsets are relative to a ContactPoint value's data, which is how they are applied
            // to array element addresses below; a missing field gives a negative offset.
            const auto offset = [&](const char* name) { return ValueTypeFieldOffset(cached.contactPoint, name); };
            cached.point = offset("m_Point");
            cached.normal = offset("m_Normal");
            cached.thisCollider = offset("m_ThisCollider");
            cached.otherCollider = offset("m_OtherCollider");
            cached.contactSize = mono_class_value_size(cached.contactPoint, nullptr);
            // Every handle and offset must be found; a single missing one disables all collision
            // messages.
            valid = cached.relativeVelocity != nullptr && cached.rigidbody != nullptr && cached.collider != nullptr &&
                    cached.contacts != nullptr && cached.point >= 0 && cached.normal >= 0 && cached.thisCollider >= 0 &&
                    cached.otherCollider >= 0;
        }
        if (!valid)
            ErrorString("Collision messages: the managed Collision or ContactPoint class is missing a field; "
                        "scripts receive no collision messages");
    }
    // The caller gets a copy of the cached entry.
    fields = cached;
    return valid;
}
} // namespace

MonoObject* CollisionToScripting(const ContactRecord& record)
{
    CollisionFields fields;
    if (!LookUpFields(fields))
        return nullptr;
    MonoDomain* domain = mono_domain_get();
    // Side A receives with the flip clear: it is told about side B, and the record's velocity is A's relative to B.
    const int self = record.receivingSide == 0 ? 0 : 1;
    const int other = 1 - self;
    const float sign = self == 0 ? -1.0F : 1.0F;

    MonoObject* collision = mono_object_new(domain, fields.collision);
    Vector3f relativeVelocity = record.relativeVelocity * sign;
    mono_field_set_value(collision, fields.relativeVelocity, &relativeVelocity);
    // The reported rigidbody and collider are those of the other side.
    mono_field_set_value(collision, fields.rigidbody, GetOrCreateScriptingWrapper(record.rigidbodies[other]));
    mono_field_set_value(collision, fields.collider, GetOrCreateScriptingWrapper(record.colliders[other]));

    // One element per recorded point; a record without points gives an empty array.
    MonoArray* contacts = mono_array_new(domain, fields.contactPoint, uintptr_t(record.points.size()));
    mono_field_set_value(collision, fields.contacts, contacts);
    const float normalSign = self == 0 ? 1.0F : -1.0F;
    for (size_t i = 0; i < record.points.size(); ++i)
    {
        const ContactPointRecord& point = record.points[i];
        // Address of element i, computed with the cached value size as stride.
        char* element = mono_array_addr_with_size(contacts, fields.contactSize, i);
        const Vector3f normal = point.normal * normalSign;
        // The points and normals are plain vectors, copied as raw bytes into the element.
        std::memcpy(element + fields.point, &point.point, sizeof(Vector3f));
        std::memcpy(element + fields.normal, &normal, sizeof(Vector3f));
        // The collider references go in through the collector's write barrier, since they are
        // object references written straight into array memory.
        mono_gc_wbarrier_generic_store(element + fields.thisCollider,
                                       GetOrCreateScriptingWrapper(point.colliders[self]));
        mono_gc_wbarrier_generic_store(element + fields.otherCollider,
                                       GetOrCreateScriptingWrapper(point.colliders[other]));
    }
    return collision;
}
