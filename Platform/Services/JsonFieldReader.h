/*
 * Checks fields of a JSON object one call at a time. Each read returns false on a problem, and
 * only the first message is kept in error, so a caller can chain many reads and report once.
 */
#pragma once

#include <initializer_list>
#include <string>

// Checked reads of JSON settings files: each read either takes a well-typed value or keeps the first error, which
// names the key path ("camera.devices[1].name: must be a text").
template <class Json> struct JsonFieldReader
{
    // Stays empty until the first failure.
    std::string error;

    // Later failures do not overwrite the first message. The result is always false, so callers
    // can write return Fail(...).
    bool Fail(const std::string& path, const std::string& message)
    {
        if (error.empty())
            error = path + ": " + message;
        return false;
    }

    // Rejects a value that is not an object, or one with any key outside the list, stopping at the
    // first unknown key.
    bool OnlyKeys(const Json& object, const std::string& path, std::initializer_list<const char*> keys)
    {
        if (!object.is_object())
            return Fail(path, "must be an object");
        for (auto it = object.begin(); it != object.end(); ++it)
        {
            bool known = false;
            for (const char* key : keys)
                known = known || it.key() == key;
            if (!known)
                return Fail(path, "unknown key \"" + it.key() + "\"");
        }
        return true;
    }

    bool Text(const Json& object, const char* key, const std::string& path, std::string& value, bool required = false)
    {
        // A missing key leaves value unchanged and succeeds, unless it is required. A wrong type
        // is reported at path.key.
        if (!object.contains(key))
            return required ? Fail(path, std::string("needs \"") + key + "\"") : true;
        if (!object[key].is_string())
            return Fail(path + "." + key, "must be a text");
        value = object[key].template get<std::string>();
        return true;
    }

    bool Bool(const Json& object, const char* key, const std::string& path, bool& value)
    {
        // A missing key is optional and leaves value unchanged.
        if (!object.contains(key))
            return true;
        if (!object[key].is_boolean())
            return Fail(path + "." + key, "must be true or false");
        value = object[key].template get<bool>();
        return true;
    }
};
