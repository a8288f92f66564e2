// Internal calls of VezudEngine.WWW. The managed object's first field holds its download as the operation a
// coroutine waits on, with one reference from InitWWW until DestroyWWW.

#include <cstring>
#include <string>

#include "Runtime/Graphics/LoadImageIntoTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/ExtractAssetBundle.h"
#include "Runtime/Misc/WWW.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
WWW* DownloadOf(MonoObject* self)
{
    // The pointer lives in the managed object's first field; it is null once DestroyWWW has
    // cleared it.
    return static_cast<WWW*>(GetTrackedReferenceRecord<DelayedOperation>(self));
}

// Every accessor's check: a disposed download raises.
WWW* RequireDownload(MonoObject* self)
{
    WWW* download = DownloadOf(self);
    // A managed NullReferenceException is raised for a disposed download.
    if (download == nullptr)
        RaiseNullReferenceExceptionFormat("WWW class has already been disposed.");
    return download;
}

// The bytes, complete or not, copied under the data lock.
std::string CopyBytes(WWW& download)
{
    // The pointer and size are read and copied under the same lock, so the copy matches the size
    // read with it.
    download.LockPartialData();
    const UInt8* data = download.GetPartialData();
    const UInt64 size = download.GetPartialSize();
    std::string bytes =
        data != nullptr ? std::string(reinterpret_cast<const char*>(data), size_t(size)) : std::string();
    download.UnlockPartialData();
    return bytes;
}

void WWW_InitWWW(MonoObject* self, MonoString* url, MonoArray* postData, MonoArray* headers)
{
    WWW::Headers map;
    if (headers != nullptr)
    {
        const int count = GetScriptingArrayLength(headers);
        // Pairs of name and value; an odd last element is ignored.
        for (int i = 0; i + 1 < count; i += 2)
        {
            MonoString* name = mono_array_get(headers, MonoString*, i);
            MonoString* value = mono_array_get(headers, MonoString*, i + 1);
            // A repeated name keeps the value of its last pair.
            map[ScriptingStringToCpp(name)] = ScriptingStringToCpp(value);
        }
    }
    const UInt8* bytes = nullptr;
    // -1 marks no post data at all, distinct from an empty array's 0; both pass null bytes.
    int length = -1;
    if (postData != nullptr)
    {
        length = GetScriptingArrayLength(postData);
        bytes = length > 0 ? mono_array_addr(postData, UInt8, 0) : nullptr;
    }
    WWW* download = WWW::Create(ScriptingStringToCpp(url), bytes, length, map, false, 0);
    // The creator's reference is the managed object's.
    SetFirstFieldPointer(self, static_cast<DelayedOperation*>(download));
}

// Also on the collector's finalizer thread; the reference count has its own lock.
void WWW_DestroyWWW(MonoObject* self, MonoBoolean cancel)
{
    WWW* download = DownloadOf(self);
    if (download == nullptr)
        return;
    // Cancelling happens while the reference is still held, before the release.
    if (ScriptingBoolToBool(cancel))
        download->Cancel();
    // The field is cleared before the release, so later accessors find null instead of a freed
    // download, and a second DestroyWWW returns at the null check.
    SetFirstFieldPointer(self, nullptr);
    download->Release();
}

MonoBoolean WWW_get_isDone(MonoObject* self)
{
    WWW* download = RequireDownload(self);
    return download != nullptr && download->IsDone() ? 1 : 0;
}

MonoString* WWW_get_error(MonoObject* self)
{
    WWW* download = RequireDownload(self);
    if (download == nullptr)
        return nullptr;
    const std::string error = download->GetError();
    // An empty error reaches the script as null.
    return error.empty() ? nullptr : CreateScriptingStringFromStdString(error);
}

MonoString* WWW_get_responseHeadersString(MonoObject* self)
{
    WWW* download = RequireDownload(self);
    return download != nullptr ? CreateScriptingStringFromStdString(download->GetResponseHeaders()) : nullptr;
}

void WWW_set_threadPriority(MonoObject* self, int priority)
{
    if (WWW* download = RequireDownload(self))
        download->SetThreadPriority(priority);
}

MonoArray* WWW_get_bytes(MonoObject* self)
{
    WWW* download = RequireDownload(self);
    if (download == nullptr)
        return nullptr;
    const std::string bytes = CopyBytes(*download);
    // The array is sized to the copy; an empty download gives an empty array and skips the copy.
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), uintptr_t(bytes.size()));
    if (array != nullptr && !bytes.empty())
        std::memcpy(mono_array_addr(array, UInt8, 0), bytes.data(), bytes.size());
    return array;
}

MonoObject* WWW_GetTexture(MonoObject* self, MonoBoolean markNonReadable)
{
    WWW* download = RequireDownload(self);
    if (download == nullptr)
        return nullptr;
    // A new texture for each call; it is returned through its wrapper even when the bytes do not
    // decode.
    Texture2D* texture = ProduceObject<Texture2D>();
    if (texture == nullptr)
        return nullptr;
    texture->ResetToDefaults();
    texture->OnAfterLoad(0);
    // No data yet gives the error image.
    const std::string bytes = CopyBytes(*download);
    LoadImageIntoTexture(*texture, reinterpret_cast<const UInt8*>(bytes.data()), bytes.size(), 0,
                         ScriptingBoolToBool(markNonReadable));
    return GetOrCreateScriptingWrapper(texture);
}

void WWW_LoadImageIntoTexture(MonoObject* self, MonoObject* textureObject)
{
    WWW* download = RequireDownload(self);
    if (download == nullptr)
        return;
    const std::string bytes = CopyBytes(*download);
    // With nothing downloaded yet the caller's texture is left as it was.
    if (bytes.empty())
        return;
    Texture2D* texture = RequireNativeObject<Texture2D>(textureObject);
    if (texture == nullptr)
        return;
    const int format = texture->GetTextureFormat();
    const int compression = format == 10 || format == 11 || format == 12 ? 2 : 0;
    LoadImageIntoTexture(*texture, reinterpret_cast<const UInt8*>(bytes.data()), bytes.size(), compression, false);
}

MonoObject* WWW_get_assetBundle(MonoObject* self)
{
    WWW* download = RequireDownload(self);
    // The asset bundle extracted from the download is handed back through its wrapper.
    return download != nullptr ? GetOrCreateScriptingWrapper(ExtractAssetBundleFromWWW(*download)) : nullptr;
}
} // namespace

void RegisterWWWBindings()
{
    // Each registered name pairs a managed WWW member with the function above of the same name.
    VEZUD_BIND_INTERNAL_CALL(WWW, InitWWW);
    VEZUD_BIND_INTERNAL_CALL(WWW, DestroyWWW);
    VEZUD_BIND_INTERNAL_CALL(WWW, get_isDone);
    VEZUD_BIND_INTERNAL_CALL(WWW, get_error);
    VEZUD_BIND_INTERNAL_CALL(WWW, get_responseHeadersString);
    VEZUD_BIND_INTERNAL_CALL(WWW, set_threadPriority);
    VEZUD_BIND_INTERNAL_CALL(WWW, get_bytes);
    VEZUD_BIND_INTERNAL_CALL(WWW, GetTexture);
    VEZUD_BIND_INTERNAL_CALL(WWW, LoadImageIntoTexture);
    VEZUD_BIND_INTERNAL_CALL(WWW, get_assetBundle);
}
