/*
 * Writes, reads, remaps and describes the serialized fields of a managed script object, working
 * straight on the object's memory and fields through the Mono API. ForEachSerializedField picks
 * the fields, walking base classes first and stopping below MonoBehaviour and ScriptableObject.
 * For the binary write, binary read and reference-remap transfers, TransferScriptFields feeds each
 * field to TransferField, which handles it by kind: plain values in place, strings through managed
 * strings, engine objects as PPtr instance IDs, arrays and lists through TransferArrayField, and
 * allowed nested classes by recursion with a depth count capped by kMaxScriptNestingDepth. The
 * TypeTree functions apply the same field selection and the same depth rule to describe that
 * layout with engine types, so the two paths must be kept in step.
 */
#include "Runtime/Mono/MonoBehaviourSerialization.h"

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// A field with any of these bits is never visited, whatever its access or attributes.
constexpr UInt32 kFieldSkipFlags = 0xB0; // static, read-only, not serialized
// Besides this class flag, a nested class must come from a known script assembly other than corlib
// before its fields are transferred.
constexpr UInt32 kSerializableClassFlag = 0x2000;
} // namespace

// Walks from the class up through its parents. At each level ScriptableObject is checked before
// the manager's mapping, so any ScriptableObject subclass answers kMonoBehaviourClassID. -1 means
// the class is not an engine object reference, and the field is then treated as a value or a
// nested class. Without a scripting manager, only the ScriptableObject check can match.
int ReferencedClassID(MonoClass* klass, const CommonScriptingClasses& common)
{
    ScriptingManager* manager = GetScriptingManager();
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        if (current == common.scriptableObject)
            return kMonoBehaviourClassID;
        int classID = manager != nullptr ? manager->ClassIDForScriptingClass(current) : -1;
        if (classID != -1)
            return classID;
    }
    return -1;
}

// Without a mono manager the answer is false. An assembly index of -1 means the class's image is
// not a script assembly the manager has loaded.
bool IsNestedClassAllowed(MonoClass* klass)
{
    MonoManager* manager = GetMonoManagerIfExists();
    return (mono_class_get_flags(klass) & kSerializableClassFlag) != 0 &&
           mono_class_get_image(klass) != mono_get_corlib() && manager != nullptr &&
           manager->GetAssemblyIndexFromImage(mono_class_get_image(klass)) != -1;
}

// Allocates in the current domain and runs the parameterless constructor, so field initializers
// have run before a read overwrites the fields. Null when allocation fails.
MonoObject* NewConstructed(MonoClass* klass)
{
    MonoObject* object = mono_object_new(mono_domain_get(), klass);
    if (object != nullptr)
        RunParameterlessConstructor(object);
    return object;
}

// Only types that GetListSizeField accepts as lists get an answer. The answer is the list's
// backing array field, "_items"; everything else gets null.
MonoClassField* GetListItemsField(MonoType* type)
{
    if (GetListSizeField(type) == nullptr)
        return nullptr;
    return mono_class_get_field_from_name(mono_class_from_mono_type(type), "_items");
}

namespace
{
// Takes ownership of the attribute info: any non-null info is freed, even when the attribute class
// is null and the answer is false.
bool HasAttribute(MonoCustomAttrInfo* attributes, MonoClass* attribute)
{
    if (attributes == nullptr)
        return false;
    bool has = attribute != nullptr && mono_custom_attrs_has_attr(attributes, attribute);
    mono_custom_attrs_free(attributes);
    return has;
}

// Fields with skip flags are never serialized. For the access values tested below, a field is
// serialized only when its class serializes private variables or the field carries the
// SerializeField attribute. Every other field is serialized.
bool IsFieldSerialized(MonoClassField* field, const ScriptFieldTransferContext& context)
{
    const UInt32 flags = mono_field_get_flags(field);
    if ((flags & kFieldSkipFlags) != 0)
        return false;
    const UInt32 access = flags & 0x7;
    if (((access & 1) != 0 || (flags & 0xF) == 4) && !context.serializePrivate)
        return HasAttribute(mono_custom_attrs_from_field(context.klass, field), context.common->serializeField);
    return true;
}

// Declared ahead because TransferArrayField and TransferField recurse into nested classes through
// it.
template <class TransferFunction>
void TransferScriptFields(ScriptFieldTransferContext& context, TransferFunction& transfer);

// A style read from data rebuilds its native cache from the fields just read.
void ApplyIfGUIStyle(const ScriptFieldTransferContext& context)
{
    // Only an exact GUIStyle instance matches, not a subclass. Nothing happens without an
    // instance.
    if (context.instance != nullptr && context.klass == context.common->guiStyle)
        CallScriptMethodByName(context.instance, "Apply", nullptr, nullptr);
}

// Plain values lie in the managed object as the engine's own fields do.
template <class T, class TransferFunction> void TransferValues(void* address, int count, TransferFunction& transfer)
{
    // Each TransferBasicData reads or writes one value in place, so the managed field's memory
    // must hold count consecutive values of T.
    T* values = static_cast<T*>(address);
    for (int i = 0; i < count; ++i)
        transfer.TransferBasicData(values[i]);
}

// Sixteen floats row by row, as the engine's Matrix4x4f; the managed matrix lies column-major.
template <class TransferFunction> void TransferMatrixRows(void* address, TransferFunction& transfer)
{
    // Example: the second value in the data (row 0, column 1) comes from m[1 * 4 + 0] = m[4].
    float* m = static_cast<float*>(address);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            transfer.TransferBasicData(m[column * 4 + row]);
}

// Bools, bytes and byte-based enums share this path. The Align after the single byte puts the next
// field back on the data's alignment boundary.
template <class TransferFunction> void TransferByte(void* address, TransferFunction& transfer)
{
    transfer.TransferBasicData(*static_cast<UInt8*>(address));
    transfer.Align();
}

template <class TransferFunction>
void TransferString(MonoObject* container, MonoClassField* field, TransferFunction& transfer)
{
    // When writing, a null field becomes an empty string. When reading, a new managed string is
    // always stored, so a null string comes back as empty.
    std::string text;
    if constexpr (TransferFunction::IsWriting())
    {
        MonoString* value = nullptr;
        mono_field_get_value(container, field, &value);
        text = value != nullptr ? MonoStringToCpp(value) : std::string();
    }
    transfer.Transfer(text, "string");
    if constexpr (TransferFunction::IsReading())
        mono_field_set_value(container, field, CreateScriptingStringFromString(text));
}

// The ID travels inside a PPtr so the transfer's own PPtr handling applies. On a remap the ID may
// come back changed. A null object goes in as ID 0.
template <class TransferFunction> void TransferReference(SInt32& instanceID, TransferFunction& transfer)
{
    PPtr<Object> reference;
    reference.SetInstanceID(instanceID);
    transfer.TransferPPtr(reference);
    instanceID = reference.GetInstanceID();
}

// Reading stores every reference; a remap stores them when it writes back.
template <class TransferFunction> bool StoresReferences(TransferFunction& transfer)
{
    // A write never changes the field, and a remap that does not write back leaves it too.
    if constexpr (TransferFunction::IsReading())
        return true;
    else if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return transfer.WritesBack();
    else
        return false;
}

// On remap passes the reference is marked with kScriptField while it is handled. The push and the
// pop stay paired around the single transfer.
template <class TransferFunction> void TransferScriptReference(SInt32& instanceID, TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        transfer.PushMetaFlag(kScriptField);
    TransferReference(instanceID, transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        transfer.PopMetaFlag();
}

// Passed on to ScriptingObjectFromInstanceID when turning a stored ID back into a managed object.
bool IsThreaded(TransferInstructionFlags flags)
{
    return (flags & kThreadedSerialization) != 0;
}

// Plain element kinds of arrays: the element size in 4-byte words (0 for bytes), or -1 when not plain.
int PlainElementWords(MonoClass* element, int typeCode, const CommonScriptingClasses& common)
{
    // Examples: a Vector3 answers 3 (12 bytes), a byte-based enum answers 0, and an enum with any
    // other base answers -1. For -1, the caller falls back to the string, reference and nested
    // checks.
    switch (typeCode)
    {
    case MONO_TYPE_I4:
    case MONO_TYPE_R4:
        return 1;
    case MONO_TYPE_U1:
    case MONO_TYPE_BOOLEAN:
        return 0;
    default:
        break;
    }
    if (element == common.vector2)
        return 2;
    if (element == common.vector3)
        return 3;
    if (element == common.vector4 || element == common.quaternion || element == common.color || element == common.rect)
        return 4;
    if (element == common.matrix4x4)
        return 16;
    if (element == common.color32 || element == common.layerMask)
        return 1;
    // Only enums with a byte or int base count as plain elements.
    if (mono_class_is_enum(element))
    {
        int base = mono_type_get_type(mono_class_enum_basetype(element));
        if (base == MONO_TYPE_U1)
            return 0;
        if (base == MONO_TYPE_I4)
            return 1;
    }
    return -1;
}

template <class TransferFunction>
void TransferArrayField(ScriptFieldTransferContext& context, MonoClassField* field, MonoType* type, int typeCode,
                        TransferFunction& transfer)
{
    // The container is the object that holds the array field: the instance for plain arrays, the
    // list object for generic lists.
    const CommonScriptingClasses& common = *context.common;
    MonoObject* container = context.instance;
    MonoClassField* arrayField = field;
    MonoObject* list = nullptr;
    MonoClassField* sizeField = nullptr;
    bool listCreated = false;
    // A generic list is reached through its _items array and its size field. A missing list is
    // built here, but it is stored into the field only once the element kind is known to be
    // handled.
    if (typeCode == MONO_TYPE_GENERICINST)
    {
        sizeField = GetListSizeField(type);
        arrayField = GetListItemsField(type);
        if (arrayField == nullptr)
            return;
        MonoClass* listClass = mono_class_from_mono_type(type);
        mono_field_get_value(container, field, &list);
        if (list == nullptr)
        {
            list = NewConstructed(listClass);
            if (list == nullptr)
                return;
            listCreated = true;
        }
        container = list;
    }
    // The element class comes from the array type of the backing field. Without one, nothing is
    // transferred.
    MonoClass* element = mono_class_from_mono_type(mono_field_get_type(arrayField));
    element = element != nullptr ? mono_class_get_element_class(element) : nullptr;
    if (element == nullptr)
        return;
    const int elementCode = mono_type_get_type(mono_class_get_type(element));
    const int words = PlainElementWords(element, elementCode, common);
    const bool isString = elementCode == MONO_TYPE_STRING;
    // Strings are ruled out first, and nested elements also need an allowed class within the depth
    // limit. Arrays of any other class transfer nothing.
    const bool isReference = !isString && elementCode == MONO_TYPE_CLASS && ReferencedClassID(element, common) != -1;
    const bool isNested = !isString && !isReference && elementCode == MONO_TYPE_CLASS &&
                          IsNestedClassAllowed(element) && context.depth <= kMaxScriptNestingDepth;
    if (words < 0 && !isString && !isReference && !isNested)
    {
        // The field stays as it was: a list made above is dropped.
        if (mono_class_is_enum(element))
            LogStringWithLocation(Format("Unsupported enum type: %s", mono_field_get_name(field)), 0,
                                  "Runtime/Mono/MonoBehaviourSerialization_Array", 0, LogMode::kError, 0, 0);
        return;
    }
    // Stored only now, so a list field with an unsupported element kind keeps its old null value.
    if (listCreated)
        mono_field_set_value(context.instance, field, list);
    // Plain and string elements hold no references.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // A remap pass leaves here for plain and string elements, which carry no count in that
        // pass.
        if (!isReference && !isNested)
            return;
    }

    MonoArray* array = nullptr;
    mono_field_get_value(container, arrayField, &array);
    // A list's count is its size field, not the backing array's length. Example: a list with
    // capacity 8 holding 3 items writes 3.
    SInt32 count = array != nullptr ? SInt32(mono_array_length(array)) : 0;
    if (sizeField != nullptr && array != nullptr)
        mono_field_get_value(list, sizeField, &count);
    const int stride = mono_class_array_element_size(element);
    // The count comes first in the data. On read this call overwrites the count taken from the
    // existing array.
    transfer.TransferBasicData(count);

    if constexpr (TransferFunction::IsReading())
    {
        // A count from damaged data: negative, or more elements than bytes left in the object.
        const size_t minimum = words > 0 ? size_t(words) * 4 : (words == 0 ? 1 : 4);
        if (count < 0 || size_t(count) > transfer.GetCachedReader().BytesLeft() / minimum)
        {
            transfer.GetCachedReader().MarkCorrupted();
            count = 0;
        }
        // An existing nested array of the same length is kept, so its element objects are read
        // into in place. In every other case a fresh array of count elements replaces the field.
        if (!(isNested && array != nullptr && SInt32(mono_array_length(array)) == count))
        {
            array = mono_array_new(mono_domain_get(), element, uintptr_t(count));
            mono_field_set_value(container, arrayField, array);
        }
        if (sizeField != nullptr)
            mono_field_set_value(list, sizeField, &count);
        // Plain elements lie in the managed array as in the data: one block (matrices are stored transposed).
        const bool block = words >= 0 && element != common.matrix4x4 && stride == (words > 0 ? words * 4 : 1);
        if (block)
        {
            if (count > 0)
                transfer.ReadDirect(mono_array_addr_with_size(array, stride, 0), size_t(count) * size_t(stride));
            if (words == 0)
                transfer.Align();
            return;
        }
    }
    else if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // A remap that writes back gives a null reference array an empty array; count is 0 here
        // because the array was null.
        if (array == nullptr && isReference && transfer.WritesBack())
        {
            array = mono_array_new(mono_domain_get(), element, 0);
            mono_field_set_value(container, arrayField, array);
            if (sizeField != nullptr)
                mono_field_set_value(list, sizeField, &count);
        }
    }

    // Handles writes, remaps, and reads not taken by the block path, one element at a time at the
    // managed stride.
    for (SInt32 i = 0; i < count; ++i)
    {
        char* address = mono_array_addr_with_size(array, stride, uintptr_t(i));
        if (element == common.matrix4x4)
            TransferMatrixRows(address, transfer);
        else if (words > 0)
            TransferValues<UInt32>(address, words, transfer);
        else if (words == 0)
            transfer.TransferBasicData(*reinterpret_cast<UInt8*>(address));
        else if (isString)
        {
            std::string text;
            MonoString** slot = reinterpret_cast<MonoString**>(address);
            if constexpr (TransferFunction::IsWriting())
                text = *slot != nullptr ? MonoStringToCpp(*slot) : std::string();
            transfer.Transfer(text, "data");
            // Stores go into managed array slots, so they use the GC write barrier instead of a
            // plain assignment.
            if constexpr (TransferFunction::IsReading())
                mono_gc_wbarrier_set_arrayref(array, slot,
                                              reinterpret_cast<MonoObject*>(CreateScriptingStringFromString(text)));
        }
        else if (isReference)
        {
            MonoObject** slot = reinterpret_cast<MonoObject**>(address);
            // A null slot travels as instance ID 0.
            SInt32 instanceID = *slot != nullptr ? GetInstanceIDFromScriptingObject(*slot) : 0;
            TransferScriptReference(instanceID, transfer);
            if (StoresReferences(transfer))
                mono_gc_wbarrier_set_arrayref(
                    array, slot,
                    ScriptingObjectFromInstanceID(instanceID, element, arrayField, IsThreaded(transfer.GetFlags())));
        }
        else
        {
            // A null nested slot gets a newly constructed object on every pass, writes included.
            // If construction fails, the element is skipped.
            MonoObject** slot = reinterpret_cast<MonoObject**>(address);
            if (*slot == nullptr)
                mono_gc_wbarrier_set_arrayref(array, slot, NewConstructed(element));
            if (*slot == nullptr)
                continue;
            // Each nested level takes its serialize-private setting from its own class and goes
            // one level deeper.
            ScriptFieldTransferContext nested = {*slot, element, HasSerializePrivateVariables(element), context.common,
                                                 context.depth + 1};
            TransferScriptFields(nested, transfer);
        }
    }
    // Runs for byte arrays of any length, including empty ones, matching the Align after the block
    // read.
    if (words == 0)
        transfer.Align();
}

// False when the walk of this class ends here (depth limit).
template <class TransferFunction>
bool TransferField(ScriptFieldTransferContext& context, MonoClassField* field, TransferFunction& transfer)
{
    const CommonScriptingClasses& common = *context.common;
    MonoType* type = mono_field_get_type(field);
    const int typeCode = mono_type_get_type(type);
    // The raw field address inside the managed object is used for the in-place kinds. Strings and
    // references go through field get and set instead.
    char* address = reinterpret_cast<char*>(context.instance) + mono_field_get_offset(field);
    switch (typeCode)
    {
    case MONO_TYPE_BOOLEAN:
    case MONO_TYPE_U1:
        TransferByte(address, transfer);
        return true;
    case MONO_TYPE_I4:
    case MONO_TYPE_R4:
        TransferValues<UInt32>(address, 1, transfer);
        return true;
    // Doubles transfer as one 8-byte value.
    case MONO_TYPE_R8:
        TransferValues<UInt64>(address, 1, transfer);
        return true;
    case MONO_TYPE_STRING:
        TransferString(context.instance, field, transfer);
        return true;
    case MONO_TYPE_SZARRAY:
    case MONO_TYPE_GENERICINST:
        TransferArrayField(context, field, type, typeCode, transfer);
        return true;
    // Known engine structs transfer by their size in 4-byte words, e.g. Bounds as 6. Any other
    // struct keeps words at -1 and transfers nothing.
    case MONO_TYPE_VALUETYPE:
    {
        MonoClass* klass = mono_class_from_mono_type(type);
        int words = -1;
        if (klass == common.vector2)
            words = 2;
        else if (klass == common.vector3)
            words = 3;
        else if (klass == common.vector4 || klass == common.quaternion || klass == common.rect || klass == common.color)
            words = 4;
        else if (klass == common.matrix4x4)
            words = 16;
        else if (klass == common.bounds)
            words = 6;
        else if (klass == common.color32 || klass == common.layerMask)
            words = 1;
        else if (mono_class_is_enum(klass))
        {
            const int base = mono_type_get_type(mono_class_enum_basetype(klass));
            if (base == MONO_TYPE_U1)
                TransferByte(address, transfer);
            else if (base == MONO_TYPE_I4)
                TransferValues<UInt32>(address, 1, transfer);
            else
                LogStringWithLocation(Format("Unsupported enum type: %s", mono_field_get_name(field)), 0,
                                      "Runtime/Mono/MonoBehaviourSerialization", 0, LogMode::kError, 0, 0);
            return true;
        }
        if (words > 0)
        {
            if (klass == common.matrix4x4)
                TransferMatrixRows(address, transfer);
            else
                TransferValues<UInt32>(address, words, transfer);
        }
        return true;
    }
    case MONO_TYPE_CLASS:
    {
        MonoClass* klass = mono_class_from_mono_type(type);
        // Engine object fields travel as instance IDs. After a read, or a remap that writes back,
        // the field is replaced by the object found for the ID.
        if (ReferencedClassID(klass, common) != -1)
        {
            MonoObject* value = nullptr;
            mono_field_get_value(context.instance, field, &value);
            SInt32 instanceID = value != nullptr ? GetInstanceIDFromScriptingObject(value) : 0;
            TransferScriptReference(instanceID, transfer);
            if (StoresReferences(transfer))
                mono_field_set_value(
                    context.instance, field,
                    ScriptingObjectFromInstanceID(instanceID, klass, field, IsThreaded(transfer.GetFlags())));
            return true;
        }
        // Curves wait for their engine type: skipped like unsupported kinds.
        if (klass == common.animationCurve || klass == context.klass)
            return true;
        // References, curves and self-typed fields pass at any depth. Only a nested class beyond
        // the limit stops this class's walk.
        if (context.depth > kMaxScriptNestingDepth)
            return false;
        if (!IsNestedClassAllowed(klass))
            return true;
        MonoObject* value = nullptr;
        mono_field_get_value(context.instance, field, &value);
        // A null nested field is filled with a new object on every pass, so a write can change the
        // instance.
        if (value == nullptr)
        {
            value = NewConstructed(klass);
            if (value == nullptr)
                return true;
            mono_field_set_value(context.instance, field, value);
        }
        ScriptFieldTransferContext nested = {value, klass, HasSerializePrivateVariables(klass), context.common,
                                             context.depth + 1};
        TransferScriptFields(nested, transfer);
        return true;
    }
    default:
        return true;
    }
}

// Visits the serialized fields of the class, base classes first; `visit` answering false ends that class's walk,
// and the answer is false.
template <class Visit> bool ForEachSerializedField(ScriptFieldTransferContext& context, Visit&& visit)
{
    const CommonScriptingClasses& common = *context.common;
    // The walk stops below MonoBehaviour and ScriptableObject, so their fields are never visited
    // here. Each base level takes its serialize-private setting from its own class attribute.
    MonoClass* parent = mono_class_get_parent(context.klass);
    if (parent != nullptr && parent != common.monoBehaviour && parent != common.scriptableObject)
    {
        ScriptFieldTransferContext base = context;
        base.klass = parent;
        base.serializePrivate = HasSerializePrivateVariables(parent);
        ForEachSerializedField(base, visit);
    }
    void* iterator = nullptr;
    // Fields come in the runtime's field order. Write, read and type tree all walk this same
    // order.
    while (MonoClassField* field = mono_class_get_fields(context.klass, &iterator))
    {
        if (!IsFieldSerialized(field, context))
            continue;
        if (!visit(context, field))
            return false;
    }
    return true;
}

template <class TransferFunction>
void TransferScriptFields(ScriptFieldTransferContext& context, TransferFunction& transfer)
{
    const bool complete =
        ForEachSerializedField(context, [&](ScriptFieldTransferContext& fieldContext, MonoClassField* field)
                               { return TransferField(fieldContext, field, transfer); });
    // Not after a read the depth limit cut short: the style would apply fields it never received.
    if (!complete)
        return;
    // The style is reapplied after a complete read, or after a remap that wrote references back.
    if constexpr (TransferFunction::IsReading())
        ApplyIfGUIStyle(context);
    else if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        if (transfer.WritesBack())
            ApplyIfGUIStyle(context);
    }
}

// The root object starts at depth 0. Without an instance, a class or a scripting manager, nothing
// is transferred.
template <class TransferFunction>
void TransferInstance(TransferFunction& transfer, MonoObject* instance, MonoClass* klass)
{
    ScriptingManager* manager = GetScriptingManager();
    if (instance == nullptr || klass == nullptr || manager == nullptr)
        return;
    ScriptFieldTransferContext context = {instance, klass, HasSerializePrivateVariables(klass),
                                          &manager->GetCommonClasses(), 0};
    TransferScriptFields(context, transfer);
}
// ---- type trees: the same selection of fields, described with the engine's types ----

constexpr TransferMetaFlags kScriptFieldFlags = kScriptField;
// Used for bool array elements, so the description marks them as byte-sized script fields.
constexpr TransferMetaFlags kByteScriptFieldFlags = kScriptField | kByteSizeScriptField;

// Declared ahead because TypeTreeNested recurses into it.
void TypeTreeFields(ScriptFieldTransferContext& context, TypeTreeTransfer& transfer);

// One value node of a plain kind; false when the class is no plain kind.
bool TypeTreeValue(MonoClass* klass, int typeCode, const char* name, TransferMetaFlags flags,
                   const CommonScriptingClasses& common, TypeTreeTransfer& transfer)
{
    // Bools get kByteSizeScriptField in addition to the given flags; plain bytes do not.
    if (typeCode == MONO_TYPE_BOOLEAN || typeCode == MONO_TYPE_U1)
    {
        UInt8 value = 0;
        transfer.Transfer(value, name, flags | (typeCode == MONO_TYPE_BOOLEAN ? kByteSizeScriptField : 0));
        return true;
    }
    if (typeCode == MONO_TYPE_I4)
    {
        SInt32 value = 0;
        // Named explicitly with the type string "int".
        transfer.TransferWithTypeString(value, name, "int", flags);
        return true;
    }
    if (typeCode == MONO_TYPE_R4)
    {
        float value = 0;
        transfer.Transfer(value, name, flags);
        return true;
    }
    if (typeCode == MONO_TYPE_R8)
    {
        double value = 0;
        transfer.Transfer(value, name, flags);
        return true;
    }
    if (typeCode == MONO_TYPE_STRING)
    {
        std::string value;
        transfer.Transfer(value, name, flags);
        return true;
    }
    // Besides the primitives above, only value types can be plain.
    if (klass == nullptr || typeCode != MONO_TYPE_VALUETYPE)
        return false;
// Each known struct is described by its engine type using a default value. The classes are
// distinct, so the order of the checks does not matter.
#define VEZUD_SCRIPT_VALUE(entry, Type)                                                                                \
    if (klass == common.entry)                                                                                         \
    {                                                                                                                  \
        Type value{};                                                                                                  \
        transfer.Transfer(value, name, flags);                                                                         \
        return true;                                                                                                   \
    }
    VEZUD_SCRIPT_VALUE(vector2, Vector2f)
    VEZUD_SCRIPT_VALUE(vector3, Vector3f)
    VEZUD_SCRIPT_VALUE(vector4, Vector4f)
    VEZUD_SCRIPT_VALUE(quaternion, Quaternionf)
    VEZUD_SCRIPT_VALUE(rect, Rectf)
    VEZUD_SCRIPT_VALUE(matrix4x4, Matrix4x4f)
    VEZUD_SCRIPT_VALUE(bounds, AABB)
    VEZUD_SCRIPT_VALUE(color, ColorRGBAf)
    VEZUD_SCRIPT_VALUE(color32, ColorRGBA)
#undef VEZUD_SCRIPT_VALUE
    if (klass == common.layerMask)
    {
        // A LayerMask is described as a BitField holding m_Bits, one 4-byte word as in
        // TransferField.
        UInt32 bits = 0;
        transfer.BeginTransfer(name, "BitField", &bits, flags);
        transfer.Transfer(bits, "m_Bits");
        transfer.EndTransfer();
        return true;
    }
    if (mono_class_is_enum(klass))
    {
        // The recursion passes a null class and the base code, so the enum is described as a byte
        // or an int.
        const int base = mono_type_get_type(mono_class_enum_basetype(klass));
        if (base == MONO_TYPE_U1 || base == MONO_TYPE_I4)
            return TypeTreeValue(nullptr, base, name, flags, common, transfer);
    }
    return false;
}

void TypeTreeReference(MonoClass* klass, const char* name, TransferMetaFlags flags, TypeTreeTransfer& transfer)
{
    // Example: a field of class Camera gives "PPtr<$Camera>"; a null class gives "PPtr<$>".
    const std::string typeName = std::string("PPtr<$") + (klass != nullptr ? mono_class_get_name(klass) : "") + ">";
    PPtr<Object> reference;
    transfer.BeginTransfer(name, typeName.c_str(), &reference, flags);
    transfer.TransferPPtr(reference);
    transfer.EndTransfer();
}

void TypeTreeNested(MonoClass* klass, const char* name, const char* typeName, TransferMetaFlags flags,
                    const ScriptFieldTransferContext& context, TypeTreeTransfer& transfer)
{
    // Nested classes are described from the class alone, with no instance, one level deeper.
    ScriptFieldTransferContext nested = {nullptr, klass, HasSerializePrivateVariables(klass), context.common,
                                         context.depth + 1};
    transfer.BeginTransfer(name, typeName, nullptr, flags);
    TypeTreeFields(nested, transfer);
    transfer.EndTransfer();
}

void TypeTreeArray(ScriptFieldTransferContext& context, MonoClassField* field, MonoType* type, int typeCode,
                   TypeTreeTransfer& transfer)
{
    const CommonScriptingClasses& common = *context.common;
    // Mirrors TransferArrayField: a list is described through its _items array, in the same form
    // as a plain array.
    MonoClass* arrayClass = nullptr;
    if (typeCode == MONO_TYPE_GENERICINST)
    {
        MonoClassField* items = GetListItemsField(type);
        if (items == nullptr)
            return;
        arrayClass = mono_class_from_mono_type(mono_field_get_type(items));
    }
    else
        arrayClass = mono_class_from_mono_type(type);
    MonoClass* element = arrayClass != nullptr ? mono_class_get_element_class(arrayClass) : nullptr;
    if (element == nullptr)
        return;
    const char* name = mono_field_get_name(field);
    const int elementCode = mono_type_get_type(mono_class_get_type(element));
    const int words = PlainElementWords(element, elementCode, common);
    const bool isReference = elementCode == MONO_TYPE_CLASS && ReferencedClassID(element, common) != -1;
    const bool isNested = elementCode == MONO_TYPE_CLASS && !isReference && IsNestedClassAllowed(element) &&
                          context.depth <= kMaxScriptNestingDepth;
    if (words < 0 && elementCode != MONO_TYPE_STRING && !isReference && !isNested)
        return;
    // Bool elements get the byte-size flag.
    const TransferMetaFlags flags = elementCode == MONO_TYPE_BOOLEAN ? kByteScriptFieldFlags : kScriptFieldFlags;
    // Arrays of nested classes take the element class name as their type. All other arrays are
    // "vector", with "data" elements inside an "Array" node.
    transfer.BeginTransfer(name, isNested ? mono_class_get_name(element) : "vector", nullptr, flags);
    transfer.BeginArrayTransfer("Array", "Array", kNoTransferFlags);
    if (isReference)
        TypeTreeReference(element, "data", kNoTransferFlags, transfer);
    else if (isNested)
        TypeTreeNested(element, "data", "Generic Mono", kNoTransferFlags, context, transfer);
    else
        TypeTreeValue(element, elementCode, "data", kNoTransferFlags, common, transfer);
    transfer.EndArrayTransfer();
    transfer.EndTransfer();
    // Matches the Align that follows byte arrays in TransferArrayField.
    if (words == 0)
        transfer.Align();
}

bool TypeTreeField(ScriptFieldTransferContext& context, MonoClassField* field, TypeTreeTransfer& transfer)
{
    const CommonScriptingClasses& common = *context.common;
    MonoType* type = mono_field_get_type(field);
    const int typeCode = mono_type_get_type(type);
    const char* name = mono_field_get_name(field);
    if (typeCode == MONO_TYPE_SZARRAY || typeCode == MONO_TYPE_GENERICINST)
    {
        TypeTreeArray(context, field, type, typeCode, transfer);
        return true;
    }
    MonoClass* klass =
        typeCode == MONO_TYPE_VALUETYPE || typeCode == MONO_TYPE_CLASS ? mono_class_from_mono_type(type) : nullptr;
    // The Align for bool, byte and byte-based enum fields matches TransferByte.
    if (TypeTreeValue(klass, typeCode, name, kScriptFieldFlags, common, transfer))
    {
        if (typeCode == MONO_TYPE_BOOLEAN || typeCode == MONO_TYPE_U1 ||
            (klass != nullptr && mono_class_is_enum(klass) &&
             mono_type_get_type(mono_class_enum_basetype(klass)) == MONO_TYPE_U1))
            transfer.Align();
        return true;
    }
    // Other kinds, such as unknown structs, get no node, just as TransferField transfers nothing
    // for them.
    if (typeCode != MONO_TYPE_CLASS || klass == nullptr)
        return true;
    if (ReferencedClassID(klass, common) != -1)
    {
        TypeTreeReference(klass, name, kScriptFieldFlags, transfer);
        return true;
    }
    if (klass == common.animationCurve || klass == context.klass)
        return true;
    // Same rule as TransferField: only nested classes beyond the limit end the walk.
    if (context.depth > kMaxScriptNestingDepth)
        return false;
    if (IsNestedClassAllowed(klass))
        TypeTreeNested(klass, name, mono_class_get_name(klass), kScriptFieldFlags, context, transfer);
    return true;
}

void TypeTreeFields(ScriptFieldTransferContext& context, TypeTreeTransfer& transfer)
{
    ForEachSerializedField(context, [&](ScriptFieldTransferContext& fieldContext, MonoClassField* field)
                           { return TypeTreeField(fieldContext, field, transfer); });
}
} // namespace

// Exposes the field walk to callers through std::function.
bool ForEachSerializedScriptField(ScriptFieldTransferContext& context,
                                  const std::function<bool(ScriptFieldTransferContext&, MonoClassField*)>& visit)
{
    return ForEachSerializedField(context, visit);
}

// An instance is required here, although the fields are described from the class.
void TransferScriptInstance(TypeTreeTransfer& transfer, MonoObject* instance, MonoClass* klass)
{
    ScriptingManager* manager = GetScriptingManager();
    if (instance == nullptr || klass == nullptr || manager == nullptr)
        return;
    ScriptFieldTransferContext context = {instance, klass, HasSerializePrivateVariables(klass),
                                          &manager->GetCommonClasses(), 0};
    TypeTreeFields(context, transfer);
}

// False without a class or a scripting manager. The attribute info is freed by HasAttribute.
bool HasSerializePrivateVariables(MonoClass* klass)
{
    ScriptingManager* manager = GetScriptingManager();
    if (klass == nullptr || manager == nullptr)
        return false;
    return HasAttribute(mono_custom_attrs_from_class(klass), manager->GetCommonClasses().serializePrivateVariables);
}

// The three overloads for write, read and remap all share the TransferInstance template.
void TransferScriptInstance(BinaryWriteTransfer& transfer, MonoObject* instance, MonoClass* klass)
{
    TransferInstance(transfer, instance, klass);
}

void TransferScriptInstance(BinaryReadTransfer& transfer, MonoObject* instance, MonoClass* klass)
{
    TransferInstance(transfer, instance, klass);
}

void TransferScriptInstance(ReferenceRemapTransfer& transfer, MonoObject* instance, MonoClass* klass)
{
    TransferInstance(transfer, instance, klass);
}
