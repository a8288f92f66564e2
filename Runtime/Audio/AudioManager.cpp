/*
 * Runs the game's sound system: it creates and starts the system from the serialized settings,
 * tears it down and rebuilds it when the speaker mode must change, and each frame steps the
 * registered listeners, sources and reverb zones before letting the system update. Components sit
 * on intrusive lists owned here. AddSource puts a source's play node on the playing list,
 * ScheduleSource moves it to a scheduled list that the next Update drains by giving each channel a
 * start time on the DSP clock, and SetPause moves playing sources to a paused list and back.
 * Failing results are kept as the last error code and text, looked up in a table indexed by result
 * code. A set of file callbacks lets the system read sound data straight from a download that is
 * still arriving.
 */
#include "Runtime/Audio/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ScriptingSampleBuffers.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Looked up by result code as an index, so an entry's position is the code it describes;
// AudioResultText guards the range.
const char* const kResultTexts[] = {
    "No errors.",
    "Tried to call lock a second time before unlock was called. ",
    "Tried to call a function on a data type that does not allow this type of functionality (ie calling Sound::lock on "
    "a streaming sound). ",
    "Neither NTSCSI nor ASPI could be initialised. ",
    "An error occurred while initialising the CDDA subsystem. ",
    "Couldn't find the specified device. ",
    "No audio tracks on the specified disc. ",
    "No CD/DVD devices were found. ",
    "No disc present in the specified drive. ",
    "A CDDA read error occurred. ",
    "Error trying to allocate a channel. ",
    "The specified channel has been reused to play another sound. ",
    "A Win32 COM related error occured. COM failed to initialize or a QueryInterface failed meaning a Windows codec or "
    "driver was not installed properly. ",
    "DMA Failure.  See debug output for more information. ",
    "DSP connection error.  Connection possibly caused a cyclic dependancy.  Or tried to connect a tree too many units "
    "deep (more than 128). ",
    "DSP Format error.  A DSP unit may have attempted to connect to this network with the wrong format. ",
    "DSP connection error.  Couldn't find the DSP unit specified. ",
    "DSP error.  Cannot perform this operation while the network is in the middle of running.  This will most likely "
    "happen if a connection or disconnection is attempted in a DSP callback. ",
    "DSP connection error.  The unit being connected to or disconnected should only have 1 input or output. ",
    "Error loading file. ",
    "Couldn't perform seek operation.  This is a limitation of the medium (ie netstreams) or the file format. ",
    "Media was ejected while reading. ",
    "End of file unexpectedly reached while trying to read essential data (truncated data?). ",
    "File not found. ",
    "Unwanted file access occured. ",
    "Unsupported file or audio format. ",
    "A HTTP error occurred. This is a catch-all for HTTP errors not listed elsewhere. ",
    "The specified resource requires authentication or is forbidden. ",
    "Proxy authentication is required to access the specified resource. ",
    "A HTTP server error occurred. ",
    "The HTTP request timed out. ",
    "The sound system was not initialized correctly to support this function. ",
    "Cannot call this command after System::init. ",
    "An error occured that wasn't supposed to.  Contact support. ",
    "On Xbox 360, this memory address passed to the sound system must be physical, (ie allocated with "
    "XPhysicalAlloc.) ",
    "Value passed in was a NaN, Inf or denormalized float. ",
    "An invalid object handle was used. ",
    "An invalid parameter was passed to this function. ",
    "An invalid seek position was passed to this function. ",
    "An invalid speaker was passed to this function based on the current speaker mode. ",
    "The syncpoint did not come from this sound handle. ",
    "The vectors passed in are not unit length, or perpendicular. ",
    "Reached maximum audible playback count for this sound's soundgroup. ",
    "Not enough memory or resources. ",
    "Can't use OPENMEMORY_POINT on non PCM source data, or non mp3/xma/adpcm data if CREATECOMPRESSEDSAMPLE was used. ",
    "Not enough memory or resources on console sound ram. ",
    "Tried to call a command on a 3d sound when the command was meant for 2d sound. ",
    "Tried to call a command on a 2d sound when the command was meant for 3d sound. ",
    "Tried to use a feature that requires hardware support.  (ie trying to play a GCADPCM compressed sound in software "
    "on Wii). ",
    "Tried to use a feature that requires the software engine.  Software engine has either been turned off, or command "
    "was executed on a hardware channel which does not support this feature. ",
    "Couldn't connect to the specified host. ",
    "A socket error occurred.  This is a catch-all for socket-related errors not listed elsewhere. ",
    "The specified URL couldn't be resolved. ",
    "Operation on a non-blocking socket could not complete immediately. ",
    "Operation could not be performed because specified sound/DSP connection is not ready. ",
    "Error initializing output device, but more specifically, the output device is already in use and cannot be "
    "reused. ",
    "Error creating hardware sound buffer. ",
    "A call to a standard soundcard driver failed, which could possibly mean a bug in the driver or resources were "
    "missing or exhausted. ",
    "Error enumerating the available driver list. List may be inconsistent due to a recent device addition or "
    "removal. ",
    "Soundcard does not support the minimum features needed for this soundsystem (16bit stereo output). ",
    "Error initializing output device. ",
    "HARDWARE was specified but the sound card does not have the resources necessary to play it. ",
    "Attempted to create a software sound but no software channels were specified in System::init. ",
    "Panning only works with mono or stereo sound sources. ",
    "An unspecified error has been returned from a 3rd party plugin. ",
    "The number of allowed instances of a plugin has been exceeded. ",
    "A requested output, dsp unit type or codec was not available. ",
    "A resource that the plugin requires cannot be found. (ie the DLS file for MIDI playback) ",
    "The specified sound is still in use by the event system, call EventSystem::unloadFSB before trying to release "
    "it. ",
    "The specified sound is still in use by the event system, wait for the event which is using it finish with it. ",
    "An error occured trying to initialize the recording device. ",
    "Specified instance in REVERB_PROPERTIES couldn't be set. Most likely because it is an invalid instance number or "
    "the reverb doesnt exist. ",
    "This subsound is already being used by another sound, you cannot have more than one parent to a sound.  Null out "
    "the other parent's entry first. ",
    "Shared subsounds cannot be replaced or moved from their parent stream, such as when the parent stream is an FSB "
    "file. ",
    "The subsound's mode bits do not match with the parent sound's mode bits.  See documentation for function that it "
    "was called with. ",
    "The error occured because the sound referenced contains subsounds when it shouldn't have, or it doesn't contain "
    "subsounds when it should have.  The operation may also not be able to be performed on a parent sound, or a parent "
    "sound was played without setting up a sentence first. ",
    "The specified tag could not be found or there are no tags. ",
    "The sound created exceeds the allowable input channel count.  This can be increased using the maxinputchannels "
    "parameter in System::setSoftwareFormat. ",
    "Something in the sound system hasn't been implemented when it should be! contact support! ",
    "This command failed because System::init or System::setDriver was not called. ",
    "A command issued was not supported by this object.  Possibly a plugin without certain callbacks specified. ",
    "An error caused by System::update occured. ",
    "The version number of this file format is not supported. ",
    "An Event failed to be retrieved, most likely due to 'just fail' being specified as the max playbacks behavior. ",
    "Can't execute this command on an EVENT_INFOONLY event. ",
    "An error occured that wasn't supposed to.  See debug log for reason. ",
    "Event failed because 'Max streams' was hit when EVENT_INIT_FAIL_ON_MAXSTREAMS was specified. ",
    "FSB mismatches the FEV it was compiled with, the stream/sample mode it was meant to be created with was "
    "different, or the FEV was built for a different platform. ",
    "A category with the same name already exists. ",
    "The requested event, event group, event category or event property could not be found. ",
    "Tried to call a function on a complex event that's only supported by simple events. ",
    "An event with the same GUID already exists. ",
    "The specified project has already been loaded. Having multiple copies of the same project loaded simultaneously "
    "is forbidden. ",
    "Music system is not initialized probably because no music data is loaded. ",
    "The requested music entity could not be found. ",
    "The music callback is required, but it has not been set. ",
};

// Class ID passed to QueryComponentDerived when choosing the velocity update mode, so any
// component derived from it counts.
constexpr int kRigidbodyClassID = 54;
// Set by SetOverrideIPodMusic and read only in InitNormal, so a change takes effect the next time
// the system starts, for example after ReloadSounds.
bool s_OverrideIPodMusic = false;

// The 8-byte platform record handed to the system's start: the audio category, then whether output is forced to
// the speaker, then whether other applications' sound mixes in.
struct ExtraDriverData
{
    UInt32 category;
    UInt8 forceSpeakerOutput;
    UInt8 mixWithOthers;
    // Explicit padding keeps the record at the 8 bytes the static_assert below checks.
    UInt8 padding[2];
};
// The record goes to init as a raw pointer plus sizeof, so its layout must not change.
static_assert(sizeof(ExtraDriverData) == 8);

// Source location given with every message that Fail logs.
const char* const kLocation = "Runtime/Audio/AudioManager";
// Class ID used to enumerate script behaviours for the custom filter hooks.
constexpr int kMonoBehaviourID = 114;

// Returns a snapshot of the matching objects, so callers loop over a copy rather than the live
// object set. The cast is unchecked: the class ID must belong to T or a type derived from it.
template <class T> std::vector<T*> AllObjectsOf(int classID)
{
    std::vector<Object*> objects;
    Object::FindAllDerivedObjectPointers(classID, &objects, false);
    std::vector<T*> result;
    for (Object* object : objects)
        result.push_back(static_cast<T*>(object));
    return result;
}
} // namespace

// Codes outside the table give a fixed text, e.g. -1, or a code equal to the entry count, both
// return "Unknown error.".
const char* AudioResultText(int result)
{
    constexpr int count = int(sizeof(kResultTexts) / sizeof(kResultTexts[0]));
    if (result < 0 || result >= count)
        return "Unknown error.";
    return kResultTexts[result];
}

IMPLEMENT_OBJECT_CLASS(AudioManager)

AudioManager::AudioManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

// The system is closed first so every component and clip gives back its units and sounds while the
// system still exists; only then is the system object released and the lists emptied.
AudioManager::~AudioManager()
{
    CloseSoundSystem();
    if (m_System != nullptr)
        m_System->release();
    m_System = nullptr;
    m_ReverbZones.Clear();
    m_ScheduledSources.Clear();
    m_Listeners.Clear();
    m_PausedSources.Clear();
    m_Sources.Clear();
}

// The strings are the names the fields are stored under; the volume, rolloff, Doppler, speaker
// mode and DSP buffer size read here are what OnAfterLoad and InitNormal apply.
template <class TransferFunction> void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", 0x800);
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
}
IMPLEMENT_OBJECT_SERIALIZE(AudioManager)

void AudioManager::SetOverrideIPodMusic(bool overrideMusic)
{
    s_OverrideIPodMusic = overrideMusic;
}

// The text points into the static table, so nothing has to be freed when a later error replaces
// it.
void AudioManager::KeepError(Audio::Result result)
{
    m_LastErrorCode = result;
    m_LastErrorText = AudioResultText(result);
}

// Appends the kept error text to the message, logs it at the given level, and always returns false
// so callers can write return Fail(...).
bool AudioManager::Fail(Audio::Result result, const char* message, UInt32 mode)
{
    KeepError(result);
    LogStringWithLocation(std::string(message) + m_LastErrorText, 0, kLocation, __LINE__, mode, 0, 0);
    return false;
}

// On the first load the system is started and the pause flag cleared. If the default speaker mode
// now differs from the active one, everything is rebuilt, since the mode is fixed only when the
// system starts. Each exit checks m_System because creation can fail.
void AudioManager::OnAfterLoad(int)
{
    if (m_System == nullptr)
    {
        InitSoundSystem();
        m_IsPaused = false;
        if (m_System == nullptr)
            return;
    }
    if (m_ActiveSpeakerMode != m_DefaultSpeakerMode)
    {
        ReloadSounds();
        if (m_System == nullptr)
            return;
    }
    // m_AppliedVolume records the volume last sent to the master group.
    m_AppliedVolume = m_Volume;
    Audio::ChannelGroup* master = nullptr;
    if (m_System->getMasterChannelGroup(&master) == Audio::kOK)
        master->setVolume(m_AppliedVolume);
    // Applies the Doppler factor and rolloff scale with the middle distance setting fixed at 1.
    m_System->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
}

// The system object is created once and kept across CloseSoundSystem, so a rebuild reuses it and
// only runs the rest again. Every step after InitNormal must succeed, else Fail logs and the
// method returns false with the system only partly set up.
bool AudioManager::InitSoundSystem()
{
    if (m_System == nullptr)
    {
        Audio::System* system = nullptr;
        const Audio::Result result = Audio::System_Create(&system);
        if (result != Audio::kOK)
            return Fail(result, "Sound system failed to initialize ... ", LogMode::kError);
        m_System = system;
    }
    if (!InitNormal())
        return false;
    // Stream buffer of 64000 bytes measured in raw bytes, not in time.
    Audio::Result result = m_System->setStreamBufferSize(64000, Audio::kTimeUnitRawBytes);
    if (result != Audio::kOK)
        return Fail(result, "Sound system failed to initialize ... ", LogMode::kError);
    result = m_System->setCallback(&AudioManager::SystemCallback);
    if (result != Audio::kOK)
        return Fail(result, "Sound system failed to setup system callbacks ... ", LogMode::kError);
    result = m_System->set3DRolloffCallback(&AudioSourceRolloffCallback);
    if (result != Audio::kOK)
        return Fail(result, "Sound system failed to setup channel callbacks ... ", LogMode::kError);
    result = m_System->getMasterChannelGroup(&m_MasterGroup);
    if (result != Audio::kOK)
        return Fail(result, "Sound system failed to setup channel groups ... ", LogMode::kError);
    // The bypass group is created alongside the master group and released in CloseSoundSystem; its
    // volume is fixed at 1.
    result = m_System->createChannelGroup(nullptr, &m_BypassGroup);
    if (result != Audio::kOK)
        return Fail(result, "Sound system failed to setup channel groups ... ", LogMode::kError);
    m_BypassGroup->setVolume(1.0f);
    m_ActiveSpeakerMode = m_DefaultSpeakerMode;
    unsigned int blockLength = 0;
    int outputChannels = 0, inputChannels = 0;
    m_System->getDSPBufferSize(&blockLength, nullptr);
    m_System->getSoftwareFormat(nullptr, &outputChannels, &inputChannels);
    // Script sample buffers hold the wider of the output and input channel counts per block, e.g.
    // a 1024-sample block with 2 outputs and 6 inputs gives 6144 samples.
    m_ScriptBuffers = ScriptingSampleBuffers::Create(4096, int(blockLength) * std::max(outputChannels, inputChannels));
    // A negative value tells Update not to advance the stepped output by the time since the
    // previous start.
    m_LastAdvance = -1.0;
    return true;
}

// Chooses output, driver speaker mode and DSP buffer size, then calls init; these settings can
// only be made before init succeeds.
bool AudioManager::InitNormal()
{
    int drivers = 0;
    Audio::Result result = m_System->getNumDrivers(&drivers);
    if (result != Audio::kOK)
        return Fail(result, "Sound system failed to getting number of drivers fails ... ", LogMode::kError);
    // With no driver the system is switched to no-sound output, so init can still succeed and the
    // rest of the engine keeps a working system.
    if (drivers == 0)
    {
        Audio::OutputType output = Audio::kOutputNoSound;
        m_System->getOutput(&output);
        // A stepped output without a driver stays stepped: the run's time drives it.
        if (output != Audio::kOutputNoSoundNRT)
        {
            result = m_System->setOutput(Audio::kOutputNoSound);
            if (result != Audio::kOK)
                return Fail(result, "Sound system failed to initialize nosound device... ", LogMode::kError);
        }
    }
    int driver = 0;
    m_System->getDriver(&driver);
    result = m_System->getDriverCaps(driver, &m_DriverCaps, nullptr, &m_DriverSpeakerMode);
    if (result != Audio::kOK)
        return Fail(result, "Sound system failed to get driver capabilities ... ", LogMode::kError);
    m_ActiveSpeakerMode = m_DefaultSpeakerMode;
    // Mode 7 is encoded into stereo, so it stays on a stereo device.
    if (m_DriverSpeakerMode < m_DefaultSpeakerMode && m_DefaultSpeakerMode != 7)
        m_ActiveSpeakerMode = m_DriverSpeakerMode;
    result = m_System->setSpeakerMode(m_ActiveSpeakerMode);
    if (result != Audio::kOK)
        Fail(result, "Sound system failed to set speaker mode ... ", LogMode::kWarning);
    ExtraDriverData extra{};
    // The override changes the category from 1 to 2 and turns mixing with other sound off.
    extra.category = s_OverrideIPodMusic ? 2 : 1;
    extra.forceSpeakerOutput = 0;
    extra.mixWithOthers = s_OverrideIPodMusic ? 0 : 1;
    // Zero keeps the system's own DSP buffer size.
    if (m_DSPBufferSize != 0)
    {
        result = m_System->setDSPBufferSize(unsigned(m_DSPBufferSize), 4);
        if (result != Audio::kOK)
            return Fail(result, "Sound system failed to set DSP Buffer size ... ", LogMode::kError);
    }
    result = m_System->init(Audio::kMaxChannels, 0, &extra, sizeof(extra));
    if (result != Audio::kOK)
        return Fail(result, "Sound system failed to initialize ... ", LogMode::kError);
    return true;
}

// Order matters: sources, listener filters, script filters and reverb zones let go of their
// channels and units first, then the bypass group, then every clip's sounds, and last the system
// is closed. m_System stays set so InitSoundSystem can reopen it. The script buffers are dropped
// even when there is no system.
void AudioManager::CloseSoundSystem()
{
    if (m_System != nullptr)
    {
        for (AudioSource* source : AllObjectsOf<AudioSource>(AudioSource::GetClassIDStatic()))
            source->Cleanup();
        for (AudioListener* listener : AllObjectsOf<AudioListener>(AudioListener::GetClassIDStatic()))
            listener->CleanupFilters();
        if (const AudioCustomFilterHooks* hooks = GetAudioCustomFilterHooks())
            for (Behaviour* behaviour : AllObjectsOf<Behaviour>(kMonoBehaviourID))
                hooks->cleanup(*behaviour);
        for (AudioReverbZone* zone : AllObjectsOf<AudioReverbZone>(AudioReverbZone::GetClassIDStatic()))
            zone->Cleanup();
        if (m_BypassGroup != nullptr)
            m_BypassGroup->release();
        m_BypassGroup = nullptr;
        m_MasterGroup = nullptr;
        for (AudioClip* clip : AllObjectsOf<AudioClip>(AudioClip::GetClassIDStatic()))
            clip->ReleaseSounds();
        m_System->close();
    }
    m_ScriptBuffers.reset();
}

// Rebuilds everything after a restart: clips reload their data, sources run their after-load step
// again, reverb zones re-create their units, script filters get new units, and listeners apply
// filters last so those units end up at the end of the master group.
void AudioManager::ReloadSounds()
{
    CloseSoundSystem();
    InitSoundSystem();
    for (AudioClip* clip : AllObjectsOf<AudioClip>(AudioClip::GetClassIDStatic()))
        clip->ReloadFromDisk();
    for (AudioSource* source : AllObjectsOf<AudioSource>(AudioSource::GetClassIDStatic()))
        source->OnAfterLoad(0);
    // The lists are circular around a root node; a next pointer equal to the root marks the end
    // and is turned into nullptr.
    for (ListNode<AudioReverbZone>* node = m_ReverbZones.First(); node != nullptr;
         node = node->GetNextNode() != &m_ReverbZones.Root() ? node->GetNextNode() : nullptr)
        node->GetData()->Init();
    // Script filters get new units, bypassed while their behaviour is off.
    if (const AudioCustomFilterHooks* hooks = GetAudioCustomFilterHooks())
        for (Behaviour* behaviour : AllObjectsOf<Behaviour>(kMonoBehaviourID))
            if (Audio::DSP* dsp = hooks->getDSP(*behaviour, true))
                dsp->setBypass(!behaviour->GetEnabled());
    for (ListNode<AudioListener>* node = m_Listeners.First(); node != nullptr;
         node = node->GetNextNode() != &m_Listeners.Root() ? node->GetNextNode() : nullptr)
        node->GetData()->ApplyFilters();
}

// Only a change in the device list is handled. With at least one driver the system switches to
// driver 0; with none it keeps its current output. A failed switch is logged under its own
// location and its result returned.
Audio::Result AudioManager::SystemCallback(Audio::System* system, Audio::SystemCallbackType type, void*, void*)
{
    if (type != Audio::kSystemCallbackDeviceListChanged)
        return Audio::kOK;
    int drivers = 0;
    Audio::Result result = system->getNumDrivers(&drivers);
    if (result != Audio::kOK)
        return result;
    if (drivers == 0)
        return Audio::kOK;
    result = system->setDriver(0);
    if (result == Audio::kOK)
        return Audio::kOK;
    LogStringWithLocation(std::string("Sound system failed to initialize default device...(") +
                              AudioResultText(result) + ")",
                          0, "Runtime/Audio/AudioManager.Callbacks", __LINE__, LogMode::kError, 0, 0);
    return result;
}

// info is taken by value, so the tweaks below stay local. Streams suggested as MPEG go to the
// queue decoder instead, with the policy 0 when the hardware decoder is wanted and 1 otherwise. If
// that yields a format error, the call is tried once more as MPEG. On failure the error is kept
// and nullptr returned; every sound made here starts with looping off.
Audio::Sound* AudioManager::CreateSound(const char* nameOrData, Audio::CreateSoundExInfo info, Audio::Mode mode,
                                        bool useHardwareDecoder)
{
    if (m_System == nullptr)
        return nullptr;
    if (mode & Audio::kCreateStream)
    {
        if (info.suggestedsoundtype == Audio::kTypeMPEG)
            info.suggestedsoundtype = Audio::kTypeAudioQueue;
        info.audioqueuepolicy = useHardwareDecoder ? 0 : 1;
    }
    Audio::Sound* sound = nullptr;
    Audio::Result result = m_System->createSound(nameOrData, mode, &info, &sound);
    if (result == Audio::kErrFormat)
    {
        info.suggestedsoundtype = Audio::kTypeMPEG;
        result = m_System->createSound(nameOrData, mode, &info, &sound);
    }
    if (result != Audio::kOK)
    {
        KeepError(result);
        return nullptr;
    }
    sound->setMode(Audio::kLoopOff);
    return sound;
}

namespace
{
// Read state for one opened download, made in WWWFileOpen and deleted in WWWFileClose. position is
// the next byte to read from the partial data; estimatedSize is the size reported at open and the
// limit for seeks.
struct WWWFileCursor
{
    AudioDownload* download;
    UInt32 position;
    UInt32 estimatedSize;
};

// The size a partial download will have: the bytes so far over the progress, while that is a usable number.
UInt32 EstimateSize(size_t partialSize, float progress)
{
    // E.g. 25000 bytes at progress 0.25 give 100000. Progress of 0, a non-finite result or
    // anything above the UInt32 range falls back to the bytes received so far, capped at the
    // UInt32 maximum.
    const double estimate = double(partialSize) / double(progress);
    if (!(progress > 0.0f) || !std::isfinite(estimate) || estimate > 4294967295.0)
        return UInt32(std::min<size_t>(partialSize, 0xFFFFFFFFu));
    return UInt32(estimate);
}
} // namespace

// The name is really the download pointer given to createSound in CreateSoundFromWWW. Size and
// progress are read under the download's lock so they match. With no bytes yet the open reports
// not-ready; otherwise the download becomes the handle and a fresh cursor the user data.
Audio::Result WWWFileOpen(const char* name, int, unsigned int* fileSize, void** handle, void** userData)
{
    if (name == nullptr || fileSize == nullptr || handle == nullptr || userData == nullptr)
        return Audio::kErrInvalidParam;
    AudioDownload* download = reinterpret_cast<AudioDownload*>(const_cast<char*>(name));
    download->LockPartialData();
    const size_t partial = download->GetPartialSize();
    const float progress = download->GetProgress();
    download->UnlockPartialData();
    if (partial == 0)
        return Audio::kErrNotReady;
    WWWFileCursor* cursor = new WWWFileCursor{download, 0, EstimateSize(partial, progress)};
    *handle = download;
    *userData = cursor;
    *fileSize = cursor->estimatedSize;
    return Audio::kOK;
}

// Deletes the cursor made by WWWFileOpen; the download itself is not touched.
Audio::Result WWWFileClose(void* handle, void* userData)
{
    if (handle == nullptr)
        return Audio::kErrInvalidParam;
    delete static_cast<WWWFileCursor*>(userData);
    return Audio::kOK;
}

// Copies from the cursor up to what has arrived, holding the lock across the copy so the data
// pointer stays valid. A short read reports end of file. E.g. 10000 bytes received, position 8000,
// 4096 asked: 2000 are copied, the position becomes 10000 and the result is EOF. A position past
// the received data, reachable after a seek, gives not-ready.
Audio::Result WWWFileRead(void* handle, void* buffer, unsigned int byteCount, unsigned int* bytesRead, void* userData)
{
    if (handle == nullptr || userData == nullptr || bytesRead == nullptr)
        return Audio::kErrInvalidParam;
    WWWFileCursor& cursor = *static_cast<WWWFileCursor*>(userData);
    AudioDownload& download = *cursor.download;
    download.LockPartialData();
    const UInt8* data = download.GetPartialData();
    const size_t size = download.GetPartialSize();
    if (size < cursor.position)
    {
        download.UnlockPartialData();
        return Audio::kErrNotReady;
    }
    const size_t count = std::min<size_t>(size - cursor.position, byteCount);
    if (count > 0)
        std::memcpy(buffer, data + cursor.position, count);
    download.UnlockPartialData();
    *bytesRead = unsigned(count);
    cursor.position += UInt32(count);
    return count < byteCount ? Audio::kErrFileEOF : Audio::kOK;
}

// Clips that stream while downloading cannot seek, and no seek may pass the size estimated at
// open. Otherwise only the cursor moves; WWWFileRead checks whether the data is there yet.
Audio::Result WWWFileSeek(void* handle, unsigned int position, void* userData)
{
    if (handle == nullptr || userData == nullptr)
        return Audio::kErrInvalidParam;
    WWWFileCursor& cursor = *static_cast<WWWFileCursor*>(userData);
    AudioClip* clip = cursor.download->GetAudioClip();
    if (clip != nullptr && clip->StreamsWhileDownloading())
        return Audio::kErrFileCouldNotSeek;
    if (position > cursor.estimatedSize)
        return Audio::kErrFileCouldNotSeek;
    cursor.position = position;
    return Audio::kOK;
}

// The download pointer is passed as the sound's name together with the four file callbacks, so
// every read goes through the cursor functions above instead of a file. Sounds are always
// software-mixed, stream or sample by the flag, and raw data also gets the raw-open flag.
Audio::Sound* AudioManager::CreateSoundFromWWW(AudioDownload* download, bool threeD, int soundType, int format,
                                               int frequency, int channels, bool stream)
{
    if (m_System == nullptr || download == nullptr)
        return nullptr;
    Audio::CreateSoundExInfo info{};
    info.cbsize = sizeof(info);
    info.decodebuffersize = 16384;
    info.format = Audio::SoundFormat(format);
    info.defaultfrequency = frequency;
    info.numchannels = channels;
    info.suggestedsoundtype = Audio::SoundType(soundType);
    info.userdata = download;
    info.useropen = WWWFileOpen;
    info.userclose = WWWFileClose;
    info.userread = WWWFileRead;
    info.userseek = WWWFileSeek;
    Audio::Mode mode = (stream ? Audio::kCreateStream : Audio::kCreateSample) |
                       (threeD ? Audio::k3D | Audio::kSoftware : Audio::k2D | Audio::kSoftware);
    if (soundType == Audio::kTypeMPEG)
        mode |= 0x4008002;
    else
        mode |= 0x6000002 | (soundType == Audio::kTypeRaw ? Audio::kOpenRaw : 0);
    Audio::Sound* sound = nullptr;
    const Audio::Result result = m_System->createSound(reinterpret_cast<const char*>(download), mode, &info, &sound);
    if (result != Audio::kOK)
    {
        KeepError(result);
        return nullptr;
    }
    sound->setMode(Audio::kLoopOff);
    return sound;
}

// A PCM16 sound with no file, filled by QueuedPCMReadCallback with the clip as user data. The
// length is cut down to whole frames of 2 bytes per channel: with 2 channels a frame is 4 bytes
// and 2147483647 becomes 2147483644; a channel count of 0 or less counts as 1.
Audio::Sound* AudioManager::CreateSoundFromQueue(AudioClip* clip, bool threeD)
{
    if (m_System == nullptr || clip == nullptr)
        return nullptr;
    Audio::CreateSoundExInfo info{};
    info.cbsize = sizeof(info);
    info.length = 0;
    info.numchannels = int(clip->GetChannelCount());
    info.defaultfrequency = int(clip->GetFrequency());
    info.format = Audio::kFormatPCM16;
    info.decodebuffersize = 4096;
    info.pcmreadcallback = QueuedPCMReadCallback;
    info.userdata = clip;
    // A queue has no end: its length is as long as the sound system counts.
    info.length = 0x7FFFFFFF - 0x7FFFFFFF % unsigned(std::max(1, info.numchannels) * 2);
    const Audio::Mode mode = threeD ? 0x060004D2 : 0x060004CA;
    Audio::Sound* sound = nullptr;
    const Audio::Result result = m_System->createSound(nullptr, mode, &info, &sound);
    if (result != Audio::kOK)
    {
        KeepError(result);
        return nullptr;
    }
    sound->setMode(Audio::kLoopOff);
    return sound;
}

// Returns a default Channel when there is no system or sound, or when playing fails, in which case
// the error is also kept; the system picks a free channel.
Audio::Channel AudioManager::PlaySound(Audio::Sound* sound, bool paused)
{
    Audio::Channel channel;
    if (m_System == nullptr || sound == nullptr)
        return channel;
    const Audio::Result result = m_System->playSound(Audio::kChannelFree, sound, paused, &channel);
    if (result != Audio::kOK)
        KeepError(result);
    return channel;
}

// Scheduled sources are started first so they join the playing list before it is stepped.
// Listeners, sources and zones are stepped before the system update, so positions set this frame
// apply to that update. Each loop takes the next node before calling Update, so an element that
// leaves its list during its update does not end the walk.
void AudioManager::Update()
{
    if (m_System == nullptr)
        return;
    ProcessScheduledSources();
    for (ListNode<AudioListener>* node = m_Listeners.First(); node != nullptr;)
    {
        ListNode<AudioListener>* next = node->GetNextNode() != &m_Listeners.Root() ? node->GetNextNode() : nullptr;
        node->GetData()->Update();
        node = next;
    }
    for (ListNode<AudioSource>* node = m_Sources.First(); node != nullptr;)
    {
        ListNode<AudioSource>* next = node->GetNextNode() != &m_Sources.Root() ? node->GetNextNode() : nullptr;
        node->GetData()->Update();
        node = next;
    }
    for (ListNode<AudioReverbZone>* node = m_ReverbZones.First(); node != nullptr;)
    {
        ListNode<AudioReverbZone>* next = node->GetNextNode() != &m_ReverbZones.Root() ? node->GetNextNode() : nullptr;
        node->GetData()->Update();
        node = next;
    }
    m_System->update();
    // A stepped output moves on by the frame's time: a fixed time step writes the same output every run.
    if (TimeManager* time = GetTimeManagerPtr())
    {
        const double now = time->GetRealtimeSinceStartup();
        // Only a positive real-time gap since the last frame is advanced, e.g. last 10.000 s and
        // now 10.016 s advance 0.016 s; the first frame after a start only records the time.
        if (m_LastAdvance >= 0.0 && now > m_LastAdvance)
            m_System->advance(now - m_LastAdvance);
        m_LastAdvance = now;
    }
}

// Only listeners and sources have a fixed step; reverb zones are stepped in Update alone. The next
// node is again taken before each call.
void AudioManager::FixedUpdate()
{
    if (m_System == nullptr)
        return;
    for (ListNode<AudioListener>* node = m_Listeners.First(); node != nullptr;)
    {
        ListNode<AudioListener>* next = node->GetNextNode() != &m_Listeners.Root() ? node->GetNextNode() : nullptr;
        node->GetData()->FixedUpdate();
        node = next;
    }
    for (ListNode<AudioSource>* node = m_Sources.First(); node != nullptr;)
    {
        ListNode<AudioSource>* next = node->GetNextNode() != &m_Sources.Root() ? node->GetNextNode() : nullptr;
        node->GetData()->FixedUpdate();
        node = next;
    }
}

// Needs a live system; it is only called from Update after that check. The DSP lock makes every
// delay count from one clock reading. The 64-bit clock comes as two 32-bit halves, so the low
// words are added and an overflow carries into the high word: low 0xFFFFFF00 plus 0x200 gives low
// 0x100 and high one larger. A delay of 0 sets no start time. Each channel takes the source's
// paused flag, its play node joins the playing list, and the scheduled list is emptied at the end.
void AudioManager::ProcessScheduledSources()
{
    m_System->lockDSP();
    unsigned int high = 0, low = 0;
    m_System->getDSPClock(&high, &low);
    for (ListNode<AudioSource>* node = m_ScheduledSources.First(); node != nullptr;
         node = node->GetNextNode() != &m_ScheduledSources.Root() ? node->GetNextNode() : nullptr)
    {
        AudioSource& source = *node->GetData();
        Audio::Channel channel = source.GetChannel();
        const UInt64 delay = source.GetScheduledDelay();
        if (delay != 0)
        {
            const UInt32 delayLow = UInt32(delay), delayHigh = UInt32(delay >> 32);
            const UInt32 startLow = low + delayLow;
            const UInt32 startHigh = high + delayHigh + (startLow < low ? 1u : 0u);
            channel.setDelay(Audio::kDelayDSPClockStart, startHigh, startLow);
        }
        channel.setPaused(source.GetPausedFlag());
        m_Sources.PushBack(source.GetPlayNode());
    }
    m_System->unlockDSP();
    m_ScheduledSources.Clear();
}

// Pausing moves each playing source's node to the paused list and pauses every source's one-shots.
// Resuming plays each paused source again and then resumes all one-shots.
void AudioManager::SetPause(bool pause)
{
    m_IsPaused = pause;
    if (pause)
    {
        for (ListNode<AudioSource>* node = m_Sources.First(); node != nullptr;)
        {
            ListNode<AudioSource>* next = node->GetNextNode() != &m_Sources.Root() ? node->GetNextNode() : nullptr;
            AudioSource& source = *node->GetData();
            if (source.IsPlaying())
            {
                source.Pause();
                m_PausedSources.PushBack(source.GetPlayNode());
            }
            source.PauseOneShots();
            node = next;
        }
        return;
    }
    // The loop runs until the paused list is empty; a node that Play left in place is moved by
    // hand, else the loop would never end.
    while (ListNode<AudioSource>* node = m_PausedSources.First())
    {
        AudioSource& source = *node->GetData();
        source.Play(0);
        if (m_PausedSources.First() == node)
            m_Sources.PushBack(*node); // a source that could not resume still leaves the paused list
    }
    for (ListNode<AudioSource>* node = m_Sources.First(); node != nullptr;
         node = node->GetNextNode() != &m_Sources.Root() ? node->GetNextNode() : nullptr)
        node->GetData()->UnpauseOneShots();
}

// The last listener added is the one in use; with none, nullptr.
AudioListener* AudioManager::GetAudioListener() const
{
    ListNode<AudioListener>* last = m_Listeners.Last();
    return last != nullptr ? last->GetData() : nullptr;
}

void AudioManager::AddAudioListener(AudioListener& listener)
{
    m_Listeners.PushBack(listener.GetNode());
}

// Unlinks the node from whatever list holds it.
void AudioManager::RemoveAudioListener(AudioListener& listener)
{
    listener.GetNode().RemoveFromList();
}

void AudioManager::AddReverbZone(AudioReverbZone& zone)
{
    m_ReverbZones.PushBack(zone.GetNode());
}

void AudioManager::AddSource(AudioSource& source)
{
    m_Sources.PushBack(source.GetPlayNode());
}

// Both nodes are unlinked, so a source removed before the next Update is never started by
// ProcessScheduledSources.
void AudioManager::RemoveSource(AudioSource& source)
{
    source.GetScheduleNode().RemoveFromList();
    source.GetPlayNode().RemoveFromList();
}

// The halves are joined into one 64-bit delay, e.g. high 1 and low 5 give 4294967301. The source
// leaves the playing list until ProcessScheduledSources puts it back.
void AudioManager::ScheduleSource(AudioSource& source, UInt32 delayLow, UInt32 delayHigh)
{
    source.GetPlayNode().RemoveFromList();
    source.SetScheduledDelay(UInt64(delayHigh) << 32 | delayLow);
    m_ScheduledSources.PushBack(source.GetScheduleNode());
}

// Sets listener 0 only; the system takes forward before up, the reverse of the parameter order.
void AudioManager::UpdateListener(const Audio::Vector& position, const Audio::Vector& velocity, const Audio::Vector& up,
                                  const Audio::Vector& forward)
{
    if (m_System != nullptr)
        m_System->set3DListenerAttributes(0, &position, &velocity, &forward, &up);
}

// An automatic mode is resolved in place through the reference, so the caller's stored value keeps
// the result; without a game object it becomes dynamic. Returns whether the resolved mode equals
// the asked step.
bool AudioManager::IsVelocityUpdateStep(int& mode, Vezud::GameObject* gameObject, AudioVelocityUpdateMode step)
{
    if (mode == kVelocityUpdateModeAuto)
        mode = gameObject != nullptr ? GetAutomaticUpdateMode(*gameObject) : kVelocityUpdateModeDynamic;
    return mode == step;
}

// Fixed when the object or any ancestor in its transform chain has a component derived from the
// rigidbody class, dynamic otherwise.
AudioVelocityUpdateMode AudioManager::GetAutomaticUpdateMode(Vezud::GameObject& gameObject)
{
    if (gameObject.QueryComponentDerived(kRigidbodyClassID) != nullptr)
        return kVelocityUpdateModeFixed;
    Transform* transform = static_cast<Transform*>(gameObject.QueryComponentExact(Transform::GetClassIDStatic()));
    for (Transform* father = transform != nullptr ? transform->GetParent() : nullptr; father != nullptr;
         father = father->GetParent())
    {
        if (father->GetGameObjectPtr() != nullptr &&
            father->GetGameObjectPtr()->QueryComponentDerived(kRigidbodyClassID) != nullptr)
            return kVelocityUpdateModeFixed;
    }
    return kVelocityUpdateModeDynamic;
}

// nullptr when the manager slot is empty or holds a manager of another type.
AudioManager* GetAudioManagerPtr()
{
    GameManager* manager = ManagerAtIndex(ManagerContext::kAudioManager);
    if (manager == nullptr || !manager->IsDerivedFrom(AudioManager::GetClassIDStatic()))
        return nullptr;
    return static_cast<AudioManager*>(manager);
}

// These entry points do nothing while no audio manager exists.
void AudioManagerFixedUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->FixedUpdate();
}

void AudioManagerUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->Update();
}

void AudioManagerSetPause(bool paused)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPause(paused);
}
