#pragma once

#include <functional>

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// One walk over the serialized fields of a managed object; built on the stack.
struct ScriptFieldTransferContext
{
    MonoObject* instance;
    MonoClass* klass;
    bool serializePrivate;
    const CommonScriptingClasses* common;
    int depth;
};

// Nested script objects are walked while the walk's depth is at most this (the object's own fields are at 0).
constexpr int kMaxScriptNestingDepth = 7;

bool HasSerializePrivateVariables(MonoClass* klass);
// The native class a field's class refers to, -1 when it is no engine object.
int ReferencedClassID(MonoClass* klass, const CommonScriptingClasses& common);
// A serializable class of a script assembly: its objects are held in place by the fields naming it.
bool IsNestedClassAllowed(MonoClass* klass);
// A new object of the class, its parameterless constructor run; null when it cannot be made.
MonoObject* NewConstructed(MonoClass* klass);
// The array of a list type's field (its items), null when the type is no list.
MonoClassField* GetListItemsField(MonoType* type);
// Visits the serialized fields of the context's class, base classes first, each with the context of the class
// declaring it; `visit` answering false ends that class's walk, and the answer is false.
bool ForEachSerializedScriptField(ScriptFieldTransferContext& context,
                                  const std::function<bool(ScriptFieldTransferContext&, MonoClassField*)>& visit);

// The fields of a script object, base classes first, through the binary write or read transfer.
void TransferScriptInstance(BinaryWriteTransfer& transfer, MonoObject* instance, MonoClass* klass);
void TransferScriptInstance(BinaryReadTransfer& transfer, MonoObject* instance, MonoClass* klass);
// References in script fields through the remap functor; stored back when the remap writes back.
void TransferScriptInstance(ReferenceRemapTransfer& transfer, MonoObject* instance, MonoClass* klass);
// The fields' type-tree nodes (offsets are not recorded for script fields).
void TransferScriptInstance(TypeTreeTransfer& transfer, MonoObject* instance, MonoClass* klass);
