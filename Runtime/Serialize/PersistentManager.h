#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PersistentLoaderHooks.h"
#include "Runtime/Serialize/LoadedObjectQueue.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/Types.h"

class Object;
class AwakeBuckets;

// Progress of a threaded load: done counts up to total; the output receives scale x done / total.
struct LoadProgress
{
    float* output = nullptr;
    float scale = 1.0f;
    float total = 0.0f;
    float done = 0.0f;

    void Advance(float count);
};

// Owns every open serialized file (a "stream") and the correspondence between objects in files and
// objects in memory: file objects get positive even instance IDs on first mention, load on demand and
// convert their references between (file ID, path ID) and instance IDs while they are read. Objects read
// on the loading thread wait in a list until the main thread integrates them.
//
// The base class names no files; PathNamePersistentManager names them by path.
class PersistentManager
{
public:
    explicit PersistentManager(int maxCacheBlocks = SerializedFile::kFileCacheBlockCount);
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // ---- file naming ----
    // The file index of an external reference's file; -1 for a name that may not leave the data folder.
    virtual SInt32 FileIndexForReference(const ExternalFileRef& reference, bool create);
    virtual SInt32 FileIndexForPath(const std::string& path, bool create);
    virtual std::string PathForFileIndex(SInt32 fileIndex);
    virtual ExternalFileRef ReferenceForFileIndex(SInt32 fileIndex);

    // ---- streams ----
    void SetPathRemap(const std::string& name, const std::string& realPath);
    std::string ResolvePathRemap(const std::string& path);
    SerializedFile* OpenStreamOnDemand(SInt32 fileIndex);
    SerializedFile* FileForIndex(SInt32 fileIndex);
    SerializedFile* FileForPath(const std::string& path);
    // blocks: caller-owned blocks of SerializedFile::kMemoryBlockSize bytes, kept alive while the stream is open.
    bool OpenStreamFromMemory(const std::string& path, UInt8** blocks, size_t baseOffset, size_t size);
    bool IsStreamLoaded(const std::string& path);
    bool IsMemoryStreamName(const std::string& path);
    void CloseStream(const std::string& path);
    void CloseUnusedStreams();
    size_t GetOpenStreamCount();

    // Main mutex, for callers that perform several steps at once.
    void Lock() { m_Mutex.Lock(); }
    void Unlock() { m_Mutex.Unlock(); }

    // ---- instance IDs and references ----
    SInt32 InstanceIDForPathAndPathID(const std::string& path, SInt32 pathID);
    SInt32 ReferenceToInstanceID(SInt32 fileID, SInt32 pathID);
    LocalSerializedObjectIdentifier InstanceIDToReference(SInt32 instanceID);
    virtual void InstanceIDToLocalFileReference(SInt32 instanceID, LocalSerializedObjectIdentifier& identifier);
    virtual SInt32 LocalFileReferenceToInstanceID(const LocalSerializedObjectIdentifier& identifier);
    // The (file index, path ID) of an instance ID; false when no file knows it.
    bool InstanceIDToFileIndexAndPathID(SInt32 instanceID, SInt32* fileIndex, SInt32* pathID);
    void RaiseInstanceIDFloor();
    bool ForgetFileMappings(const std::string& path);
    void CollectLoadedInstanceIDsOfFile(const std::string& path, std::set<SInt32>& out);
    // Modes 1 and 2 also mark the object destroyed in its file.
    virtual void DetachObject(SInt32 instanceID, int mode);
    bool IsAvailableInFile(SInt32 instanceID);
    virtual bool IsObjectAvailable(SInt32 instanceID) { return IsAvailableInFile(instanceID); }
    int ClassIDInFile(const std::string& path, SInt32 pathID);

    // The files being read now, innermost last; references read now resolve against the last one.
    void PushActiveFile(SInt32 fileIndex);
    void PopActiveFile();

    // ---- loading on the main thread ----
    virtual Object* LoadObject(SInt32 instanceID);
    bool ReloadFromDisk(Object* object);

    // ---- threaded loading ----
    // Loading thread: reads the object without entering it in the instance-ID map.
    virtual Object* LoadObjectThreaded(SInt32 instanceID);
    // count -1 loads every loadable object and fills pathIDs; instanceIDs receives the IDs used.
    // 1 when the file does not open, else 0.
    int LoadWholeFileThreaded(const std::string& path, std::vector<SInt32>& pathIDs, std::vector<SInt32>& instanceIDs,
                              int count, bool preallocate, LoadProgress* progress);
    void LoadObjectListThreaded(const SInt32* instanceIDs, int count, LoadProgress* progress);
    bool HasLoadedObjectsWaiting();
    // Loading thread: returns once the main thread has integrated every waiting object.
    void WaitUntilIntegrated();
    // Main thread: integrates waiting objects for about the budget (seconds), never blocking on the list.
    void IntegrateLoadedObjects(double budgetSeconds);
    Object* TakeLoadedObject(SInt32 instanceID);
    // Returns with the list mutex still locked; AwakeTakenObjects releases it.
    void TakeAllLoadedObjects(AwakeBuckets& buckets);
    void AwakeTakenObjects(AwakeBuckets& buckets);
    void IntegrateAllLoadedObjects();
    Object* FindLoadedObject(SInt32 instanceID);
    bool IsBeingLoaded(SInt32 instanceID);
    void ClearLoadedOrPendingIDs(SInt32* instanceIDs, int count);
    bool IsIntegrating() const { return m_Loaded.IsIntegrating(); }

    Remapper& GetRemapper() { return m_Remapper; }

private:
    typedef std::map<SInt32, SInt32, std::less<SInt32>,
                     STLAllocator<std::pair<const SInt32, SInt32>, kMemSerialization>>
        FileIDTable;
    struct StreamSlot
    {
        SerializedFile* stream = nullptr;
        ResourceImage* images[ResourceImage::kResourceImageCount] = {nullptr, nullptr, nullptr};
        FileIDTable globalToLocal;
        FileIDTable localToGlobal;
    };

    StreamSlot* SlotForIndex(SInt32 fileIndex);
    void EnsureSlot(SInt32 fileIndex);
    void CloseSlot(StreamSlot& slot);
    void LinkExternals(SInt32 fileIndex);
    bool MarkDestroyedInFile(SInt32 instanceID);
    // One threaded read of an ID whose file is open, with the file pushed by the caller.
    Object* ReadThreaded(SInt32 instanceID, SInt32 fileIndex, SInt32 pathID, bool persistent);

    // Lock order, everywhere: m_Mutex (main), then the loaded-object queue's mutex, then the object-map lock
    // of the object root (ObjectMapLock). m_NameMutex is taken alone. All are recursive: reading an object
    // follows its references back into the manager, and wrapping or destroying under a lock takes it again.
    Mutex m_Mutex;     // streams, file-ID tables, the remapper, the path remaps and the active-file stack
    Mutex m_NameMutex; // the memory-stream name set

    int m_MaxCacheBlocks;
    std::vector<StreamSlot, STLAllocator<StreamSlot, kMemSerialization>> m_Streams;
    Remapper m_Remapper;
    std::vector<std::pair<std::string, std::string>> m_PathRemaps;
    std::vector<SInt32, STLAllocator<SInt32, kMemSerialization>> m_ActiveFiles;
    std::set<std::string> m_MemoryStreamNames;

    LoadedObjectQueue m_Loaded;
    int m_BulkLoadDepth = 0; // whole-file and list loads running (main mutex)
};

// Names files by path: the lower-cased path is the identity, the path as first given is kept for opening.
class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(int maxCacheBlocks = SerializedFile::kFileCacheBlockCount);

    SInt32 FileIndexForPath(const std::string& path, bool create) override;
    std::string PathForFileIndex(SInt32 fileIndex) override;

private:
    // Guarded by the base's main mutex.
    std::map<std::string, SInt32> m_IndexByLowerPath;
    std::vector<std::string> m_Paths;
};

// The path name of the built-in resources file; it is remapped to the data folder's file.
extern const char* const kBuiltinResourcesPath;
// The built-in resources name may hold a folder; every other external name must be a plain file name.
bool IsAcceptedExternalFileName(const std::string& name);

// The persistent manager of the process, or null before it is created.
PersistentManager* PersistentManagerInstance();
void SetPersistentManagerInstance(PersistentManager* manager);

// Through the persistent manager of the process; null references without one.
