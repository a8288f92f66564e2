/*
 * Keeps every open serialized file in a slot table indexed by a file index, which a subclass
 * derives from a path, and converts object references between per-file (file ID, path ID) pairs
 * and process-wide instance IDs through the remapper. Streams open lazily in OpenStreamOnDemand,
 * which also attaches any companion resource images and then fills the slot's two file-ID tables,
 * where local ID 0 is the file itself. Every read pushes its file onto m_ActiveFiles first, so
 * references met while producing an object resolve against the innermost file. Threaded loads
 * record their results in the loaded-object queue, which the main thread later takes and awakes.
 * The main mutex guards the slots, tables, remapper, path remaps and active stack, and registering
 * the instance installs the object model's loader hooks.
 */
#include "Runtime/Serialize/PersistentManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferFunctions/TransferUtility.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Compared case-insensitively as a whole name; this one name passes IsAcceptedExternalFileName
// despite holding a folder separator, and streams opened under it carry kFileFlagBuiltinResources.
const char* const kBuiltinResourcesPath = "library/vezud default resources";

namespace
{
// The registered manager; the constructor sets it, and the destructor clears it only while it
// still points at that instance.
PersistentManager* s_PersistentManager = nullptr;

// RaiseInstanceIDFloor lifts the remapper's highest ID to this value when it is lower, e.g. a
// highest ID of 42 becomes 10000 while 12000 stays as it is.
constexpr SInt32 kInstanceIDFloor = 10000;

// Lower-cases byte by byte with ToLower; PathNamePersistentManager uses the result as its
// case-insensitive identity key.
std::string ToLowerCopy(const std::string& text)
{
    std::string lower(text);
    for (char& c : lower)
        c = ToLower(c);
    return lower;
}

bool IsBuiltinResourcesName(const std::string& path)
{
    return StrICmp(path.c_str(), kBuiltinResourcesPath) == 0;
}

// Comparator for std::lower_bound over m_PathRemaps, which stays sorted in this same
// case-insensitive order because SetPathRemap inserts at the lower_bound position.
bool LessIgnoringCase(const std::pair<std::string, std::string>& entry, const std::string& name)
{
    return StrICmp(entry.first.c_str(), name.c_str()) < 0;
}
} // namespace

// The built-in name is checked first so its separator is allowed; otherwise empty, '.', '..' and
// any name holding '/' or '\' are refused, e.g. 'level0' passes while 'sub/level0' and '..' fail.
bool IsAcceptedExternalFileName(const std::string& name)
{
    if (IsBuiltinResourcesName(name))
        return true;
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

void LoadProgress::Advance(float count)
{
    // done is clamped at total, so extra calls keep the ratio at its maximum; with scale 100,
    // total 4 and three Advance(1) calls, the output reads 75.
    done = std::min(done + count, total);
    if (output != nullptr)
        *output = total != 0.0f ? scale * done / total : 1.0f;
}

// ---- construction -------------------------------------------------------------------------------

PersistentManager::PersistentManager(int maxCacheBlocks)
    : m_MaxCacheBlocks(maxCacheBlocks > 0 ? maxCacheBlocks : 1)
{
    // Registering here installs the loader hooks, so the object model routes persistent lookups to
    // this instance from construction on.
    SetPersistentManagerInstance(this);
    ReserveLoadedInstanceIDs();
    RegisterBuiltinTypeRenames();
}

PersistentManager::~PersistentManager()
{
    // Held for the whole teardown so no other thread sees half-closed slots.
    m_Mutex.Lock();
    for (StreamSlot& slot : m_Streams)
        CloseSlot(slot);
    m_Streams.clear();
    // Objects read off the main thread and never integrated belong to no one else.
    m_Loaded.DeleteAll();
    // Skipped when another manager has replaced this one, so its registration and hooks survive.
    if (s_PersistentManager == this)
        SetPersistentManagerInstance(nullptr);
    m_Mutex.Unlock();
}

// ---- file naming (the base names no files) ------------------------------------------------------

SInt32 PersistentManager::FileIndexForReference(const ExternalFileRef& reference, bool create)
{
    // Checked before any lookup, so a name read from a file can never create a file index outside
    // the data folder; a refused name logs an error and returns -1, which LinkExternals skips.
    if (!IsAcceptedExternalFileName(reference.pathName))
    {
        ErrorString(Format("Refusing the external file reference '%s': only plain file names in the data folder "
                           "are allowed.",
                           reference.pathName.c_str()));
        return -1;
    }
    return FileIndexForPath(reference.pathName, create);
}

SInt32 PersistentManager::FileIndexForPath(const std::string&, bool)
{
    // The base maps no path: -1 makes SlotForIndex return null, so nothing opens until a subclass
    // overrides this.
    return -1;
}

std::string PersistentManager::PathForFileIndex(SInt32)
{
    // An empty path is what OpenStreamOnDemand treats as not openable.
    return std::string();
}

// Holds only the path name; InstanceIDToReference appends such references as new externals of the
// file being written.
ExternalFileRef PersistentManager::ReferenceForFileIndex(SInt32 fileIndex)
{
    ExternalFileRef reference;
    reference.pathName = PathForFileIndex(fileIndex);
    return reference;
}

// ---- streams ------------------------------------------------------------------------------------

void PersistentManager::SetPathRemap(const std::string& name, const std::string& realPath)
{
    Mutex::AutoLock lock(m_Mutex);
    // lower_bound lands on the first entry not less than the name, which is the match when one
    // exists and otherwise the sorted insert position.
    auto it = std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), name, LessIgnoringCase);
    bool present = it != m_PathRemaps.end() && StrICmp(it->first.c_str(), name.c_str()) == 0;
    // An empty real path removes the remap.
    if (realPath.empty())
    {
        if (present)
            m_PathRemaps.erase(it);
        return;
    }
    // An existing remap is left unchanged, so giving a name a new real path needs a removal with
    // an empty path first.
    if (!present)
        m_PathRemaps.insert(it, std::make_pair(name, realPath));
}

// Returns the stored real path for a case-insensitive match, otherwise the path itself, e.g. with
// 'Level0' remapped, 'level0' resolves to the stored real path.
std::string PersistentManager::ResolvePathRemap(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    auto it = std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), path, LessIgnoringCase);
    if (it != m_PathRemaps.end() && StrICmp(it->first.c_str(), path.c_str()) == 0)
        return it->second;
    return path;
}

void PersistentManager::EnsureSlot(SInt32 fileIndex)
{
    // Growing may reallocate m_Streams, which invalidates every StreamSlot pointer or reference
    // taken earlier; callers fetch their slot again after calls that may grow it.
    if (fileIndex >= 0 && size_t(fileIndex) >= m_Streams.size())
        m_Streams.resize(size_t(fileIndex) + 1);
}

PersistentManager::StreamSlot* PersistentManager::SlotForIndex(SInt32 fileIndex)
{
    // A failed FileIndexForPath (-1) is turned away here as null.
    if (fileIndex < 0)
        return nullptr;
    EnsureSlot(fileIndex);
    return &m_Streams[size_t(fileIndex)];
}

// Releases what the slot owns and empties both tables; the slot itself stays in m_Streams so the
// file index keeps its position and can reopen later.
void PersistentManager::CloseSlot(StreamSlot& slot)
{
    if (slot.stream != nullptr)
        VezudDelete(slot.stream, kMemSerialization);
    slot.stream = nullptr;
    for (ResourceImage*& image : slot.images)
    {
        if (image != nullptr)
            VezudDelete(image, kMemResource);
        image = nullptr;
    }
    slot.globalToLocal.clear();
    slot.localToGlobal.clear();
}

void PersistentManager::LinkExternals(SInt32 fileIndex)
{
    // Precondition: the slot already holds an open stream.
    SerializedFile* file = m_Streams[size_t(fileIndex)].stream;
    // External k-1 becomes local file ID k because 0 is reserved for the file itself; e.g.
    // externals resolving to global indices 7 and 9 give 1↔7 and 2↔9, plus 0↔fileIndex.
    for (size_t k = 1; k <= file->GetExternalCount(); ++k)
    {
        SInt32 global = FileIndexForReference(file->GetExternal(k - 1), true);
        // Refused or unresolved names get no entry, so references through them resolve to instance
        // ID 0.
        if (global < 0)
            continue;
        StreamSlot& slot = *SlotForIndex(fileIndex); // the call above may have grown the table
        slot.globalToLocal[global] = SInt32(k);
        slot.localToGlobal[SInt32(k)] = global;
    }
    StreamSlot& slot = *SlotForIndex(fileIndex);
    // Written after the loop so the self mapping exists even when the file has no externals.
    slot.globalToLocal[fileIndex] = 0;
    slot.localToGlobal[0] = fileIndex;
}

SerializedFile* PersistentManager::OpenStreamOnDemand(SInt32 fileIndex)
{
    Mutex::AutoLock lock(m_Mutex);
    StreamSlot* slot = SlotForIndex(fileIndex);
    if (slot == nullptr)
        return nullptr;
    // Each slot opens its file once; later calls return the same stream.
    if (slot->stream != nullptr)
        return slot->stream;
    std::string path = PathForFileIndex(fileIndex);
    if (path.empty())
        return nullptr;
    // The remap changes only where bytes are read from; the slot, the path index and the built-in
    // check keep the requested name.
    std::string realPath = ResolvePathRemap(path);
    if (!FileExists(realPath))
        return nullptr;
    TransferInstructionFlags flags = IsBuiltinResourcesName(path) ? kFileFlagBuiltinResources : 0;

    // Companion files are found by appending each extension to the real path; only the streamed
    // image is opened in streamed mode, and a missing file leaves a null entry.
    static const char* const kExtensions[ResourceImage::kResourceImageCount] = {"resG", "res", "resS"};
    ResourceImage* images[ResourceImage::kResourceImageCount] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < ResourceImage::kResourceImageCount; ++i)
    {
        std::string imagePath = PathToAbsolutePath(AppendExtension(realPath, kExtensions[i]));
        if (FileExists(imagePath))
            images[i] = VEZUD_NEW(ResourceImage, kMemResource)(imagePath, i == ResourceImage::kStreamedResourceImage);
    }

    SerializedFile* file = VEZUD_NEW(SerializedFile, kMemSerialization)();
    // On failure everything made here is deleted and the slot stays empty, so a later call retries
    // the open.
    if (!file->OpenFile(PathToAbsolutePath(realPath), images, SerializedFile::kFileCacheBlockSize,
                        size_t(m_MaxCacheBlocks), flags, 0))
    {
        VezudDelete(file, kMemSerialization);
        for (ResourceImage* image : images)
            if (image != nullptr)
                VezudDelete(image, kMemResource);
        return nullptr;
    }
    // Fetched again rather than reusing the earlier pointer, since the table may have grown while
    // the file was opening.
    slot = SlotForIndex(fileIndex);
    slot->stream = file;
    for (int i = 0; i < ResourceImage::kResourceImageCount; ++i)
        slot->images[i] = images[i];
    // Runs only once the slot holds the stream, because LinkExternals reads it from m_Streams.
    LinkExternals(fileIndex);
    return file;
}

SerializedFile* PersistentManager::FileForIndex(SInt32 fileIndex)
{
    Mutex::AutoLock lock(m_Mutex);
    // Unlike OpenStreamOnDemand, never opens a file or grows the table; an unopened or
    // out-of-range index yields null.
    if (fileIndex < 0 || size_t(fileIndex) >= m_Streams.size())
        return nullptr;
    return m_Streams[size_t(fileIndex)].stream;
}

SerializedFile* PersistentManager::FileForPath(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    // Creates an index for an unknown path without opening it, so a new path returns null.
    return FileForIndex(FileIndexForPath(path, true));
}

bool PersistentManager::OpenStreamFromMemory(const std::string& path, UInt8** blocks, size_t baseOffset, size_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    SInt32 fileIndex = FileIndexForPath(path, true);
    StreamSlot* slot = SlotForIndex(fileIndex);
    if (slot == nullptr)
        return false;
    // A stream already open under this path is closed first, dropping its images and tables, so
    // the memory contents replace it.
    if (slot->stream != nullptr)
        CloseSlot(*slot);
    TransferInstructionFlags flags = IsBuiltinResourcesName(path) ? kFileFlagBuiltinResources : 0;
    SerializedFile* file = VEZUD_NEW(SerializedFile, kMemSerialization)();
    // Memory streams get no resource images attached.
    if (!file->OpenMemory(blocks, size, baseOffset, flags))
    {
        VezudDelete(file, kMemSerialization);
        return false;
    }
    slot->stream = file;
    LinkExternals(fileIndex);
    Mutex::AutoLock names(m_NameMutex);
    // Recorded so IsMemoryStreamName reports the name until CloseStream erases it.
    m_MemoryStreamNames.insert(path);
    return true;
}

bool PersistentManager::IsStreamLoaded(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    // Looks up without creating an index, so an unknown path is simply false.
    return FileForIndex(FileIndexForPath(path, false)) != nullptr;
}

bool PersistentManager::IsMemoryStreamName(const std::string& path)
{
    Mutex::AutoLock names(m_NameMutex);
    return m_MemoryStreamNames.count(path) != 0;
}

void PersistentManager::CloseStream(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    // The file index and its remapper entries survive closing, so the stream can be opened again
    // on demand.
    SInt32 fileIndex = FileIndexForPath(path, false);
    if (fileIndex >= 0 && size_t(fileIndex) < m_Streams.size())
        CloseSlot(m_Streams[size_t(fileIndex)]);
    Mutex::AutoLock names(m_NameMutex);
    m_MemoryStreamNames.erase(path);
}

void PersistentManager::CloseUnusedStreams()
{
    Mutex::AutoLock lock(m_Mutex);
    int closed = 0;
    int open = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        StreamSlot& slot = m_Streams[i];
        if (slot.stream == nullptr)
            continue;
        // A stream being read now stays open.
        bool active = std::find(m_ActiveFiles.begin(), m_ActiveFiles.end(), SInt32(i)) != m_ActiveFiles.end();
        // Memory-backed streams stay open, since OpenStreamOnDemand can only reopen a file from
        // disk.
        if (slot.stream->IsMemoryBacked() || active)
        {
            ++open;
            continue;
        }
        CloseSlot(slot);
        ++closed;
    }
    // The dirty count is printed as a constant 0.
    ConsolePrintf("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: "
                  "%d)\n",
                  closed, open, 0);
}

size_t PersistentManager::GetOpenStreamCount()
{
    Mutex::AutoLock lock(m_Mutex);
    size_t count = 0;
    for (const StreamSlot& slot : m_Streams)
        count += slot.stream != nullptr ? 1 : 0;
    return count;
}

// ---- instance IDs and references ----------------------------------------------------------------

SInt32 PersistentManager::InstanceIDForPathAndPathID(const std::string& path, SInt32 pathID)
{
    Mutex::AutoLock lock(m_Mutex);
    // Creates the file index when needed, so asking about an unmentioned file assigns it an index
    // and an instance ID without opening it.
    return m_Remapper.FileAndPathIDToID(FileIndexForPath(path, true), pathID);
}

void PersistentManager::PushActiveFile(SInt32 fileIndex)
{
    Mutex::AutoLock lock(m_Mutex);
    m_ActiveFiles.push_back(fileIndex);
}

void PersistentManager::PopActiveFile()
{
    Mutex::AutoLock lock(m_Mutex);
    if (!m_ActiveFiles.empty())
        m_ActiveFiles.pop_back();
}

SInt32 PersistentManager::ReferenceToInstanceID(SInt32 fileID, SInt32 pathID)
{
    Mutex::AutoLock lock(m_Mutex);
    // Path ID 0 is a null reference, and with no file being read there is no table to resolve
    // against; both give instance ID 0.
    if (pathID == 0 || m_ActiveFiles.empty())
        return 0;
    SInt32 top = m_ActiveFiles.back();
    SInt32 global = top;
    // File ID 0 is the active file itself; any other goes through its local table, e.g. file ID 2
    // in a file whose second external is global index 9 maps to (9, pathID).
    if (fileID != 0)
    {
        StreamSlot* slot = SlotForIndex(top);
        FileIDTable::const_iterator found = slot->localToGlobal.find(fileID);
        // Unknown local IDs, such as those of refused externals, give 0.
        if (found == slot->localToGlobal.end())
            return 0;
        global = found->second;
    }
    return m_Remapper.FileAndPathIDToID(global, pathID);
}

LocalSerializedObjectIdentifier PersistentManager::InstanceIDToReference(SInt32 instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    LocalSerializedObjectIdentifier identifier;
    SInt32 fileIndex;
    SInt32 pathID;
    // ID 0, no active file, or an ID no file knows all return the default identifier.
    if (instanceID == 0 || m_ActiveFiles.empty() || !m_Remapper.IDToFileAndPathID(instanceID, &fileIndex, &pathID))
        return identifier;
    SInt32 top = m_ActiveFiles.back();
    StreamSlot* slot = SlotForIndex(top);
    FileIDTable::const_iterator found = slot->globalToLocal.find(fileIndex);
    SInt32 local;
    if (found != slot->globalToLocal.end())
        local = found->second;
    else
    {
        // A file that is not open cannot take a new external.
        if (slot->stream == nullptr)
            return identifier;
        // An unseen target file becomes a new external of the active file, numbered by the new
        // external count to match LinkExternals, e.g. a file with 3 externals gives the new one
        // local ID 4.
        slot->stream->AddExternal(ReferenceForFileIndex(fileIndex));
        local = SInt32(slot->stream->GetExternalCount());
        // Fetched again since the calls above may have grown the table.
        slot = SlotForIndex(top);
        slot->globalToLocal[fileIndex] = local;
        slot->localToGlobal[local] = fileIndex;
    }
    identifier.localSerializedFileIndex = local;
    identifier.localIdentifierInFile = pathID;
    return identifier;
}

void PersistentManager::InstanceIDToLocalFileReference(SInt32 instanceID, LocalSerializedObjectIdentifier& identifier)
{
    identifier = InstanceIDToReference(instanceID);
}

SInt32 PersistentManager::LocalFileReferenceToInstanceID(const LocalSerializedObjectIdentifier& identifier)
{
    return ReferenceToInstanceID(identifier.localSerializedFileIndex, identifier.localIdentifierInFile);
}

bool PersistentManager::InstanceIDToFileIndexAndPathID(SInt32 instanceID, SInt32* fileIndex, SInt32* pathID)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Remapper.IDToFileAndPathID(instanceID, fileIndex, pathID);
}

void PersistentManager::RaiseInstanceIDFloor()
{
    {
        // The inner scope releases the main mutex before ReserveLoadedInstanceIDs runs.
        Mutex::AutoLock lock(m_Mutex);
        if (m_Remapper.GetHighestID() <= kInstanceIDFloor - 1)
            m_Remapper.SetHighestID(kInstanceIDFloor);
    }
    ReserveLoadedInstanceIDs();
}

bool PersistentManager::ForgetFileMappings(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    SInt32 fileIndex = FileIndexForPath(path, false);
    if (fileIndex < 0)
        return false;
    // Only the remapper's IDs go; the file index and any open stream stay.
    m_Remapper.RemoveFile(fileIndex);
    return true;
}

void PersistentManager::CollectLoadedInstanceIDsOfFile(const std::string& path, std::set<SInt32>& out)
{
    Mutex::AutoLock lock(m_Mutex);
    SInt32 fileIndex = FileIndexForPath(path, false);
    if (fileIndex < 0)
        return;
    std::vector<SInt32> ids;
    m_Remapper.GetIDsOfFile(fileIndex, ids);
    // Taken inside the main mutex, following the lock order; only IDs that have an object in
    // memory are collected.
    ObjectMapLock();
    for (SInt32 id : ids)
        if (InstanceIDToObjectNoLock(id) != nullptr)
            out.insert(id);
    ObjectMapUnlock();
}

bool PersistentManager::MarkDestroyedInFile(SInt32 instanceID)
{
    SInt32 fileIndex;
    SInt32 pathID;
    if (!m_Remapper.IDToFileAndPathID(instanceID, &fileIndex, &pathID))
        return false;
    // Only an open file is changed; for an unopened file the result is false.
    SerializedFile* file = FileForIndex(fileIndex);
    return file != nullptr && file->DestroyObject(pathID);
}

void PersistentManager::DetachObject(SInt32 instanceID, int mode)
{
    Object* object = InstanceIDToObjectNoLock(instanceID);
    // An in-memory object without the persistent bit has no file entry, so it returns early; an ID
    // with no object still loses its remapper entry.
    if (object != nullptr && !object->IsPersistent())
        return;
    Mutex::AutoLock lock(m_Mutex);
    if (mode == 1 || mode == 2)
        MarkDestroyedInFile(instanceID);
    // Afterwards the ID no longer maps to a file, so lookups through the remapper fail for it.
    m_Remapper.RemoveID(instanceID);
    if (object != nullptr)
        object->SetPersistentBit(false);
}

bool PersistentManager::IsAvailableInFile(SInt32 instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    // An object being read on the loading thread counts as available before its file is checked.
    if (IsBeingLoaded(instanceID))
        return true;
    SInt32 fileIndex;
    SInt32 pathID;
    if (!m_Remapper.IDToFileAndPathID(instanceID, &fileIndex, &pathID))
        return false;
    // May open the file, so an availability check can cost a file open.
    SerializedFile* file = OpenStreamOnDemand(fileIndex);
    if (file == nullptr || !file->IsAvailable(pathID))
        return false;
    // The object's class must also have a factory and not be abstract, so it can actually be
    // created.
    const ClassRecord* record = ClassIDToClassRecord(file->GetClassIDOfPathID(pathID));
    return record != nullptr && record->factory != nullptr && !record->isAbstract;
}

int PersistentManager::ClassIDInFile(const std::string& path, SInt32 pathID)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedFile* file = OpenStreamOnDemand(FileIndexForPath(path, true));
    // -1 when the file does not open or holds no such path ID.
    if (file == nullptr || !file->IsAvailable(pathID))
        return -1;
    return file->GetClassIDOfPathID(pathID);
}

// ---- loading on the main thread -----------------------------------------------------------------

Object* PersistentManager::LoadObject(SInt32 instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    // An object already read on the loading thread is handed over from the queue instead of being
    // read again.
    if (m_Loaded.IsWaiting(instanceID))
        return TakeLoadedObject(instanceID);
    // A second read would produce a twin that the instance-ID map cannot hold.
    if (Object* inMemory = InstanceIDToObject(instanceID))
        return inMemory;
    SInt32 fileIndex;
    SInt32 pathID;
    if (!m_Remapper.IDToFileAndPathID(instanceID, &fileIndex, &pathID))
        return nullptr;
    SerializedFile* file = OpenStreamOnDemand(fileIndex);
    if (file == nullptr)
        return nullptr;
    Object* object = nullptr;
    // Pushed directly because the main mutex is already held; references read during the produce
    // resolve against this file.
    m_ActiveFiles.push_back(fileIndex);
    file->ProduceSerializedObject(pathID, instanceID, kCreateObjectDefault, true, object);
    m_ActiveFiles.pop_back();
    if (object != nullptr)
        object->OnAfterLoad(1);
    return object;
}

bool PersistentManager::ReloadFromDisk(Object* object)
{
    if (object == nullptr)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    SInt32 fileIndex;
    SInt32 pathID;
    if (!m_Remapper.IDToFileAndPathID(object->GetInstanceID(), &fileIndex, &pathID))
    {
        ErrorString("Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    SerializedFile* file = OpenStreamOnDemand(fileIndex);
    if (file == nullptr)
    {
        ErrorString("Trying to reload asset but can't find object on disk");
        return false;
    }
    m_ActiveFiles.push_back(fileIndex);
    // Passing the existing object reads it in place under its own instance ID instead of making a
    // new one.
    file->ProduceSerializedObject(pathID, object->GetInstanceID(), kCreateObjectDefault, true, object);
    m_ActiveFiles.pop_back();
    object->OnAfterLoad(1);
    return true;
}

// ---- threaded loading ---------------------------------------------------------------------------

Object* PersistentManager::ReadThreaded(SInt32 instanceID, SInt32 fileIndex, SInt32 pathID, bool persistent)
{
    // Indexes m_Streams directly: the caller must have opened the file and hold the main mutex.
    SerializedFile* file = m_Streams[size_t(fileIndex)].stream;
    // The ID enters the queue before the read and is completed after it, with null when nothing
    // was produced.
    LoadedObjectQueue::RecordList::iterator record = m_Loaded.Add(instanceID);
    Object* object = nullptr;
    file->ProduceSerializedObject(pathID, instanceID, kCreateObjectFromNonMainThread, persistent, object);
    if (object != nullptr)
        object->OnAfterLoadThreaded();
    m_Loaded.Complete(record, object);
    return object;
}

Object* PersistentManager::LoadObjectThreaded(SInt32 instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    Object* waiting = nullptr;
    // When the queue already knows this ID, what it holds is returned and no read happens.
    if (m_Loaded.FindOrMarkLoading(instanceID, waiting))
        return waiting;
    SInt32 fileIndex;
    SInt32 pathID;
    if (!m_Remapper.IDToFileAndPathID(instanceID, &fileIndex, &pathID) || OpenStreamOnDemand(fileIndex) == nullptr)
    {
        // Inside a bulk load the marks stay until ClearLoadingMarks at its end.
        if (m_BulkLoadDepth == 0)
            m_Loaded.UnmarkLoading(instanceID);
        return nullptr;
    }
    // IDs in the remapper's preallocated range, set by a whole-file load, are read as
    // non-persistent.
    bool persistent = !m_Remapper.IsInPreallocatedRange(instanceID);
    m_ActiveFiles.push_back(fileIndex);
    Object* object = ReadThreaded(instanceID, fileIndex, pathID, persistent);
    m_ActiveFiles.pop_back();
    // Outside a whole-file or list load the set would otherwise keep the ID for good; the record covers it.
    if (m_BulkLoadDepth == 0)
        m_Loaded.UnmarkLoading(instanceID);
    return object;
}

int PersistentManager::LoadWholeFileThreaded(const std::string& path, std::vector<SInt32>& pathIDs,
                                             std::vector<SInt32>& instanceIDs, int count, bool preallocate,
                                             LoadProgress* progress)
{
    Mutex::AutoLock lock(m_Mutex);
    SInt32 fileIndex = FileIndexForPath(path, true);
    SerializedFile* file = OpenStreamOnDemand(fileIndex);
    // The output vectors are left untouched when the file does not open.
    if (file == nullptr)
        return 1;
    // -1 replaces pathIDs with every loadable path ID and adds their number to the progress total;
    // any other count keeps the caller's first entries, padding with 0, and a negative count
    // empties the list.
    if (count == -1)
    {
        pathIDs.clear();
        file->GetAllLoadablePathIDs(pathIDs);
        if (progress != nullptr)
            progress->total += float(pathIDs.size());
    }
    else
        pathIDs.resize(size_t(std::max(count, 0)));

    // Asks the remapper for IDs up to the largest path ID, e.g. {1, 5, 3} asks up to 5; when
    // refused, preallocate turns false and each object gets an ordinary persistent ID.
    if (preallocate)
    {
        SInt32 maxPathID = 0;
        for (SInt32 pathID : pathIDs)
            maxPathID = std::max(maxPathID, pathID);
        // A block past the signed 32-bit range would wrap: the objects are then named one by one.
        preallocate = m_Remapper.PreallocateIDs(fileIndex, maxPathID);
    }
    instanceIDs.resize(pathIDs.size());
    for (size_t i = 0; i < pathIDs.size(); ++i)
        instanceIDs[i] = m_Remapper.FileAndPathIDToID(fileIndex, pathIDs[i]);
    if (!preallocate)
        ClearLoadedOrPendingIDs(instanceIDs.data(), int(instanceIDs.size()));

    // The depth keeps LoadObjectThreaded calls made during these reads from dropping loading marks
    // mid-load.
    ++m_BulkLoadDepth;
    m_ActiveFiles.push_back(fileIndex);
    for (size_t i = 0; i < pathIDs.size(); ++i)
    {
        SInt32 instanceID = instanceIDs[i];
        // ID 0 and IDs already marked as loading are not read again.
        bool skip = instanceID == 0 || m_Loaded.IsMarkedLoading(instanceID);
        if (!skip)
            ReadThreaded(instanceID, fileIndex, pathIDs[i], !preallocate);
        // Advances for skipped entries too, so done reaches the total added above.
        if (progress != nullptr)
            progress->Advance(1);
    }
    m_ActiveFiles.pop_back();
    --m_BulkLoadDepth;
    // Marks are cleared once, after the depth drops.
    m_Loaded.ClearLoadingMarks();
    // Releases the range so later single loads read objects as persistent again.
    if (preallocate)
        m_Remapper.ClearPreallocatedRange();
    return 0;
}

void PersistentManager::LoadObjectListThreaded(const SInt32* instanceIDs, int count, LoadProgress* progress)
{
    Mutex::AutoLock lock(m_Mutex);
    // Copied into a local vector because ClearLoadedOrPendingIDs takes a mutable array; a negative
    // count reads nothing.
    std::vector<SInt32> ids(instanceIDs, instanceIDs + std::max(count, 0));
    ClearLoadedOrPendingIDs(ids.data(), int(ids.size()));
    ++m_BulkLoadDepth;
    for (SInt32 instanceID : ids)
    {
        bool skip = instanceID == 0 || m_Loaded.IsMarkedLoading(instanceID);
        SInt32 fileIndex;
        SInt32 pathID;
        // IDs no file knows, or whose file fails to open, are skipped silently while progress
        // still advances.
        if (!skip && m_Remapper.IDToFileAndPathID(instanceID, &fileIndex, &pathID) &&
            OpenStreamOnDemand(fileIndex) != nullptr)
        {
            m_ActiveFiles.push_back(fileIndex);
            ReadThreaded(instanceID, fileIndex, pathID, true);
            m_ActiveFiles.pop_back();
        }
        if (progress != nullptr)
            progress->Advance(1);
    }
    --m_BulkLoadDepth;
    m_Loaded.ClearLoadingMarks();
}

bool PersistentManager::HasLoadedObjectsWaiting()
{
    return m_Loaded.HasWaiting();
}

void PersistentManager::WaitUntilIntegrated()
{
    m_Loaded.WaitUntilIntegrated();
}

void PersistentManager::IntegrateLoadedObjects(double budgetSeconds)
{
    m_Loaded.IntegrateForBudget(budgetSeconds);
}

Object* PersistentManager::TakeLoadedObject(SInt32 instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Loaded.Take(instanceID);
}

void PersistentManager::TakeAllLoadedObjects(AwakeBuckets& buckets)
{
    m_Loaded.TakeAll(buckets);
}

void PersistentManager::AwakeTakenObjects(AwakeBuckets& buckets)
{
    m_Loaded.AwakeTaken(buckets);
}

void PersistentManager::IntegrateAllLoadedObjects()
{
    // Runs both halves back to back, so the list lock left by the first is released before
    // returning.
    AwakeBuckets buckets;
    TakeAllLoadedObjects(buckets);
    AwakeTakenObjects(buckets);
}

Object* PersistentManager::FindLoadedObject(SInt32 instanceID)
{
    return m_Loaded.FindWaitingObject(instanceID);
}

bool PersistentManager::IsBeingLoaded(SInt32 instanceID)
{
    return m_Loaded.IsBeingLoaded(instanceID);
}

void PersistentManager::ClearLoadedOrPendingIDs(SInt32* instanceIDs, int count)
{
    m_Loaded.ClearWaitingOrPendingIDs(instanceIDs, count);
}

// ---- naming by path -----------------------------------------------------------------------------

PathNamePersistentManager::PathNamePersistentManager(int maxCacheBlocks)
    : PersistentManager(maxCacheBlocks)
{
}

SInt32 PathNamePersistentManager::FileIndexForPath(const std::string& path, bool create)
{
    // The base's recursive main mutex, so calls already holding it can enter.
    Lock();
    // 'Data/A' and 'data/a' share one index, while m_Paths keeps the spelling first given for
    // opening.
    std::string lower = ToLowerCopy(path);
    auto found = m_IndexByLowerPath.find(lower);
    SInt32 index = -1;
    if (found != m_IndexByLowerPath.end())
        index = found->second;
    else if (create)
    {
        // New indices are dense and sequential, equal to the number of paths known before, so they
        // line up with slots in m_Streams.
        index = SInt32(m_Paths.size());
        m_IndexByLowerPath.emplace(lower, index);
        m_Paths.push_back(path);
    }
    Unlock();
    return index;
}

std::string PathNamePersistentManager::PathForFileIndex(SInt32 fileIndex)
{
    Lock();
    // An out-of-range index gives the empty path.
    std::string path = fileIndex >= 0 && size_t(fileIndex) < m_Paths.size() ? m_Paths[size_t(fileIndex)] : "";
    Unlock();
    return path;
}

// ---- process instance ---------------------------------------------------------------------------

PersistentManager* PersistentManagerInstance()
{
    // Null before construction and after the registered manager is destroyed.
    return s_PersistentManager;
}

namespace
{
// The object model's loader table, forwarding to the instance.
const PersistentLoaderHooks kLoaderHooks = {
    [](SInt32 instanceID, int mode) { s_PersistentManager->DetachObject(instanceID, mode); },
    [](SInt32 instanceID) { return s_PersistentManager->IsObjectAvailable(instanceID); },
    [](SInt32 instanceID) { return s_PersistentManager->LoadObject(instanceID); },
    [](SInt32 instanceID) { return s_PersistentManager->LoadObjectThreaded(instanceID); },
    [](SInt32 instanceID, LocalSerializedObjectIdentifier& identifier)
    { s_PersistentManager->InstanceIDToLocalFileReference(instanceID, identifier); },
    [](const LocalSerializedObjectIdentifier& identifier)
    { return s_PersistentManager->LocalFileReferenceToInstanceID(identifier); },
};
} // namespace

void SetPersistentManagerInstance(PersistentManager* manager)
{
    s_PersistentManager = manager;
    // Hooks and pointer change together, so the hook lambdas, which call through
    // s_PersistentManager without a check, are reachable only while it is set.
    SetPersistentLoaderHooks(manager != nullptr ? &kLoaderHooks : nullptr);
}
