#pragma once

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

bool HasSerializePrivateVariables(MonoClass* klass);

// The fields of a script object, base classes first, through the binary write or read transfer.
void TransferScriptInstance(BinaryWriteTransfer& transfer, MonoObject* instance, MonoClass* klass);
void TransferScriptInstance(BinaryReadTransfer& transfer, MonoObject* instance, MonoClass* klass);
// References in script fields through the remap functor; stored back when the remap writes back.
void TransferScriptInstance(ReferenceRemapTransfer& transfer, MonoObject* instance, MonoClass* klass);
// The fields' type-tree nodes (offsets are not recorded for script fields).
void TransferScriptInstance(TypeTreeTransfer& transfer, MonoObject* instance, MonoClass* klass);
