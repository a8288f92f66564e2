// The outputs: SDL2's audio device, the null output and the WAV-file sink, in real time or stepped by the caller.

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "Platform/Audio/AudioInternal.h"

namespace Audio
{
namespace
{
// Drives the mixer toward the output chosen by system.output. An SDL audio device pulls blocks
// through SDLCallback; every other output gets a thread that calls RenderBlock, which mixes one
// block under system.lock and appends it to the WAV file when one is open. The real-time thread
// renders one block per block duration on a steady clock. The stepped thread renders only the
// blocks AdvanceOutput queues in pendingBlocks, then signals threadDone. StartOutput resets the
// step counters and opens the device, or the file and a thread; StopOutput closes the device,
// joins the thread and closes the file last.
bool IsWavOutput(OutputType output)
{
    return output == kOutputWavWriter || output == kOutputWavWriterNRT;
}

// Safe to call repeatedly: the subsystem is initialised once, and sdlAudio records whether that
// worked, so CountDrivers, DriverName and StartOutput can each call it first.
bool StartSDLAudio(System::Data& system)
{
    if (system.sdlAudio)
        return true;
    system.sdlAudio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return system.sdlAudio;
}

// sdlAudio is cleared in every case, so a later StartSDLAudio tries the initialisation again.
void StopSDLAudio(System::Data& system)
{
    if (system.sdlAudio)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    system.sdlAudio = false;
}

// One block into the mix buffer and on to the WAV file, if any.
void RenderBlock(System::Data& system)
{
    {
        // Only the mix holds the recursive lock; the file write below runs after it is released.
        std::lock_guard<std::recursive_mutex> guard(system.lock);
        MixBlock(system, system.mixBuffer.data());
    }
    if (system.wavFile != nullptr)
        sf_writef_float(static_cast<SNDFILE*>(system.wavFile), system.mixBuffer.data(), sf_count_t(system.blockLength));
}

// SDL asks for a byte count that need not match a block, so carry keeps the unread rest of the
// last block between calls. With 1536-float blocks and a 2048-float request, one call copies a
// whole block plus 512 floats of the next, and the next call starts with the 1024 left over.
void SDLCallback(void* user, Uint8* stream, int length)
{
    System::Data& system = *static_cast<System::Data*>(user);
    float* out = reinterpret_cast<float*>(stream);
    // Counts floats, not frames: the device is opened as AUDIO_F32SYS.
    size_t wanted = size_t(length) / sizeof(float);
    while (wanted > 0)
    {
        // carryRead at or past the end, as after StartOutput clears carry, means the carried block
        // is used up.
        if (system.carryRead >= system.carry.size())
        {
            RenderBlock(system);
            system.carry.assign(system.mixBuffer.begin(), system.mixBuffer.end());
            system.carryRead = 0;
        }
        const size_t n = std::min(wanted, system.carry.size() - system.carryRead);
        std::memcpy(out, system.carry.data() + system.carryRead, n * sizeof(float));
        system.carryRead += n;
        out += n;
        wanted -= n;
    }
}

void RealTimeThread(System::Data& system)
{
    // Duration of one block: 1024 frames at 48000 Hz is about 21.3 ms.
    const auto blockTime = std::chrono::duration<double>(double(system.blockLength) / double(system.sampleRate));
    auto next = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(system.threadMutex);
    while (!system.threadStop)
    {
        // The thread mutex is released while rendering, so StopOutput can set threadStop without
        // waiting for the block.
        lock.unlock();
        RenderBlock(system);
        lock.lock();
        // next advances from its own previous value, not from now, so render time and late wakeups
        // do not add up to drift.
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(blockTime);
        // Returns early when StopOutput sets threadStop and notifies.
        system.threadWake.wait_until(lock, next, [&] { return system.threadStop; });
    }
}

void SteppedThread(System::Data& system)
{
    std::unique_lock<std::mutex> lock(system.threadMutex);
    for (;;)
    {
        // Sleeps until AdvanceOutput queues blocks or StopOutput asks to stop.
        system.threadWake.wait(lock, [&] { return system.threadStop || system.pendingBlocks > 0; });
        if (system.threadStop)
            break;
        while (system.pendingBlocks > 0)
        {
            lock.unlock();
            RenderBlock(system);
            lock.lock();
            // The count drops only after the block is written, so AdvanceOutput's wait ends after
            // the last queued block is in the file.
            --system.pendingBlocks;
        }
        system.threadDone.notify_all();
    }
    // A last notify on stop releases any AdvanceOutput still waiting; its predicate also accepts
    // threadStop.
    system.threadDone.notify_all();
}
} // namespace

bool IsSteppedOutput(OutputType output)
{
    return output == kOutputNoSoundNRT || output == kOutputWavWriterNRT;
}

int CountDrivers(System::Data& system)
{
    switch (system.output)
    {
    case kOutputAutoDetect:
    {
        if (!StartSDLAudio(system))
            return 0;
        const int count = SDL_GetNumAudioDevices(0);
        // -1: the list is unknown, only the default device can be opened.
        return count < 0 ? 1 : count;
    }
    case kOutputWavWriter:
    case kOutputWavWriterNRT:
        return 1;
    default:
        return 0;
    }
}

std::string DriverName(System::Data& system, int driver)
{
    if (system.output == kOutputAutoDetect)
    {
        const char* name = StartSDLAudio(system) ? SDL_GetAudioDeviceName(driver, 0) : nullptr;
        return name != nullptr ? name : "default";
    }
    if (IsWavOutput(system.output))
        return system.wavPath;
    return "";
}

Result StartOutput(System::Data& system)
{
    system.threadStop = false;
    system.pendingBlocks = 0;
    system.advancedSeconds = 0;
    system.advancedBlocks = 0;
    if (system.output == kOutputAutoDetect)
    {
        if (!StartSDLAudio(system))
            return kErrOutputInit;
        SDL_AudioSpec want{}, have{};
        want.freq = system.sampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        // SDL's buffer size is a Uint16, so the request is capped at 8192 frames; the carry in
        // SDLCallback absorbs any size the device settles on.
        want.samples = Uint16(std::min<unsigned>(system.blockLength, 8192));
        want.callback = SDLCallback;
        want.userdata = &system;
        const char* name = nullptr;
        // Driver 0 and below pass a null name, which opens SDL's default device.
        if (system.driver > 0)
            name = SDL_GetAudioDeviceName(system.driver, 0);
        system.sdlDevice = SDL_OpenAudioDevice(name, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (system.sdlDevice == 0)
            return kErrOutputInit;
        // Frequency changes are allowed, so the system adopts the rate the device actually runs
        // at.
        system.sampleRate = have.freq;
        system.carry.clear();
        system.carryRead = 0;
        // Baseline that PollDevices compares against.
        system.lastDeviceCount = SDL_GetNumAudioDevices(0);
        // Unpauses the device; from here SDL calls SDLCallback on its own thread, and this path
        // starts no thread of its own.
        SDL_PauseAudioDevice(system.sdlDevice, 0);
        return kOK;
    }
    if (IsWavOutput(system.output))
    {
        if (system.wavPath.empty())
            return kErrOutputInit;
        SF_INFO info{};
        info.samplerate = system.sampleRate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* file = sf_open(system.wavPath.c_str(), SFM_WRITE, &info);
        if (file == nullptr)
            return kErrOutputInit;
        // No peak chunk (it carries the time of writing): the same run writes the same bytes. The header stays
        // true after every block: a run that stops early leaves a readable file.
        sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
        sf_command(file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
        system.wavFile = file;
    }
    // Both the null output and the WAV outputs get a thread; the stepped kinds render nothing
    // until AdvanceOutput queues blocks.
    if (IsSteppedOutput(system.output))
        system.thread = std::thread(SteppedThread, std::ref(system));
    else
        system.thread = std::thread(RealTimeThread, std::ref(system));
    return kOK;
}

void StopOutput(System::Data& system)
{
    if (system.sdlDevice != 0)
    {
        SDL_CloseAudioDevice(system.sdlDevice);
        system.sdlDevice = 0;
    }
    StopSDLAudio(system);
    if (system.thread.joinable())
    {
        {
            std::lock_guard<std::mutex> guard(system.threadMutex);
            system.threadStop = true;
        }
        system.threadWake.notify_all();
        system.thread.join();
    }
    // The file is closed only after the thread has joined, so no RenderBlock can write to it
    // afterwards.
    if (system.wavFile != nullptr)
    {
        sf_close(static_cast<SNDFILE*>(system.wavFile));
        system.wavFile = nullptr;
    }
}

Result AdvanceOutput(System::Data& system, double seconds)
{
    if (!IsSteppedOutput(system.output))
        return kOK;
    std::unique_lock<std::mutex> lock(system.threadMutex);
    system.advancedSeconds += seconds;
    // Whole blocks up to the time the calls add up to: the same sequence of steps renders the same output.
    const uint64_t target = uint64_t(system.advancedSeconds * double(system.sampleRate) / double(system.blockLength));
    if (target <= system.advancedBlocks)
        return kOK;
    system.pendingBlocks += target - system.advancedBlocks;
    system.advancedBlocks = target;
    system.threadWake.notify_all();
    // Blocks the caller until every queued block has been rendered, or until the output stops.
    system.threadDone.wait(lock, [&] { return system.pendingBlocks == 0 || system.threadStop; });
    return kOK;
}

void PollDevices(System::Data& system)
{
    if (system.output != kOutputAutoDetect || !system.sdlAudio)
        return;
    const int count = SDL_GetNumAudioDevices(0);
    // Only a change in the device count is reported.
    if (count == system.lastDeviceCount)
        return;
    system.lastDeviceCount = count;
    if (system.callback != nullptr)
        system.callback(system.self, kSystemCallbackDeviceListChanged, nullptr, nullptr);
}
} // namespace Audio
