// Internal calls of VezudEngine.Object.

#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingExportUtility.h"

namespace
{
MonoBoolean Object_CUSTOM_CompareBaseObjectsInternal(MonoObject* lhs, MonoObject* rhs)
{
    return CompareBaseObjectsInternal(lhs, rhs) ? 1 : 0;
}
} // namespace

void Register_VezudEngine_Object_CompareBaseObjectsInternal()
{
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Object::CompareBaseObjectsInternal",
                                 Object_CUSTOM_CompareBaseObjectsInternal);
}
