// Internal calls of VezudEngine.PlayerPrefs.

#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
// The bool result of each PlayerPrefs setter becomes the managed 1 or 0.
MonoBoolean PlayerPrefs_TrySetInt(MonoString* key, int value)
{
    return PlayerPrefs::SetInt(ScriptingStringToCpp(key), value) ? 1 : 0;
}

MonoBoolean PlayerPrefs_TrySetFloat(MonoString* key, float value)
{
    return PlayerPrefs::SetFloat(ScriptingStringToCpp(key), value) ? 1 : 0;
}

MonoBoolean PlayerPrefs_TrySetSetString(MonoString* key, MonoString* value)
{
    // Key and value are both converted to std::string before storing.
    return PlayerPrefs::SetString(ScriptingStringToCpp(key), ScriptingStringToCpp(value)) ? 1 : 0;
}

int PlayerPrefs_GetInt(MonoString* key, int defaultValue)
{
    // defaultValue is handed on to PlayerPrefs together with the key.
    return PlayerPrefs::GetInt(ScriptingStringToCpp(key), defaultValue);
}

float PlayerPrefs_GetFloat(MonoString* key, float defaultValue)
{
    return PlayerPrefs::GetFloat(ScriptingStringToCpp(key), defaultValue);
}

MonoString* PlayerPrefs_GetString(MonoString* key, MonoString* defaultValue)
{
    // The stored or default string comes back as a new managed string.
    return CreateScriptingStringFromStdString(
        PlayerPrefs::GetString(ScriptingStringToCpp(key), ScriptingStringToCpp(defaultValue)));
}

MonoBoolean PlayerPrefs_HasKey(MonoString* key)
{
    return PlayerPrefs::HasKey(ScriptingStringToCpp(key)) ? 1 : 0;
}

void PlayerPrefs_DeleteKey(MonoString* key)
{
    // Nothing reports whether the key existed.
    PlayerPrefs::DeleteKey(ScriptingStringToCpp(key));
}
} // namespace

void RegisterPlayerPrefsBindings()
{
    VEZUD_BIND_INTERNAL_CALL(PlayerPrefs, TrySetInt);
    VEZUD_BIND_INTERNAL_CALL(PlayerPrefs, TrySetFloat);
    VEZUD_BIND_INTERNAL_CALL(PlayerPrefs, TrySetSetString);
    VEZUD_BIND_INTERNAL_CALL(PlayerPrefs, GetInt);
    VEZUD_BIND_INTERNAL_CALL(PlayerPrefs, GetFloat);
    VEZUD_BIND_INTERNAL_CALL(PlayerPrefs, GetString);
    VEZUD_BIND_INTERNAL_CALL(PlayerPrefs, HasKey);
    VEZUD_BIND_INTERNAL_CALL(PlayerPrefs, DeleteKey);
}
