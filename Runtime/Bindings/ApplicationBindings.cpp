// Internal calls of VezudEngine.Application.

#include <cstdlib>

#include "PlatformDependent/dAvodaVovoru/OpenURL.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Mono/LogCallbackForwarder.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// ---- levels

MonoObject* Application_LoadLevelAsync(MonoString* levelName, int index, MonoBoolean additive,
                                       MonoBoolean mustCompleteNextFrame)
{
    // A name wins over an index: with a name, index -1 is sent, so ("Menu", 3) loads by name,
    // while a null name sends an empty name with index 3. The result comes back wrapped as a
    // managed async operation.
    const std::string name = levelName != nullptr ? ScriptingStringToCpp(levelName) : std::string();
    return WrapAsyncOperation(PlayerLoadLevelAsync(name, levelName != nullptr ? -1 : index,
                                                   ScriptingBoolToBool(additive),
                                                   ScriptingBoolToBool(mustCompleteNextFrame)));
}

int Application_get_loadedLevel()
{
    return PlayerGetLoadedLevel();
}

MonoString* Application_get_loadedLevelName()
{
    return CreateScriptingStringFromStdString(PlayerGetLoadedLevelName());
}

int Application_get_levelCount()
{
    return PlayerGetLevelCount();
}

MonoBoolean Application_get_isLoadingLevel()
{
    // True while a load is running or still queued.
    return PreloadManagerInstance().IsLoadingOrQueued() ? 1 : 0;
}

int Application_get_backgroundLoadingPriority()
{
    // Reads the priority of the preload manager's loading thread; the setter below writes the same
    // value.
    return PreloadManagerInstance().GetThreadPriority();
}

void Application_set_backgroundLoadingPriority(int priority)
{
    PreloadManagerInstance().SetThreadPriority(priority);
}

MonoBoolean Application_CanStreamedLevelBeLoaded(int levelIndex)
{
    BuildSettings* build = GetBuildSettingsPtr();
    // A valid index lies from 0 up to, but not including, the build's level count; with no build
    // settings every index gives 0.
    return build != nullptr && levelIndex >= 0 && levelIndex < build->GetLevelCount() ? 1 : 0;
}

MonoBoolean Application_CanStreamedLevelBeLoadedByName(MonoString* levelName)
{
    const std::string name = ScriptingStringToCpp(levelName);
    BuildSettings* build = GetBuildSettingsPtr();
    // The build's level list is checked first. A level not in it still counts when a stream named
    // BuildPlayer- plus the name is loaded, so "Menu" looks for "BuildPlayer-Menu".
    if (build != nullptr && build->GetLevelIndexByName(name) != -1)
        return 1;
    // A level that arrived in a web stream file.
    PersistentManager* manager = PersistentManagerInstance();
    return manager != nullptr && manager->IsStreamLoaded(Format("BuildPlayer-%s", name.c_str())) ? 1 : 0;
}

float Application_GetStreamProgressForLevel(int levelIndex)
{
    // Progress is all or nothing: 1.0 for an index that CanStreamedLevelBeLoaded accepts, and 0.0
    // otherwise.
    return Application_CanStreamedLevelBeLoaded(levelIndex) ? 1.0f : 0.0f;
}

float Application_GetStreamProgressForLevelByName(MonoString* /*levelName*/)
{
    // Any name, even one that no level has, reports full progress.
    return 1.0f;
}

int Application_get_streamedBytes()
{
    // Always reports 0 bytes.
    return 0;
}

void Application_DontDestroyOnLoad(MonoObject* target)
{
    // A target with no native Object is ignored.
    if (Object* object = ScriptingObjectToNative<Object>(target))
        PlayerDontDestroyOnLoad(object);
}

// ---- running

int Application_get_targetFrameRate()
{
    return GetTargetFrameRate();
}

void Application_set_targetFrameRate(int rate)
{
    SetTargetFrameRate(rate);
}

MonoBoolean Application_get_runInBackground()
{
    return PlayerGetRunInBackground() ? 1 : 0;
}

void Application_set_runInBackground(MonoBoolean run)
{
    PlayerSetRunInBackground(ScriptingBoolToBool(run));
}

void Application_Quit()
{
    // Only raises the input manager's quit flag, which CancelQuit clears; both do nothing without
    // an input manager.
    if (InputManager* input = GetInputManagerPtr())
        input->quitRequested = true;
}

void Application_CancelQuit()
{
    if (InputManager* input = GetInputManagerPtr())
        input->quitRequested = false;
}

void Application_CaptureScreenshot(MonoString* fileName, int superSize)
{
    QueueScreenshot(ScriptingStringToCpp(fileName), superSize);
}

// ---- the player

MonoBoolean Application_get_isPlaying()
{
    // The player gives fixed answers here and below: playing, not the editor, not a web player,
    // and no web security.
    return 1;
}

MonoBoolean Application_get_isEditor()
{
    return 0;
}

MonoBoolean Application_get_isWebPlayer()
{
    return 0;
}

MonoBoolean Application_get_webSecurityEnabled()
{
    return 0;
}

MonoString* Application_get_webSecurityHostUrl()
{
    // The host address is always the empty string.
    return CreateScriptingString("");
}

constexpr int kPlatformIPhonePlayer = 8;

int Application_get_platform()
{
    // The same constant comes back on every device.
    return kPlatformIPhonePlayer;
}

MonoString* Application_get_vezudVersion()
{
    return CreateScriptingString(kEngineVersion);
}

int Application_GetNumericVezudVersion(MonoString* version)
{
    // Parses the version string it is given, not the running engine's version.
    return VersionStringToNumber(ScriptingStringToCpp(version).c_str());
}

int Application_GetBuildVezudVersion()
{
    BuildSettings* build = GetBuildSettingsPtr();
    // Returns 0 when there are no build settings.
    return build != nullptr ? build->GetNumericVersion() : 0;
}

// ---- paths

MonoString* Application_get_dataPath()
{
    // Each path getter copies a platform path into a new managed string.
    return CreateScriptingStringFromStdString(GetDataPath());
}

MonoString* Application_get_streamingAssetsPath()
{
    return CreateScriptingStringFromStdString(GetStreamingAssetsPath());
}

MonoString* Application_get_persistentDataPath()
{
    return CreateScriptingStringFromStdString(GetPersistentDataPath());
}

MonoString* Application_get_temporaryCachePath()
{
    return CreateScriptingStringFromStdString(GetTemporaryCachePath());
}

MonoString* Application_get_absoluteURL()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    // Without player settings, both absoluteURL and srcValue come back as empty strings.
    return CreateScriptingStringFromStdString(settings != nullptr ? settings->absoluteURL : std::string());
}

MonoString* Application_get_srcValue()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return CreateScriptingStringFromStdString(settings != nullptr ? settings->srcValue : std::string());
}

int Application_get_internetReachability()
{
    // Reachability and language come back as the plain ints that the platform functions give.
    return GetInternetReachability();
}

int Application_get_systemLanguage()
{
    return GetSystemLanguage();
}

// A null address is refused like any other the launcher does not take.
void Application_OpenURL(MonoString* url)
{
    OpenURL(url != nullptr ? ScriptingStringToCpp(url) : std::string());
}

// ---- the hosting page and the log

// There is no page to call: the call is only logged.
void Application_Internal_ExternalCall(MonoString* script)
{
    LogString(Format("External Call: %s", ScriptingStringToCpp(script).c_str()));
}

// An unthreaded callback receives the main thread's entries only (the log's own rule).
void Application_SetLogCallbackDefined(MonoBoolean defined, MonoBoolean threaded)
{
    // Defining a callback installs ForwardLogEntryToScripts and clearing it installs null; the
    // threaded flag is passed in both cases.
    SetLogEntryCallback(ScriptingBoolToBool(defined) ? &ForwardLogEntryToScripts : nullptr,
                        ScriptingBoolToBool(threaded));
}

// ---- user authorization

MonoObject* Application_RequestUserAuthorization(int mode)
{
    // The authorization request comes back as a managed async operation.
    return WrapAsyncOperation(UserAuthorizationManagerInstance().RequestUserAuthorization(mode));
}

MonoBoolean Application_HasUserAuthorization(int mode)
{
    return UserAuthorizationManagerInstance().HasUserAuthorization(mode) ? 1 : 0;
}

int Application_GetUserAuthorizationRequestMode_Internal()
{
    return UserAuthorizationManagerInstance().GetRequestedModes();
}

void Application_ReplyToUserAuthorizationRequest(MonoBoolean reply, MonoBoolean remember)
{
    UserAuthorizationManagerInstance().ReplyToUserAuthorizationRequest(ScriptingBoolToBool(reply),
                                                                       ScriptingBoolToBool(remember));
}

// ---- failure drills

void Application_CommitSuicide(int mode)
{
    // Mode 0 writes through a null pointer, mode 1 raises a fatal error and mode 2 aborts; any
    // other mode returns with no effect.
    if (mode == 0)
    {
        ConsolePrintf("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
        // Declared volatile so that the write must actually take place.
        volatile int* pointer = nullptr;
        *pointer = 0;
    }
    else if (mode == 1)
    {
        FatalErrorString("Intentionally caused fatal error");
    }
    else if (mode == 2)
    {
        std::abort();
    }
}
} // namespace

// Every Application_ function above is registered, including the fixed-answer and failure-drill
// calls.
void RegisterApplicationBindings()
{
    VEZUD_BIND_INTERNAL_CALL(Application, LoadLevelAsync);
    VEZUD_BIND_INTERNAL_CALL(Application, get_loadedLevel);
    VEZUD_BIND_INTERNAL_CALL(Application, get_loadedLevelName);
    VEZUD_BIND_INTERNAL_CALL(Application, get_levelCount);
    VEZUD_BIND_INTERNAL_CALL(Application, get_isLoadingLevel);
    VEZUD_BIND_INTERNAL_CALL(Application, get_backgroundLoadingPriority);
    VEZUD_BIND_INTERNAL_CALL(Application, set_backgroundLoadingPriority);
    VEZUD_BIND_INTERNAL_CALL(Application, CanStreamedLevelBeLoaded);
    VEZUD_BIND_INTERNAL_CALL(Application, CanStreamedLevelBeLoadedByName);
    VEZUD_BIND_INTERNAL_CALL(Application, GetStreamProgressForLevel);
    VEZUD_BIND_INTERNAL_CALL(Application, GetStreamProgressForLevelByName);
    VEZUD_BIND_INTERNAL_CALL(Application, get_streamedBytes);
    VEZUD_BIND_INTERNAL_CALL(Application, DontDestroyOnLoad);
    VEZUD_BIND_INTERNAL_CALL(Application, get_targetFrameRate);
    VEZUD_BIND_INTERNAL_CALL(Application, set_targetFrameRate);
    VEZUD_BIND_INTERNAL_CALL(Application, get_runInBackground);
    VEZUD_BIND_INTERNAL_CALL(Application, set_runInBackground);
    VEZUD_BIND_INTERNAL_CALL(Application, Quit);
    VEZUD_BIND_INTERNAL_CALL(Application, CancelQuit);
    VEZUD_BIND_INTERNAL_CALL(Application, CaptureScreenshot);
    VEZUD_BIND_INTERNAL_CALL(Application, get_isPlaying);
    VEZUD_BIND_INTERNAL_CALL(Application, get_isEditor);
    VEZUD_BIND_INTERNAL_CALL(Application, get_isWebPlayer);
    VEZUD_BIND_INTERNAL_CALL(Application, get_webSecurityEnabled);
    VEZUD_BIND_INTERNAL_CALL(Application, get_webSecurityHostUrl);
    VEZUD_BIND_INTERNAL_CALL(Application, get_platform);
    VEZUD_BIND_INTERNAL_CALL(Application, get_vezudVersion);
    VEZUD_BIND_INTERNAL_CALL(Application, GetNumericVezudVersion);
    VEZUD_BIND_INTERNAL_CALL(Application, GetBuildVezudVersion);
    VEZUD_BIND_INTERNAL_CALL(Application, get_dataPath);
    VEZUD_BIND_INTERNAL_CALL(Application, get_streamingAssetsPath);
    VEZUD_BIND_INTERNAL_CALL(Application, get_persistentDataPath);
    VEZUD_BIND_INTERNAL_CALL(Application, get_temporaryCachePath);
    VEZUD_BIND_INTERNAL_CALL(Application, get_absoluteURL);
    VEZUD_BIND_INTERNAL_CALL(Application, get_srcValue);
    VEZUD_BIND_INTERNAL_CALL(Application, get_internetReachability);
    VEZUD_BIND_INTERNAL_CALL(Application, get_systemLanguage);
    VEZUD_BIND_INTERNAL_CALL(Application, OpenURL);
    VEZUD_BIND_INTERNAL_CALL(Application, Internal_ExternalCall);
    VEZUD_BIND_INTERNAL_CALL(Application, SetLogCallbackDefined);
    VEZUD_BIND_INTERNAL_CALL(Application, RequestUserAuthorization);
    VEZUD_BIND_INTERNAL_CALL(Application, HasUserAuthorization);
    VEZUD_BIND_INTERNAL_CALL(Application, GetUserAuthorizationRequestMode_Internal);
    VEZUD_BIND_INTERNAL_CALL(Application, ReplyToUserAuthorizationRequest);
    VEZUD_BIND_INTERNAL_CALL(Application, CommitSuicide);
}
