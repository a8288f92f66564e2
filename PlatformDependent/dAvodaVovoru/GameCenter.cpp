/*
 * Connects a GameService to the scripting class GameCenterPlatform. The first entry point builds a
 * State holding the service, a support flag, the user's image and an achievement cache.
 * LiveService hands out the service, or null once Shutdown has cleared it. Requests go to the
 * service with callbacks that may run on the service's thread; those write results into scripts
 * inside a ScriptingThreadScope and report completion by queuing a method name and an int.
 * ProcessGameCenterCallbacks later calls these on the main thread, one entry at a time.
 * Leaderboard loads made for a managed owner are tracked by LeaderboardRequest records that the
 * registry and the pending callback share.
 */
#include "PlatformDependent/dAvodaVovoru/GameCenter.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "Platform/Services/DeviceServiceSettings.h"
#include "Platform/Services/GameService.h"
#include "PlatformDependent/dAvodaVovoru/DeviceNotifications.h"
#include "Runtime/Graphics/LoadImageIntoTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingThreadAttach.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

struct GameCenter::LeaderboardRequest
{
    // A weak GC handle, so the request does not keep its managed owner alive. Its target reads
    // null once the owner is collected, and DisposeLeaderboard or Shutdown frees it.
    uint32_t ownerHandle = 0; // weak: the managed GcLeaderboard
    // Atomic because the load's callback writes loading and reads disposed, while the main thread
    // reads loading and sets disposed.
    std::atomic<bool> loading{false};
    std::atomic<bool> disposed{false};
};

namespace
{
// ---- the results queue ----

struct QueuedResult
{
    // Only the pointer is stored, so the name must outlive the entry; every call in this file
    // passes a string literal.
    const char* methodName;
    int value;
};

std::recursive_mutex& QueueMutex()
{
    // Guards Queue; every access to the deque in this file takes it.
    static std::recursive_mutex mutex;
    return mutex;
}

std::deque<QueuedResult>& Queue()
{
    // Results in arrival order; ProcessGameCenterCallbacks takes them from the front.
    static std::deque<QueuedResult> queue;
    return queue;
}

// ---- the state ----

struct State
{
    // Set from the settings and the version at creation, and cleared by Shutdown. Only
    // Authenticate and IsAuthenticated read it directly; other entry points use the service
    // whatever its value.
    bool supported = false;
    uint32_t userImageHandle = 0; // strong handle of the managed texture, 0 when none
    std::unique_ptr<GameService> ownedService;
    // The service every entry point reaches through LiveService(): cleared at shut-down before the service is
    // destroyed, while the service's thread may still be delivering a last answer into scripts.
    std::atomic<GameService*> service{nullptr};
    bool showCompletionBanner = false;
    // 0 when no standard screen is shown, 1 for the leaderboards and 2 for the achievements, as
    // set by the Show functions.
    int shownScreen = 0;
    // Touched from the service's thread and the main thread.
    std::mutex mutex;
    // Separates "never loaded" from "loaded and empty". Once set, ReportProgress skips loading the
    // achievements even if the cache has since been cleared.
    bool hasAchievementCache = false;
    std::map<std::string, double> achievementCache;
    // Count of per-item answers already in for the current batch of description images or player
    // photos; the answer that reaches the batch size resets it to 0.
    int descriptionImagesDone = 0;
    int userPhotosDone = 0;
};

std::unique_ptr<State>& StatePointer()
{
    // Null until GetState first runs, and again after Shutdown; functions that must not recreate
    // the state read this pointer directly.
    static std::unique_ptr<State> state;
    return state;
}

std::string DeviceSystemVersion()
{
    // A version set in the service settings overrides the device's own; an empty one falls back to
    // GetSystemVersion.
    const std::string& set = GetDeviceServiceSettings().gameService.systemVersion;
    return set.empty() ? GetSystemVersion() : set;
}

bool SystemVersionAtLeast(const char* version)
{
    // For example, with a device version of "4.3", "4.1" is met and "5.0" is not.
    return CompareSystemVersions(DeviceSystemVersion(), version) >= 0;
}

// The state, made by the first call of any kind on the main thread.
State& GetState()
{
    std::unique_ptr<State>& state = StatePointer();
    // Constructed once here; Shutdown resets the pointer, so a later entry point builds a fresh
    // state and service.
    if (state == nullptr)
    {
        state.reset(new State);
        const GameServiceSettings& settings = GetDeviceServiceSettings().gameService;
        state->supported = settings.available && SystemVersionAtLeast("4.1");
        if (!state->supported)
            ConsolePrintf("Warning, GameCenter is not supported on this device\n");
        GameServiceDefinitions definitions;
        std::string error;
        const std::string& definitionsPath = settings.definitionsPath;
        // A definitions file that fails to load is logged and the service starts with empty
        // definitions; an empty path means no file is read.
        if (!definitionsPath.empty() && !LoadGameServiceDefinitionsFile(definitionsPath, definitions, error))
            ErrorString("Game service: " + error);
        const std::string store =
            settings.storePath.empty() ? GetPersistentDataPath() + "/GameService.sqlite" : settings.storePath;
        // The service is created even when unsupported, so calls other than Authenticate and
        // IsAuthenticated still reach it.
        state->ownedService.reset(new GameService(settings, store, definitions));
        // Published only after ownedService holds the object; LiveService reads this atomic, not
        // ownedService.
        state->service = state->ownedService.get();
    }
    return *state;
}

// The service, or null once shut down (its thread may still be delivering a last answer into scripts then).
GameService* LiveService()
{
    // Reads without creating, so a late callback after Shutdown gets null instead of building a
    // new state.
    State* state = StatePointer().get();
    return state != nullptr ? state->service.load() : nullptr;
}

MonoClass* PlatformClass()
{
    ScriptingManager* manager = GetScriptingManager();
    // Null without a scripting manager; CallPlatform then logs and skips the call.
    return manager != nullptr ? manager->GetCommonClasses().gameCenterPlatform : nullptr;
}

const CommonScriptingClasses* Classes()
{
    ScriptingManager* manager = GetScriptingManager();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

void CallPlatform(const char* methodName, void** arguments)
{
    MonoClass* klass = PlatformClass();
    if (klass == nullptr)
    {
        ErrorString(Format("Couldn't call method %s in class GameCenterPlatform because it wasn't found.", methodName));
        return;
    }
    // The argument array must match the managed method's parameters in count and type; nullptr is
    // passed for methods that take none.
    CallStaticMethodOfClass(klass, methodName, arguments);
}

void CallPlatformWithInt(const char* methodName, int value)
{
    // The int is passed by address, which stays valid only for the length of the call.
    void* arguments[1] = {&value};
    CallPlatform(methodName, arguments);
}

// Writes the fields of a managed value-type record by name, at the offsets the runtime gives.
class RecordWriter
{
public:
    // data points at a value's fields with no object header, as returned by mono_object_unbox or
    // given by an array element; Address corrects the offsets for that.
    RecordWriter(MonoClass* klass, char* data)
        : m_Class(klass)
        , m_Data(data)
    {
    }
    void Text(const char* field, const std::string* text)
    {
        // Goes through the GC write barrier because the field holds a reference; a null text
        // stores null.
        if (char* at = Address(field))
            mono_gc_wbarrier_generic_store(
                at,
                text != nullptr ? reinterpret_cast<MonoObject*>(CreateScriptingStringFromStdString(*text)) : nullptr);
    }
    void Object(const char* field, MonoObject* object)
    {
        if (char* at = Address(field))
            mono_gc_wbarrier_generic_store(at, object);
    }
    template <class T> void Value(const char* field, T value)
    {
        // Raw copy for plain value fields; T must match the managed field's size, as int32_t does
        // for the int fields written here.
        if (char* at = Address(field))
            std::memcpy(at, &value, sizeof(T));
    }

private:
    char* Address(const char* name)
    {
        // A missing class, an unknown field name or null data yields null, and the write is
        // skipped without a message.
        MonoClassField* field = m_Class != nullptr ? mono_class_get_field_from_name(m_Class, name) : nullptr;
        if (field == nullptr || m_Data == nullptr)
            return nullptr;
        // Field offsets count from the start of a boxed object, header included; the header size
        // is subtracted because data starts past it.
        return m_Data + int(mono_field_get_offset(field)) - int(sizeof(MonoObject));
    }
    MonoClass* m_Class;
    char* m_Data;
};

MonoArray* NewRecordArray(MonoClass* klass, size_t count)
{
    return klass != nullptr ? mono_array_new(mono_domain_get(), klass, uintptr_t(count)) : nullptr;
}

char* RecordElement(MonoArray* array, MonoClass* klass, size_t index)
{
    // Elements sit at index times the class's element size, so this is the start of element index.
    return mono_array_addr_with_size(array, mono_class_array_element_size(klass), uintptr_t(index));
}

void FillScore(RecordWriter& record, const GameServiceStore::Score& score)
{
    // Plain decimal text, so 1234 becomes "1234".
    const std::string formatted = std::to_string(score.value);
    record.Text("m_Category", &score.category);
    // The 64-bit value goes out as two 32-bit halves: 5000000000 becomes high 1 and low 705032704.
    record.Value<int32_t>("m_ValueLow", int32_t(uint32_t(uint64_t(score.value) & 0xffffffffu)));
    record.Value<int32_t>("m_ValueHigh", int32_t(uint32_t(uint64_t(score.value) >> 32)));
    record.Value<int32_t>("m_Date", int32_t(score.date));
    record.Text("m_FormattedValue", &formatted);
    record.Text("m_PlayerID", &score.playerID);
    record.Value<int32_t>("m_Rank", score.rank);
}

MonoArray* ScoreArray(const std::vector<GameServiceStore::Score>& scores)
{
    const CommonScriptingClasses* classes = Classes();
    MonoClass* klass = classes != nullptr ? classes->gcScoreData : nullptr;
    // With no class the array is null, the loop does not run, and callers pass the null on.
    MonoArray* array = NewRecordArray(klass, scores.size());
    for (size_t i = 0; array != nullptr && i < scores.size(); ++i)
    {
        RecordWriter record(klass, RecordElement(array, klass, i));
        FillScore(record, scores[i]);
    }
    return array;
}

// ---- textures ----

// A new texture made from code; on another thread than the main one its upload waits for the frame's end.
Texture2D* NewTexture2DObject(int mode)
{
    Texture2D* texture = ProduceObject<Texture2D>(0, kMemTexture);
    if (texture == nullptr)
        return nullptr;
    texture->ResetToDefaults();
    // OnAfterLoad runs only on the main thread; for images decoded elsewhere, TextureFromPNG
    // finishes with OnAfterLoadThreaded instead.
    if (Thread::CurrentThreadIsMainThread())
        texture->OnAfterLoad(mode);
    return texture;
}

MonoObject* BlankImage()
{
    Texture2D* texture = NewTexture2DObject(4);
    if (texture == nullptr)
        return nullptr;
    // A 76 by 76 ARGB32 placeholder, used when there is no image to show.
    texture->InitTexture(76, 76, kTexFormatARGB32, 0, 1);
    return GetOrCreateScriptingWrapper(texture);
}

MonoObject* TextureFromPNG(const std::string& png)
{
    Texture2D* texture = NewTexture2DObject(4);
    if (texture == nullptr)
        return nullptr;
    std::string error;
    // A PNG that fails to decode is logged and replaced by the 76 by 76 placeholder, so a texture
    // is still returned.
    if (!LoadPNGIntoTexture(*texture, reinterpret_cast<const UInt8*>(png.data()), png.size(), error))
    {
        ErrorString("Game service image: " + error);
        texture->InitTexture(76, 76, kTexFormatARGB32, 0, 1);
    }
    // On the main thread the texture is uploaded at once; elsewhere it takes the threaded path,
    // and ProcessGameCenterCallbacks begins with Texture2D::UploadQueuedTextures.
    if (Thread::CurrentThreadIsMainThread())
        texture->UploadToGfxDevice(false);
    else
        texture->OnAfterLoadThreaded();
    return GetOrCreateScriptingWrapper(texture);
}

MonoObject* TextureFromPlayerPhoto(const std::string& photo, const GameServiceError* error)
{
    // With an error, any photo bytes still given are used as a cached image; an error with none
    // gives the placeholder.
    if (error != nullptr)
    {
        ConsolePrintf("Failed to download image: %s\n", error->description.c_str());
        if (error->domain == "GKErrorDomain" && error->code == 3)
            ConsolePrintf("The user probably does not have a profile photo set up\n");
        if (photo.empty())
            return BlankImage();
        ConsolePrintf("Using cached image\n");
    }
    return TextureFromPNG(photo);
}

void SetUserImage(State& state, MonoObject* image)
{
    // The previous strong handle is released before a new one is taken, so the texture it held can
    // be collected; a null image leaves the handle at 0.
    if (state.userImageHandle != 0)
        mono_gchandle_free(state.userImageHandle);
    state.userImageHandle = image != nullptr ? mono_gchandle_new(image, false) : 0;
}

// ---- users ----

void TriggerUsersCallback(bool friends)
{
    // The friends callback is queued with the value 1, the users callback with only its name.
    if (friends)
        QueueGameCenterCallback("TriggerFriendsCallbackWrapper", 1);
    else
        QueueGameCenterCallback("TriggerUsersCallbackWrapper");
}

void ProcessUsers(const std::vector<GameService::Player>& players, bool friends)
{
    // Fills the managed list in two steps: the clear call sizes it to count, then each player is
    // set by index with name, ID and friend flag. From version 5.0, photos load afterwards with
    // one request per player, and the callback is triggered once the last one answers.
    const int count = int(players.size());
    {
        ScriptingThreadScope scope("GameCenter");
        // If the thread cannot attach, nothing is written to scripts, but the photo loads and the
        // completion callback still go ahead.
        if (scope.IsAttached())
        {
            CallPlatformWithInt(friends ? "ClearFriends" : "ClearUsers", count);
            const CommonScriptingClasses* classes = Classes();
            MonoClass* klass = classes != nullptr ? classes->gcUserProfileData : nullptr;
            const bool photos = SystemVersionAtLeast("5.0");
            for (int i = 0; i < count && klass != nullptr; ++i)
            {
                MonoObject* boxed = mono_object_new(mono_domain_get(), klass);
                RecordWriter record(klass, static_cast<char*>(mono_object_unbox(boxed)));
                record.Text("userName", &players[i].alias);
                record.Text("userID", &players[i].identifier);
                record.Value<int32_t>("isFriend", players[i].isFriend ? 1 : 0);
                // Before 5.0 each entry gets its placeholder now, as no photo is loaded later;
                // from 5.0 the image stays null until its photo arrives.
                record.Object("image", photos ? nullptr : BlankImage());
                int index = i;
                void* arguments[2] = {mono_object_unbox(boxed), &index};
                CallPlatform(friends ? "SetFriends" : "SetUser", arguments);
            }
        }
    }
    // No players or an older version means nothing is left to wait for, so the callback goes out
    // now.
    if (count == 0 || !SystemVersionAtLeast("5.0"))
    {
        TriggerUsersCallback(friends);
        return;
    }
    GameService* service = LiveService();
    if (service == nullptr)
        return;
    // i and count are copied into each callback, so every answer knows its slot and the size of
    // its batch.
    for (int i = 0; i < count; ++i)
        service->LoadPhoto(players[i].identifier,
                           [count, i, friends](const std::string& photo, const GameServiceError* error)
                           {
                               State& state = *StatePointer();
                               {
                                   ScriptingThreadScope scope("GameCenter");
                                   if (scope.IsAttached())
                                   {
                                       int index = i;
                                       void* arguments[2] = {TextureFromPlayerPhoto(photo, error), &index};
                                       CallPlatform(friends ? "SetFriendImage" : "SetUserImage", arguments);
                                   }
                               }
                               bool done;
                               {
                                   std::lock_guard<std::mutex> lock(state.mutex);
                                   // With count 3, the third answer to arrive, in whatever order,
                                   // sees 3, resets the counter and triggers the callback.
                                   done = ++state.userPhotosDone == count;
                                   if (done)
                                       state.userPhotosDone = 0;
                               }
                               if (done)
                                   TriggerUsersCallback(friends);
                           });
}

void LoadUsersOf(const std::vector<std::string>* playerIDs, bool friends)
{
    GameService* service = LiveService();
    // A null list stands for a failed friends load; like a missing service, it triggers the
    // callback with no users set.
    if (playerIDs == nullptr || service == nullptr)
    {
        TriggerUsersCallback(friends);
        return;
    }
    service->LoadPlayers(*playerIDs,
                         [friends](const std::vector<GameService::Player>& players, const GameServiceError* error)
                         {
                             // A failed player load triggers the callback without touching the
                             // managed list.
                             if (error != nullptr)
                             {
                                 ConsolePrintf("Error while loading user list\n");
                                 TriggerUsersCallback(friends);
                                 return;
                             }
                             ProcessUsers(players, friends);
                         });
}

// ---- achievements ----

MonoArray* AchievementArray(const std::vector<GameServiceStore::Achievement>& achievements)
{
    const CommonScriptingClasses* classes = Classes();
    MonoClass* klass = classes != nullptr ? classes->gcAchievementData : nullptr;
    MonoArray* array = NewRecordArray(klass, achievements.size());
    GameService* service = LiveService();
    for (size_t i = 0; array != nullptr && i < achievements.size(); ++i)
    {
        const GameServiceStore::Achievement& achievement = achievements[i];
        // The hidden flag comes from the loaded definitions, not from the stored achievement;
        // without a service or a definition it is 0.
        const GameServiceDefinitions::Achievement* defined =
            service != nullptr ? service->GetDefinitions().FindAchievement(achievement.identifier) : nullptr;
        RecordWriter record(klass, RecordElement(array, klass, i));
        record.Text("m_Identifier", &achievement.identifier);
        record.Value<double>("m_PercentCompleted", achievement.percentComplete);
        // Completed means 100 percent or more, so 99.5 gives 0.
        record.Value<int32_t>("m_Completed", achievement.percentComplete >= 100.0 ? 1 : 0);
        record.Value<int32_t>("m_Hidden", defined != nullptr && defined->hidden ? 1 : 0);
        record.Value<int32_t>("m_LastReportedDate", int32_t(achievement.lastReportedDate));
    }
    return array;
}

void ReplaceAchievementCache(const std::vector<GameServiceStore::Achievement>& achievements, bool verbose)
{
    State& state = *StatePointer();
    // The cache is replaced whole under the lock, and hasAchievementCache is set even for an empty
    // list.
    std::lock_guard<std::mutex> lock(state.mutex);
    state.achievementCache.clear();
    state.hasAchievementCache = true;
    for (const GameServiceStore::Achievement& achievement : achievements)
    {
        if (verbose)
            ConsolePrintf("Adding to cache %s - %f\n", achievement.identifier.c_str(), achievement.percentComplete);
        state.achievementCache[achievement.identifier] = achievement.percentComplete;
    }
}

void SendProgress(const std::string& identifier, double progress)
{
    State& state = *StatePointer();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        ConsolePrintf("Looking for %s, cache count is %d\n", identifier.c_str(), int(state.achievementCache.size()));
        auto found = state.achievementCache.find(identifier);
        // A report is skipped, with 0 queued, when the cached value is already complete or not
        // below the new progress: cached 50 skips 50 and 40 but passes 60.
        if (found != state.achievementCache.end() && (found->second >= 100.0 || progress <= found->second))
        {
            ConsolePrintf("Already reported %s\n", identifier.c_str());
            QueueGameCenterCallback("ProgressCallbackWrapper", 0);
            return;
        }
        // The cache takes the new value before the service answers, so a repeat of the same
        // progress while the report runs is skipped too.
        state.achievementCache[identifier] = progress;
    }
    GameService* service = LiveService();
    if (service == nullptr)
    {
        QueueGameCenterCallback("ProgressCallbackWrapper", 0);
        return;
    }
    ConsolePrintf("Reporting achievement %s, with %f\n", identifier.c_str(), progress);
    service->ReportAchievement(identifier, progress,
                               [](const GameServiceError* error)
                               { QueueGameCenterCallback("ProgressCallbackWrapper", error == nullptr ? 1 : 0); });
}

// ---- scores ----

void LeaderboardData(MonoObject* owner, const GameService::LeaderboardAnswer& answer)
{
    const CommonScriptingClasses* classes = Classes();
    // The local player's score is written only when the answer has one and the score class is
    // known.
    if (answer.hasLocalPlayerScore && classes != nullptr && classes->gcScoreData != nullptr)
    {
        MonoObject* boxed = mono_object_new(mono_domain_get(), classes->gcScoreData);
        RecordWriter record(classes->gcScoreData, static_cast<char*>(mono_object_unbox(boxed)));
        FillScore(record, answer.localPlayerScore);
        CallScriptMethodByName(owner, "SetLocalScore", boxed, nullptr);
    }
    else if (!answer.hasLocalPlayerScore)
        ConsolePrintf("No local player score found\n");
    // Copied into a local so that its address can be boxed as an unsigned 32-bit value.
    uint32_t maxRange = answer.maxRange;
    CallScriptMethodByName(owner, "SetMaxRange", mono_value_box(mono_domain_get(), mono_get_uint32_class(), &maxRange),
                           nullptr);
    CallScriptMethodByName(owner, "SetTitle",
                           reinterpret_cast<MonoObject*>(CreateScriptingStringFromStdString(answer.title)), nullptr);
}

void LogScores(const std::vector<GameServiceStore::Score>& scores)
{
    for (size_t i = 0; i < scores.size(); ++i)
        ConsolePrintf("Nr %d: %s - %lld - %lld\n", int(i), scores[i].playerID.c_str(), (long long)scores[i].value,
                      (long long)scores[i].date);
}

// A load with an owner (a GcLeaderboard's request) or the platform's own one.
void LoadScoresOf(const GameService::LeaderboardQuery& query, std::shared_ptr<GameCenter::LeaderboardRequest> request)
{
    // With no service, an owned load reports failure through the queue, while the platform's own
    // load produces no answer at all.
    GameService* service = LiveService();
    if (service == nullptr)
    {
        if (request != nullptr)
            QueueGameCenterCallback("LeaderboardCallbackWrapper", 0);
        return;
    }
    // Set before the request goes out, so IsLoading reads true until the answer arrives.
    if (request != nullptr)
        request->loading = true;
    service->LoadLeaderboard(
        query,
        [request](const GameService::LeaderboardAnswer& answer, const GameServiceError* error)
        {
            {
                ScriptingThreadScope scope("GameCenter");
                if (scope.IsAttached())
                {
                    MonoArray* scores = ScoreArray(answer.scores);
                    if (error != nullptr)
                        ConsolePrintf("Failed to load scores %s\n", error->description.c_str());
                    else
                        LogScores(answer.scores);
                    // The platform's own load gets the array even on error, built from whatever
                    // scores the answer holds; an owned load writes only on success.
                    if (request == nullptr)
                    {
                        void* arguments[1] = {scores};
                        CallPlatform("ScoreLoaderCallbackWrapper", arguments);
                    }
                    else if (error == nullptr)
                    {
                        // A disposed request or a collected owner gives a null owner, and
                        // LeaderboardData is then skipped.
                        MonoObject* owner =
                            request->disposed ? nullptr : mono_gchandle_get_target(request->ownerHandle);
                        CallScriptMethodByName(owner, "SetScores", reinterpret_cast<MonoObject*>(scores), nullptr);
                        if (owner != nullptr)
                            LeaderboardData(owner, answer);
                    }
                }
            }
            // Runs even when the thread could not attach, so loading is cleared and the owner's
            // callback is queued either way.
            if (request != nullptr)
            {
                request->loading = false;
                QueueGameCenterCallback("LeaderboardCallbackWrapper", error == nullptr ? 1 : 0);
            }
        });
}

// Records live while their owners keep them and while their loads run.
std::map<GameCenter::LeaderboardRequest*, std::shared_ptr<GameCenter::LeaderboardRequest>>& Requests()
{
    // Owns each request under its raw pointer, the handle scripts hold. The load's callback keeps
    // a second shared_ptr, so a record disposed during its load lives until that answer.
    static std::map<GameCenter::LeaderboardRequest*, std::shared_ptr<GameCenter::LeaderboardRequest>> requests;
    return requests;
}

GameCenter::LeaderboardRequest* NewRequest(MonoObject* owner)
{
    std::shared_ptr<GameCenter::LeaderboardRequest> request = std::make_shared<GameCenter::LeaderboardRequest>();
    request->ownerHandle = mono_gchandle_new_weakref(owner, false);
    Requests()[request.get()] = request;
    return request.get();
}
} // namespace

void QueueGameCenterCallback(const char* methodName, int value)
{
    // Called from the service's callbacks as well as the main thread; the lock guards the deque
    // against ProcessGameCenterCallbacks and Shutdown.
    std::lock_guard<std::recursive_mutex> lock(QueueMutex());
    Queue().push_back({methodName, value});
}

int GetQueuedGameCenterCallbackCount()
{
    std::lock_guard<std::recursive_mutex> lock(QueueMutex());
    return int(Queue().size());
}

void ProcessGameCenterCallbacks()
{
    // Uploads textures queued by threaded loads first, even when no result is waiting.
    Texture2D::UploadQueuedTextures();
    QueuedResult result{nullptr, 0};
    {
        std::lock_guard<std::recursive_mutex> lock(QueueMutex());
        if (Queue().empty())
            return;
        // Takes a single entry per call; any others wait for later calls.
        result = Queue().front();
        Queue().pop_front();
    }
    // Called unlocked: the scripts may queue more or shut the service down.
    if (result.methodName != nullptr)
    {
        // kGameCenterNoArgument marks a method called with no parameters; otherwise the int is its
        // one argument.
        if (result.value == kGameCenterNoArgument)
            CallPlatform(result.methodName, nullptr);
        else
            CallPlatformWithInt(result.methodName, result.value);
    }
}

namespace GameCenter
{
GameService* GetService()
{
    // Creates the state if needed before reading the service.
    GetState();
    return LiveService();
}

void Shutdown()
{
    std::unique_ptr<State>& state = StatePointer();
    if (state != nullptr)
    {
        // Order matters: supported and service are cleared first, and only then is the service
        // destroyed.
        state->supported = false;
        state->service = nullptr;
        state->ownedService.reset();
        // GC handles are freed only while the scripting runtime still runs.
        if (state->userImageHandle != 0 && IsMonoRunning())
            mono_gchandle_free(state->userImageHandle);
        state.reset();
    }
    for (auto& entry : Requests())
        if (IsMonoRunning())
            mono_gchandle_free(entry.second->ownerHandle);
    Requests().clear();
    // The queue is emptied last, dropping results queued while the service was being destroyed.
    std::lock_guard<std::recursive_mutex> lock(QueueMutex());
    Queue().clear();
}

void Authenticate()
{
    // When unsupported or already signed in, the answer is called directly rather than queued;
    // otherwise it comes later through the queue.
    GameService* service = GetState().supported ? LiveService() : nullptr;
    if (service == nullptr)
    {
        CallPlatformWithInt("AuthenticateCallbackWrapper", 0);
        return;
    }
    if (service->IsAuthenticated())
    {
        CallPlatformWithInt("AuthenticateCallbackWrapper", 1);
        return;
    }
    service->Authenticate(
        [](const GameServiceError* error)
        {
            State& state = *StatePointer();
            GameService* service = LiveService();
            if (error != nullptr || service == nullptr)
            {
                ConsolePrintf("Failed to authenticate local user %s\n",
                              error != nullptr ? error->description.c_str() : "(shut down)");
                QueueGameCenterCallback("AuthenticateCallbackWrapper", 0);
                return;
            }
            // From 5.0 the player's photo is loaded before success is queued; a failed photo still
            // reports success, with the cached or placeholder image.
            if (SystemVersionAtLeast("5.0"))
            {
                ConsolePrintf("User authenticated (>iOS5)\n");
                service->LoadPhoto(service->GetSettings().playerID,
                                   [](const std::string& photo, const GameServiceError* photoError)
                                   {
                                       {
                                           ScriptingThreadScope scope("GameCenter");
                                           if (scope.IsAttached())
                                               SetUserImage(*StatePointer(), TextureFromPlayerPhoto(photo, photoError));
                                       }
                                       QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
                                   });
                return;
            }
            ConsolePrintf("User authenticated\n");
            {
                ScriptingThreadScope scope("GameCenter");
                if (scope.IsAttached())
                    SetUserImage(state, BlankImage());
            }
            QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
        });
}

bool IsAuthenticated()
{
    GameService* service = GetState().supported ? LiveService() : nullptr;
    return service != nullptr && service->IsAuthenticated();
}

bool IsUnderage()
{
    GameService* service = LiveService();
    // False unless authenticated.
    return IsAuthenticated() && service != nullptr && service->GetSettings().underage;
}

std::string GetUserName()
{
    // Empty unless authenticated, like GetUserID below.
    GameService* service = IsAuthenticated() ? LiveService() : nullptr;
    return service != nullptr ? service->GetSettings().alias : std::string();
}

std::string GetUserID()
{
    GameService* service = IsAuthenticated() ? LiveService() : nullptr;
    return service != nullptr ? service->GetSettings().playerID : std::string();
}

MonoObject* GetUserImage()
{
    State& state = GetState();
    // A handle whose texture has been collected yields null here.
    MonoObject* image = state.userImageHandle != 0 ? mono_gchandle_get_target(state.userImageHandle) : nullptr;
    // The stored image is returned only while authenticated and still alive; otherwise a new
    // placeholder is made and stored, replacing any earlier image.
    if (IsAuthenticated() && image != nullptr)
        return image;
    image = BlankImage();
    SetUserImage(state, image);
    return image;
}

void LoadFriends()
{
    GameService* service = IsAuthenticated() ? LiveService() : nullptr;
    // Without authentication the failure is called directly. Otherwise friend IDs load first and
    // LoadUsersOf fetches their profiles, and a failed ID load ends the request through
    // TriggerUsersCallback.
    if (service == nullptr)
    {
        ConsolePrintf("Must authenticate first\n");
        CallPlatformWithInt("FriendsCallbackWrapper", 0);
        return;
    }
    service->LoadFriends([](const std::vector<std::string>& friends, const GameServiceError* error)
                         { LoadUsersOf(error != nullptr ? nullptr : &friends, true); });
}

void LoadUsers(const std::vector<std::string>& playerIDs)
{
    GetState();
    LoadUsersOf(&playerIDs, false);
}

void ReportScore(int64_t score, const std::string& category)
{
    GetState();
    // With no service, failure is reported through the queue, as the service's own answer would
    // be.
    GameService* service = LiveService();
    if (service == nullptr)
    {
        QueueGameCenterCallback("ScoreCallbackWrapper", 0);
        return;
    }
    service->ReportScore(category, score,
                         [](const GameServiceError* error)
                         { QueueGameCenterCallback("ScoreCallbackWrapper", error == nullptr ? 1 : 0); });
}

void ReportProgress(const std::string& identifier, double progress)
{
    // The first report without a cache loads the achievements to fill it and then sends; later
    // reports compare against the cache at once.
    State& state = GetState();
    bool cached;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        cached = state.hasAchievementCache;
    }
    if (cached)
    {
        SendProgress(identifier, progress);
        return;
    }
    GameService* service = LiveService();
    if (service == nullptr)
    {
        QueueGameCenterCallback("ProgressCallbackWrapper", 0);
        return;
    }
    service->LoadAchievements(
        [identifier, progress](const std::vector<GameServiceStore::Achievement>& achievements,
                               const GameServiceError* error)
        {
            // A failed load leaves the cache absent, so the next report tries to load again.
            if (error != nullptr)
            {
                ConsolePrintf("Failed to populate achievement cache\n");
                QueueGameCenterCallback("ProgressCallbackWrapper", 0);
                return;
            }
            ReplaceAchievementCache(achievements, true);
            SendProgress(identifier, progress);
        });
}

void LoadScores(const std::string& category)
{
    GetState();
    GameService::LeaderboardQuery query;
    query.category = category;
    // Asks for one score from rank 1, with no owner, so the result goes to
    // ScoreLoaderCallbackWrapper.
    query.from = 1;
    query.count = 1;
    LoadScoresOf(query, nullptr);
}

void LoadAchievements()
{
    GetState();
    GameService* service = LiveService();
    // Without a service, no answer is sent.
    if (service == nullptr)
        return;
    service->LoadAchievements(
        [](const std::vector<GameServiceStore::Achievement>& achievements, const GameServiceError* error)
        {
            ScriptingThreadScope scope("GameCenter");
            if (!scope.IsAttached())
                return;
            // A failed load still answers, with an empty array.
            if (error != nullptr)
            {
                ConsolePrintf("Failed to load achievements %s\n", error->description.c_str());
                void* arguments[1] = {AchievementArray({})};
                CallPlatform("AchievementCallbackWrapper", arguments);
                return;
            }
            ConsolePrintf("Achievements loaded %d\n", int(achievements.size()));
            // A successful load also refreshes the progress cache used by ReportProgress.
            ReplaceAchievementCache(achievements, false);
            for (size_t i = 0; i < achievements.size(); ++i)
                ConsolePrintf("Nr %d: %s - %d - %lld\n", int(i), achievements[i].identifier.c_str(),
                              achievements[i].percentComplete >= 100.0 ? 1 : 0,
                              (long long)achievements[i].lastReportedDate);
            void* arguments[1] = {AchievementArray(achievements)};
            CallPlatform("AchievementCallbackWrapper", arguments);
        });
}

void LoadAchievementDescriptions()
{
    GetState();
    GameService* service = LiveService();
    if (service == nullptr)
        return;
    service->LoadAchievementDescriptions(
        [](const std::vector<GameServiceDefinitions::Achievement>& descriptions, const GameServiceError* error)
        {
            if (error != nullptr)
            {
                ConsolePrintf("Failed to load achievement descriptions %s\n", error->description.c_str());
                // The error path queues both results in order: the clear with 0, then the trigger.
                QueueGameCenterCallback("ClearAchievementDescriptions", 0);
                QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
                return;
            }
            const int count = int(descriptions.size());
            {
                ScriptingThreadScope scope("GameCenter");
                if (!scope.IsAttached())
                    return;
                // The managed list is sized to count first, then each description is set by index
                // with no image.
                CallPlatformWithInt("ClearAchievementDescriptions", count);
                const CommonScriptingClasses* classes = Classes();
                MonoClass* klass = classes != nullptr ? classes->gcAchievementDescriptionData : nullptr;
                for (int i = 0; i < count && klass != nullptr; ++i)
                {
                    const GameServiceDefinitions::Achievement& description = descriptions[i];
                    MonoObject* boxed = mono_object_new(mono_domain_get(), klass);
                    RecordWriter record(klass, static_cast<char*>(mono_object_unbox(boxed)));
                    record.Text("m_Identifier", &description.identifier);
                    record.Text("m_Title", &description.title);
                    record.Object("m_Image", nullptr);
                    record.Text("m_AchievedDescription", &description.achievedDescription);
                    record.Text("m_UnachievedDescription", &description.unachievedDescription);
                    record.Value<int32_t>("m_Hidden", description.hidden ? 1 : 0);
                    record.Value<int32_t>("m_Points", description.points);
                    int index = i;
                    void* arguments[2] = {mono_object_unbox(boxed), &index};
                    CallPlatform("SetAchievementDescription", arguments);
                }
            }
            // There is nothing to fetch images for, so the trigger goes out now.
            if (count == 0)
            {
                ConsolePrintf("Achievement description loading was successful but none were returned\n");
                QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
                return;
            }
            GameService* service = LiveService();
            // One image request per description; each answer sets the image at its own index i.
            for (int i = 0; i < count && service != nullptr; ++i)
                service->LoadAchievementImage(descriptions[i].identifier,
                                              [count, i](const std::string& image, const GameServiceError* imageError)
                                              {
                                                  State& state = *StatePointer();
                                                  bool done;
                                                  {
                                                      std::lock_guard<std::mutex> lock(state.mutex);
                                                      // Counted before the error check, so failed images
                                                      // still bring the batch to completion: with 4
                                                      // descriptions, the fourth answer to arrive triggers
                                                      // the callback.
                                                      done = ++state.descriptionImagesDone == count;
                                                      if (done)
                                                          state.descriptionImagesDone = 0;
                                                  }
                                                  if (imageError != nullptr)
                                                      ConsolePrintf("Failed to load achievement image nr %d\n", i);
                                                  else
                                                  {
                                                      ScriptingThreadScope scope("GameCenter");
                                                      if (scope.IsAttached())
                                                      {
                                                          int index = i;
                                                          void* arguments[2] = {TextureFromPNG(image), &index};
                                                          CallPlatform("SetAchievementDescriptionImage", arguments);
                                                      }
                                                  }
                                                  if (done)
                                                      QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
                                              });
        });
}

void ResetAllAchievements()
{
    GetState();
    GameService* service = LiveService();
    if (service == nullptr)
    {
        QueueGameCenterCallback("TriggerResetAchievementCallback", 0);
        return;
    }
    service->ResetAchievements(
        [](const GameServiceError* error)
        {
            if (error == nullptr)
            {
                State& state = *StatePointer();
                std::lock_guard<std::mutex> lock(state.mutex);
                // The cache is emptied but hasAchievementCache stays set, so later reports compare
                // against an empty cache and go to the service.
                state.achievementCache.clear();
            }
            QueueGameCenterCallback("TriggerResetAchievementCallback", error == nullptr ? 1 : 0);
        });
}

void ShowLeaderboardUI()
{
    // Only records the screen number, for GetShownStandardScreen to read.
    GetState().shownScreen = 1;
    ConsolePrintf("Showing the leaderboards\n");
}

void ShowAchievementsUI()
{
    GetState().shownScreen = 2;
    ConsolePrintf("Showing the achievements\n");
}

int GetShownStandardScreen()
{
    // Reads without creating the state, so it gives 0 before any state exists and after Shutdown.
    return StatePointer() != nullptr ? StatePointer()->shownScreen : 0;
}

void CloseStandardScreen()
{
    if (StatePointer() != nullptr)
        StatePointer()->shownScreen = 0;
}

void SetShowDefaultAchievementBanner(bool show)
{
    GetState().showCompletionBanner = show;
}

LeaderboardRequest* LoadScoresOfLeaderboard(MonoObject* owner, const std::string& category, int from, int count,
                                            int playerScope, int /*timeScope*/)
{
    GetState();
    // The returned pointer is the key scripts pass back to IsLoading and DisposeLeaderboard.
    LeaderboardRequest* request = NewRequest(owner);
    GameService::LeaderboardQuery query;
    query.category = category;
    query.from = from;
    query.count = count;
    // timeScope is ignored; a playerScope of 1 restricts the scores to friends, and any other
    // value does not.
    query.friendsOnly = playerScope == 1;
    // Requests()[request] copies the registry's shared_ptr into the load, giving the callback its
    // own reference.
    LoadScoresOf(query, Requests()[request]);
    return request;
}

LeaderboardRequest* LoadScoresOfLeaderboardWithUsers(MonoObject* owner, const std::string& category, int /*timeScope*/,
                                                     const std::vector<std::string>& playerIDs)
{
    GetState();
    LeaderboardRequest* request = NewRequest(owner);
    GameService::LeaderboardQuery query;
    query.category = category;
    // The range is fixed to the first 10 scores among the given players.
    query.from = 1;
    query.count = 10;
    query.playerIDs = playerIDs;
    LoadScoresOf(query, Requests()[request]);
    return request;
}

bool IsLoading(const LeaderboardRequest* request)
{
    // Only meaningful for a request not yet disposed, as disposal can free the record.
    return request != nullptr && request->loading;
}

void DisposeLeaderboard(LeaderboardRequest* request)
{
    // An unknown or already disposed pointer is ignored.
    auto found = Requests().find(request);
    if (found == Requests().end())
        return;
    // disposed is set before the handle is freed, so a load still running sees it and leaves the
    // owner null.
    found->second->disposed = true;
    mono_gchandle_free(found->second->ownerHandle);
    Requests().erase(found);
}
} // namespace GameCenter
