// Internal calls of VezudEngine.Application (user authorization) and VezudEngine.AsyncOperation.

#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingExportUtility.h"
#include "Runtime/Utilities/UserAuthorizationManager.h"

namespace
{
// A new managed AsyncOperation that owns the caller's reference.
MonoObject* WrapAsyncOperation(AsyncOperation* operation)
{
    ScriptingManager* manager = GetScriptingManager();
    MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().asyncOperation : nullptr;
    MonoObject* wrapper = klass != nullptr ? mono_object_new(mono_domain_get(), klass) : nullptr;
    if (wrapper == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    SetFirstFieldPointer(wrapper, operation);
    return wrapper;
}

MonoObject* Application_CUSTOM_RequestUserAuthorization(int mode)
{
    return WrapAsyncOperation(UserAuthorizationManagerInstance().RequestUserAuthorization(mode));
}

MonoBoolean Application_CUSTOM_HasUserAuthorization(int mode)
{
    return UserAuthorizationManagerInstance().HasUserAuthorization(mode) ? 1 : 0;
}

int Application_CUSTOM_GetUserAuthorizationRequestMode_Internal()
{
    return UserAuthorizationManagerInstance().GetRequestedModes();
}

void Application_CUSTOM_ReplyToUserAuthorizationRequest(MonoBoolean reply, MonoBoolean remember)
{
    UserAuthorizationManagerInstance().ReplyToUserAuthorizationRequest(ScriptingBoolToBool(reply),
                                                                       ScriptingBoolToBool(remember));
}

// Runs on the collector's finalizer thread; the operation's count is guarded by its own lock.
void AsyncOperation_CUSTOM_InternalDestroy(MonoObject* self)
{
    AsyncOperation* operation = static_cast<AsyncOperation*>(GetFirstFieldPointer(self));
    if (operation == nullptr)
        return;
    SetFirstFieldPointer(self, nullptr);
    operation->Release();
}
} // namespace

void Register_VezudEngine_Application_UserAuthorization()
{
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Application::RequestUserAuthorization",
                                 Application_CUSTOM_RequestUserAuthorization);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Application::HasUserAuthorization",
                                 Application_CUSTOM_HasUserAuthorization);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Application::GetUserAuthorizationRequestMode_Internal",
                                 Application_CUSTOM_GetUserAuthorizationRequestMode_Internal);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Application::ReplyToUserAuthorizationRequest",
                                 Application_CUSTOM_ReplyToUserAuthorizationRequest);
}

void Register_VezudEngine_AsyncOperation()
{
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.AsyncOperation::InternalDestroy", AsyncOperation_CUSTOM_InternalDestroy);
}
