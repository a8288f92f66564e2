// Sound files from outside (clip data in built files) through sound creation from memory, as a sample, a stream
// and raw PCM, then one mixed block of each.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Platform/Audio/AudioInternal.h"

namespace
{
// Creates the audio system once and hands the same one to every run, through a static local set up
// by a lambda on the first call; the no-sound non-real-time output is set as the default before
// System_Create is called.
Audio::System* TheSystem()
{
    static Audio::System* system = []
    {
        Audio::OutputConfig config;
        config.output = Audio::kOutputNoSoundNRT;
        Audio::SetDefaultOutputConfig(config);
        Audio::System* created = nullptr;
        Audio::System_Create(&created);
        created->init(Audio::kMaxChannels, 0, nullptr);
        return created;
    }();
    return system;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // With fewer than two bytes there is no sound data after the choice byte.
    if (size < 2)
        return 0;
    Audio::System* system = TheSystem();
    // The one choice byte sets everything. For example, 0x81 gives kinds[1], a stream; the top bit
    // adds looping; format 1 + (32 % 5) = 3; channels 1 + (8 % 3) = 3; frequency 8000 + 1000 * 2 =
    // 10000.
    const uint8_t choice = data[0];
    Audio::CreateSoundExInfo info{};
    info.cbsize = sizeof(info);
    // The length counts only the bytes after the choice byte, which are what createSound is given.
    info.length = unsigned(size - 1);
    info.numchannels = 1 + (choice >> 4) % 3;
    info.defaultfrequency = 8000 + 1000 * (choice >> 6);
    info.format = Audio::SoundFormat(1 + (choice >> 2) % 5);
    const Audio::Mode kinds[] = {Audio::kCreateSample, Audio::kCreateStream, Audio::kCreateSample | Audio::kOpenRaw,
                                 Audio::kCreateCompressedSample};
    const Audio::Mode mode = Audio::kOpenMemory | kinds[choice & 3] | ((choice & 0x80) ? Audio::kLoopNormal : 0);
    Audio::Sound* sound = nullptr;
    // A file that createSound rejects ends the run here.
    if (system->createSound(reinterpret_cast<const char*>(data + 1), mode, &info, &sound) != Audio::kOK)
        return 0;
    Audio::Channel channel;
    if (system->playSound(Audio::kChannelFree, sound, false, &channel) == Audio::kOK)
    {
        // The playback rate is set to 1.5 times the default, 15000 for the example above, so the
        // sound is mixed at a rate other than its own.
        channel.setFrequency(float(info.defaultfrequency) * 1.5f);
        Audio::System::Data& state = Audio::Internal::Of(system);
        // The system's recursive lock is held while one block is mixed into its mix buffer.
        std::lock_guard<std::recursive_mutex> guard(state.lock);
        Audio::MixBlock(state, state.mixBuffer.data());
    }
    // The sound is released whether or not playSound succeeded.
    sound->release();
    return 0;
}
