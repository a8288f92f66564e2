// Internal calls of VezudEngine.Application and VezudEngine.AsyncOperation.

#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingExportUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/AsyncOperation.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// ---- levels

MonoObject* Application_CUSTOM_LoadLevelAsync(MonoString* levelName, int index, MonoBoolean additive,
                                              MonoBoolean mustCompleteNextFrame)
{
    // A managed name takes precedence over the index. When a name is given, the index is passed as
    // -1; otherwise the name is empty and the index is used. For example, (null, 3) loads index 3,
    // while ("Menu", 3) loads by name with index -1.
    const std::string name = levelName != nullptr ? ScriptingStringToCpp(levelName) : std::string();
    // The native operation reaches managed code through an AsyncOperation wrapper, which is
    // released later in AsyncOperation_CUSTOM_InternalDestroy.
    return WrapAsyncOperation(PlayerLoadLevelAsync(name, levelName != nullptr ? -1 : index,
                                                   ScriptingBoolToBool(additive),
                                                   ScriptingBoolToBool(mustCompleteNextFrame)));
}

int Application_Get_Custom_PropLoadedLevel()
{
    return PlayerGetLoadedLevel();
}

MonoString* Application_Get_Custom_PropLoadedLevelName()
{
    return CreateScriptingStringFromStdString(PlayerGetLoadedLevelName());
}

int Application_Get_Custom_PropLevelCount()
{
    return PlayerGetLevelCount();
}

MonoBoolean Application_Get_Custom_PropIsLoadingLevel()
{
    // True while a load is running or still waiting in the preload queue.
    return PreloadManagerInstance().IsLoadingOrQueued() ? 1 : 0;
}

int Application_Get_Custom_PropBackgroundLoadingPriority()
{
    // Reads the preload thread's priority as a plain integer; the setter below writes the same
    // value back.
    return PreloadManagerInstance().GetThreadPriority();
}

void Application_Set_Custom_PropBackgroundLoadingPriority(int priority)
{
    PreloadManagerInstance().SetThreadPriority(priority);
}

MonoBoolean Application_CUSTOM_CanStreamedLevelBeLoaded(int levelIndex)
{
    BuildSettings* build = GetBuildSettingsPtr();
    // Only indices 0 to count - 1 of the build's levels count. For example, with 5 levels index 5
    // answers false, as does any index when there are no build settings.
    return build != nullptr && levelIndex >= 0 && levelIndex < build->GetLevelCount() ? 1 : 0;
}

MonoBoolean Application_CUSTOM_CanStreamedLevelBeLoadedByName(MonoString* levelName)
{
    const std::string name = ScriptingStringToCpp(levelName);
    BuildSettings* build = GetBuildSettingsPtr();
    // A level listed in the build settings is loadable by name at once.
    if (build != nullptr && build->GetLevelIndexByName(name) != -1)
        return 1;
    // A level that arrived in a web stream file.
    PersistentManager* manager = PersistentManagerInstance();
    // Otherwise the name must match a loaded stream entry named BuildPlayer- followed by the level
    // name, for example BuildPlayer-Menu.
    return manager != nullptr && manager->IsStreamLoaded(Format("BuildPlayer-%s", name.c_str())) ? 1 : 0;
}

float Application_CUSTOM_GetStreamProgressForLevel(int levelIndex)
{
    // Progress is all or nothing: 1 when the index is loadable and 0 otherwise, never a partial
    // value.
    return Application_CUSTOM_CanStreamedLevelBeLoaded(levelIndex) ? 1.0f : 0.0f;
}

void Application_CUSTOM_DontDestroyOnLoad(MonoObject* target)
{
    // Any engine object type is accepted, and a managed object with no native object is ignored.
    Object* object = ScriptingObjectToNativeObject(target, Object::GetClassIDStatic());
    if (object != nullptr)
        PlayerDontDestroyOnLoad(object);
}

// ---- running

int Application_Get_Custom_PropTargetFrameRate()
{
    // The frame-rate getter and setter pass the value through unchanged.
    return GetTargetFrameRate();
}

void Application_Set_Custom_PropTargetFrameRate(int rate)
{
    SetTargetFrameRate(rate);
}

MonoBoolean Application_Get_Custom_PropRunInBackground()
{
    return PlayerGetRunInBackground() ? 1 : 0;
}

void Application_Set_Custom_PropRunInBackground(MonoBoolean run)
{
    // The managed boolean is converted before the player stores it.
    PlayerSetRunInBackground(ScriptingBoolToBool(run));
}

void Application_CUSTOM_Quit()
{
    // Quit only raises a flag on the input manager and stops nothing here; CancelQuit clears the
    // same flag. Both do nothing when there is no input manager.
    if (InputManager* input = GetInputManagerPtr())
        input->quitRequested = true;
}

void Application_CUSTOM_CancelQuit()
{
    if (InputManager* input = GetInputManagerPtr())
        input->quitRequested = false;
}

void Application_CUSTOM_CaptureScreenshot(MonoString* fileName, int superSize)
{
    // The screenshot is queued with its file name and size factor rather than taken during this
    // call.
    QueueScreenshot(ScriptingStringToCpp(fileName), superSize);
}

// ---- user authorization

MonoObject* Application_CUSTOM_RequestUserAuthorization(int mode)
{
    // The authorization request is wrapped as an async operation in the same way as level loads.
    return WrapAsyncOperation(UserAuthorizationManagerInstance().RequestUserAuthorization(mode));
}

MonoBoolean Application_CUSTOM_HasUserAuthorization(int mode)
{
    return UserAuthorizationManagerInstance().HasUserAuthorization(mode) ? 1 : 0;
}

int Application_CUSTOM_GetUserAuthorizationRequestMode_Internal()
{
    // Returns the manager's requested modes as one integer.
    return UserAuthorizationManagerInstance().GetRequestedModes();
}

void Application_CUSTOM_ReplyToUserAuthorizationRequest(MonoBoolean reply, MonoBoolean remember)
{
    // Both managed booleans are converted before the reply is passed on.
    UserAuthorizationManagerInstance().ReplyToUserAuthorizationRequest(ScriptingBoolToBool(reply),
                                                                       ScriptingBoolToBool(remember));
}

// Runs on the collector's finalizer thread; the operation's count is guarded by its own lock.
void AsyncOperation_CUSTOM_InternalDestroy(MonoObject* self)
{
    AsyncOperation* operation = static_cast<AsyncOperation*>(GetFirstFieldPointer(self));
    if (operation == nullptr)
        return;
    // The field is cleared before Release, so a repeated call returns early and drops only one
    // reference.
    SetFirstFieldPointer(self, nullptr);
    operation->Release();
}
} // namespace

// Registers the level, running and quit calls of Application; its user-authorization calls are
// registered by the function below.
void Register_VezudEngine_Application()
{
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Application::LoadLevelAsync", Application_CUSTOM_LoadLevelAsync);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Application::get_loadedLevel", Application_Get_Custom_PropLoadedLevel);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Application::get_loadedLevelName",
                                 Application_Get_Custom_PropLoadedLevelName);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Application::get_levelCount", Application_Get_Custom_PropLevelCount);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Application::get_isLoadingLevel",
                                 Application_Get_Custom_PropIsLoadingLevel);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Application::get_backgroundLoadingPriority",
                                 Application_Get_Custom_PropBackgroundLoadingPriority);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Application::set_backgroundLoadingPriority",
                                 Application_Set_Custom_PropBackgroundLoadingPriority);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Application::CanStreamedLevelBeLoaded",
                                 Application_CUSTOM_CanStreamedLevelBeLoaded);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Application::CanStreamedLevelBeLoadedByName",
                                 Application_CUSTOM_CanStreamedLevelBeLoadedByName);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Application::GetStreamProgressForLevel",
                                 Application_CUSTOM_GetStreamProgressForLevel);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Application::DontDestroyOnLoad", Application_CUSTOM_DontDestroyOnLoad);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Application::get_targetFrameRate",
                                 Application_Get_Custom_PropTargetFrameRate);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Application::set_targetFrameRate",
                                 Application_Set_Custom_PropTargetFrameRate);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Application::get_runInBackground",
                                 Application_Get_Custom_PropRunInBackground);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Application::set_runInBackground",
                                 Application_Set_Custom_PropRunInBackground);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Application::Quit", Application_CUSTOM_Quit);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Application::CancelQuit", Application_CUSTOM_CancelQuit);
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.Application::CaptureScreenshot", Application_CUSTOM_CaptureScreenshot);
}

// Binds the four user-authorization calls of Application.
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
    // Binds the finalizer-side destroy of AsyncOperation.
    VEZUD_REGISTER_INTERNAL_CALL("VezudEngine.AsyncOperation::InternalDestroy", AsyncOperation_CUSTOM_InternalDestroy);
}
