// The system, its channels and channel groups, and the mixer.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/Audio/AudioInternal.h"

namespace Audio
{
namespace
{
// Default output settings shared by every later System_Create. The mutex lets
// SetDefaultOutputConfig and GetDefaultOutputConfig run from any thread, and each new System
// copies the values once, so later changes do not reach systems that already exist.
std::mutex s_ConfigMutex;
OutputConfig s_Config;

// The DSP lock is recursive, so a thread that holds it through lockDSP can still call methods that
// take it again without blocking itself.
typedef std::lock_guard<std::recursive_mutex> DSPLock;

// A channel handle keeps the slot index in its low 8 bits and the slot's generation above them, so
// a handle names one particular use of a slot and not just the slot.
constexpr uint32_t kSlotBits = 8;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;

// Multiplies the volumes from this group up through every parent. A muted group anywhere in the
// chain sets the running value to 0, and it stays 0 from then on. Example: a group at 0.5 under a
// master at 0.8 gives 0.4. MixSlot uses the result as a 3D channel's reverb send level.
float GroupGain(const ChannelGroup* group)
{
    float gain = 1.0f;
    for (; group != nullptr; group = Internal::Parent(const_cast<ChannelGroup*>(group)))
        gain = Internal::Mute(group) ? 0.0f : gain * Internal::Volume(group);
    return gain;
}

// Reads one channel of one interleaved frame as a float. Each integer format divides by 2 to the
// power of one less than its bit count, so full scale maps to about -1..1. Float samples pass
// through unchanged, and an unknown format reads as silence.
float SampleAt(const Sound::Data& sound, const uint8_t* frame, int channel)
{
    switch (sound.format)
    {
    case kFormatPCM8:
        // 8-bit samples are read as signed. Example: byte 0x80 is -128, which gives -1.0.
        return float(int8_t(frame[channel])) * (1.0f / 128.0f);
    case kFormatPCM16:
    {
        int16_t value;
        // memcpy reads the value without an unaligned or type-punned access into the byte buffer.
        std::memcpy(&value, frame + channel * 2, 2);
        return float(value) * (1.0f / 32768.0f);
    }
    case kFormatPCM24:
    {
        const uint8_t* p = frame + channel * 3;
        // The three little-endian bytes fill the top 24 bits of a 32-bit value, and shifting the
        // signed value down by 8 carries the sign back. Example: bytes 00 00 80 give -8388608,
        // which scales to -1.0.
        const int32_t value = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        return float(value) * (1.0f / 8388608.0f);
    }
    case kFormatPCM32:
    {
        int32_t value;
        std::memcpy(&value, frame + channel * 4, 4);
        // Scaled in double, so the full 32-bit value is divided before it is rounded to float.
        return float(double(value) * (1.0 / 2147483648.0));
    }
    case kFormatPCMFloat:
    {
        float value;
        std::memcpy(&value, frame + channel * 4, 4);
        return value;
    }
    default:
        return 0.0f;
    }
}

// Left and right of a frame in play order: wrapped into the sound when looping, silence outside it otherwise.
void FetchFrame(Sound::Data& sound, int64_t index, bool loop, float& left, float& right)
{
    const int64_t length = int64_t(sound.lengthFrames);
    left = right = 0.0f;
    // An empty sound yields silence for every index.
    if (length <= 0)
        return;
    if (sound.stream)
    {
        // For streams, only negative indices, and indices past the end when not looping, are
        // silent. Any other index, including one past the end of a looping stream, goes to
        // StreamFrames as it is.
        if (index < 0 || (!loop && index >= length))
            return;
        const float* frame = StreamFrames(sound, index, 1);
        left = frame[0];
        // A mono frame is copied to both sides.
        right = sound.channels > 1 ? frame[1] : frame[0];
        return;
    }
    if (loop)
        index = ((index % length) + length) % length;
    else if (index < 0 || index >= length)
        return;
    const int bytes = sound.bits / 8;
    // Byte offset = index × bytes per sample × channels. Example: frame 10 of a 16-bit stereo
    // sound starts at byte 40.
    const uint8_t* frame = sound.samples.data() + size_t(index) * size_t(bytes) * size_t(sound.channels);
    left = SampleAt(sound, frame, 0);
    right = sound.channels > 1 ? SampleAt(sound, frame, 1) : left;
}

// Catmull-Rom cubic between y1 (at t = 0) and y2 (at t = 1), with y0 and y3 setting the slopes. At
// t = 1 the coefficients sum to exactly y2, so adjacent segments join without a step.
float Cubic(float y0, float y1, float y2, float y3, float t)
{
    const float a = -0.5f * y0 + 1.5f * y1 - 1.5f * y2 + 0.5f * y3;
    const float b = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
    const float c = -0.5f * y0 + 0.5f * y2;
    return ((a * t + b) * t + c) * t + y1;
}

// Pitch 1 from a whole frame of a 16-bit or float sample: the frames straight into the mix.
template <class T, int Channels>
void MixRun(const T* in, float scale, float* out, int count, float gainLeft, float gainRight)
{
    const float left = gainLeft * scale, right = gainRight * scale;
    for (int i = 0; i < count; ++i)
    {
        const float l = float(in[i * Channels]);
        const float r = Channels == 2 ? float(in[i * Channels + 1]) : l;
        out[2 * i] += l * left;
        out[2 * i + 1] += r * right;
    }
}

// Fast path for pitch 1 that mixes count frames, starting at frame first, straight from the sample
// bytes. It handles only 16-bit and float data in mono or stereo. Any other combination returns
// false, and the caller then falls back to the interpolating path. The caller limits first + count
// to the sound's length.
bool MixDirect(const Sound::Data& sound, int64_t first, float* out, int count, float gainLeft, float gainRight)
{
    const uint8_t* base = sound.samples.data() + size_t(first) * size_t(sound.bits / 8) * size_t(sound.channels);
    if (sound.format == kFormatPCM16 && sound.channels == 1)
        MixRun<int16_t, 1>(reinterpret_cast<const int16_t*>(base), 1.0f / 32768.0f, out, count, gainLeft, gainRight);
    else if (sound.format == kFormatPCM16 && sound.channels == 2)
        MixRun<int16_t, 2>(reinterpret_cast<const int16_t*>(base), 1.0f / 32768.0f, out, count, gainLeft, gainRight);
    else if (sound.format == kFormatPCMFloat && sound.channels == 1)
        MixRun<float, 1>(reinterpret_cast<const float*>(base), 1.0f, out, count, gainLeft, gainRight);
    else if (sound.format == kFormatPCMFloat && sound.channels == 2)
        MixRun<float, 2>(reinterpret_cast<const float*>(base), 1.0f, out, count, gainLeft, gainRight);
    else
        return false;
    return true;
}

// Mixes count frames of a channel into out; false when the channel reached its end.
bool MixChannel(System::Data& system, ChannelSlot& slot, float* out, int count, float gainLeft, float gainRight)
{
    // Non-trivial path: walks the play position by step frames per output frame. It uses MixDirect
    // when the position is exactly on a frame at pitch 1, and otherwise uses four-tap cubic
    // interpolation. The position is kept in slot.position across blocks.
    Sound::Data& sound = Internal::Of(slot.sound);
    const int64_t length = int64_t(sound.lengthFrames);
    if (length <= 0)
        return false;
    const bool loop = (slot.mode & kLoopNormal) != 0;
    // Frames of source consumed per output frame. Example: a frequency of 22050 with no Doppler at
    // a 44100 system rate gives 0.5. A negative frequency gives a negative step, so the sound
    // plays backwards.
    const double step = double(slot.frequency) * double(slot.dopplerPitch) / double(system.sampleRate);
    int i = 0;
    while (i < count)
    {
        // A non-stream position outside the sound either ends the channel or is wrapped back in.
        // fmod keeps the sign of its first operand, so negative positions from backward play get
        // the length added. Example: length 100, position -0.5 becomes 99.5.
        if (!sound.stream && (slot.position >= double(length) || slot.position < 0))
        {
            if (!loop)
                return false;
            slot.position = std::fmod(slot.position, double(length));
            if (slot.position < 0)
                slot.position += double(length);
        }
        // A stream ends only when it is not looping. A looping stream's position keeps growing
        // past the length, and getPosition wraps it for reporting.
        if (sound.stream && (slot.position >= double(length) && !loop))
            return false;
        const double whole = std::floor(slot.position);
        // Direct copy only when pitch is exactly 1 and the position sits on a whole frame. A
        // fractional start stays on the cubic path, since each step of 1 keeps the fraction.
        if (!sound.stream && step == 1.0 && whole == slot.position)
        {
            const int64_t first = int64_t(whole);
            // Stops at the sound's end so MixDirect stays inside the data. Example: count 512, i
            // 0, length 300, first 100 gives a run of 200. The next pass then wraps the position
            // or ends the channel.
            const int run = int(std::min<int64_t>(count - i, length - first));
            if (MixDirect(sound, first, out + 2 * i, run, gainLeft, gainRight))
            {
                slot.position += run;
                i += run;
                continue;
            }
        }
        // Interpolates from frames index-1 through index+2 at fraction t. Example: position 10.25
        // reads frames 9 to 12 with t = 0.25. Taps outside the sound are wrapped or silent, as
        // decided by FetchFrame.
        const int64_t index = int64_t(whole);
        const float t = float(slot.position - whole);
        float l[4], r[4];
        for (int tap = 0; tap < 4; ++tap)
            FetchFrame(sound, index - 1 + tap, loop, l[tap], r[tap]);
        out[2 * i] += Cubic(l[0], l[1], l[2], l[3], t) * gainLeft;
        out[2 * i + 1] += Cubic(r[0], r[1], r[2], r[3], t) * gainRight;
        slot.position += step;
        ++i;
    }
    // true tells MixSlot that the channel still has material and its slot stays in use.
    return true;
}

// Builds the handle from the slot's current generation. Example: generation 3 at slot 5 gives 3 <<
// 8 | 5 = 773.
uint32_t HandleOf(const System::Data& system, int slot)
{
    return system.slots[slot].generation << kSlotBits | uint32_t(slot);
}
} // namespace

void SetDefaultOutputConfig(const OutputConfig& config)
{
    std::lock_guard<std::mutex> guard(s_ConfigMutex);
    s_Config = config;
}

OutputConfig GetDefaultOutputConfig()
{
    std::lock_guard<std::mutex> guard(s_ConfigMutex);
    return s_Config;
}

System* Internal::NewSystem()
{
    // The data keeps a pointer back to its System.
    System* system = new System();
    system->m_Data = new System::Data();
    system->m_Data->self = system;
    return system;
}

Sound* Internal::NewSound(System* system)
{
    Sound* sound = new Sound();
    sound->m_Data = new Sound::Data();
    sound->m_Data->system = system;
    return sound;
}

ChannelGroup* Internal::NewGroup(System* system, const char* name)
{
    ChannelGroup* group = new ChannelGroup();
    group->m_System = system;
    // A null name becomes an empty string.
    group->m_Name = name != nullptr ? name : "";
    return group;
}

// Turns a handle back into its slot only while the slot is active and still at the handle's
// generation. Example: 773 decodes to index 5 and generation 3. After a stop, an end or a steal
// the generation differs, so old handles get null.
ChannelSlot* Internal::Slot(const Channel& channel)
{
    if (channel.m_System == nullptr)
        return nullptr;
    System::Data& system = Of(channel.m_System);
    const uint32_t index = channel.m_Handle & kSlotMask;
    if (index >= uint32_t(system.maxChannels))
        return nullptr;
    ChannelSlot& slot = system.slots[index];
    if (!slot.active || slot.generation != channel.m_Handle >> kSlotBits)
        return nullptr;
    return &slot;
}

// Clears the back reference a sound or generator keeps to this slot, but only if it still points
// here. It then resets every field to its default and advances the generation, so all earlier
// handles go stale.
void FreeSlot(System::Data& system, int index)
{
    ChannelSlot& slot = system.slots[index];
    if (slot.sound != nullptr && Internal::Of(slot.sound).playingSlot == index)
        Internal::Of(slot.sound).playingSlot = -1;
    if (slot.generator != nullptr && Internal::Of(slot.generator).generatorSlot == index)
        Internal::Of(slot.generator).generatorSlot = -1;
    const uint32_t generation = slot.generation + 1;
    slot = ChannelSlot();
    // A generation must fit in the 24 bits above the slot index. Past 0xFFFFFF it restarts at 1,
    // skipping 0.
    slot.generation = generation == 0 || generation > (0xFFFFFFFFu >> kSlotBits) ? 1 : generation;
}

namespace
{
constexpr float kHalfPi = 1.57079632679f;

// The left and right gains of a channel: its volume over the 2D pan, blended by the pan level with the 3D
// panning (constant power, the centre at sqrt(1/2) each side) under the distance gain.
void ChannelGains(const ChannelSlot& slot, float& left, float& right)
{
    const float gain = slot.mute ? 0.0f : slot.volume;
    // 2D pan keeps the near side at full gain and fades the far side linearly. Example: pan 0.5
    // gives left 0.5 and right 1.0; pan 0 gives 1.0 on both sides.
    const float left2D = std::min(1.0f, 1.0f - slot.pan), right2D = std::min(1.0f, 1.0f + slot.pan);
    if (!(slot.mode & k3D))
    {
        left = gain * left2D;
        right = gain * right2D;
        return;
    }
    // Level 0 is pure 2D panning and level 1 is pure 3D; values in between blend the two.
    const float level = std::clamp(slot.panLevel, 0.0f, 1.0f);
    // Maps pan3D from -1..1 to an angle of 0..π/2. Example: pan3D -1 gives angle 0, so cos is 1 on
    // the left and sin is 0 on the right.
    const float angle = (std::clamp(slot.pan3D, -1.0f, 1.0f) + 1.0f) * 0.5f * kHalfPi;
    left = gain * ((1.0f - level) * left2D + level * std::cos(angle) * slot.gain3D);
    right = gain * ((1.0f - level) * right2D + level * std::sin(angle) * slot.gain3D);
}

// A generator channel: its unit over silence.
bool MixGenerator(System::Data& system, ChannelSlot& slot, float* out, int count, float gainLeft, float gainRight)
{
    // MixBlock keeps scratch at least twice the block length, and count never exceeds the block
    // length, so the block fits.
    std::vector<float>& block = system.scratch;
    // Zeroed so the generator writes onto silence and not onto the last channel's data.
    std::fill(block.begin(), block.begin() + 2 * count, 0.0f);
    RunDSP(system, *slot.generator, block.data(), count);
    for (int i = 0; i < count; ++i)
    {
        out[2 * i] += block[size_t(2 * i)] * gainLeft;
        out[2 * i + 1] += block[size_t(2 * i + 1)] * gainRight;
    }
    return true;
}

void MixSlot(System::Data& system, int index, float* out, uint64_t blockStart, int length, bool feedSend)
{
    ChannelSlot& slot = system.slots[index];
    // Scheduled start. Example: blockStart 1000, length 512, startClock 1200 gives begin 200. A
    // startClock at 1512 or later skips this block.
    int begin = 0;
    if (slot.startClock > blockStart)
    {
        if (slot.startClock >= blockStart + uint64_t(length))
            return;
        begin = int(slot.startClock - blockStart);
    }
    int end = length;
    // An endClock of 0 means no scheduled end.
    if (slot.endClock != 0 && slot.endClock < blockStart + uint64_t(length))
        end = slot.endClock > blockStart + uint64_t(begin) ? int(slot.endClock - blockStart) : begin;
    float gainLeft = 0, gainRight = 0;
    ChannelGains(slot, gainLeft, gainRight);
    bool going;
    // A 3D channel with the reverb send on is mixed into its own block first. The dry signal goes
    // into the group, and a copy scaled by GroupGain goes into sendBuffer.
    if (feedSend)
    {
        // Through a block of its own: into the group and, under the groups' volumes, into the reverb send.
        float* own = system.sendWet.data();
        // sendWet is reused by each such channel and zeroed each time, so earlier channels do not
        // leak into this one.
        std::fill(own, own + 2 * length, 0.0f);
        going = slot.generator != nullptr
                    ? MixGenerator(system, slot, own + 2 * begin, end - begin, gainLeft, gainRight)
                    : MixChannel(system, slot, own + 2 * begin, end - begin, gainLeft, gainRight);
        // The send scales the already-gained channel by the product of group volumes, in place of
        // the group volumes MixGroup applies on the dry side.
        const float send = GroupGain(slot.group);
        for (int i = 2 * begin; i < 2 * end; ++i)
        {
            out[i] += own[i];
            system.sendBuffer[size_t(i)] += own[i] * send;
        }
    }
    else if (slot.generator != nullptr)
        going = MixGenerator(system, slot, out + 2 * begin, end - begin, gainLeft, gainRight);
    else
        going = MixChannel(system, slot, out + 2 * begin, end - begin, gainLeft, gainRight);
    // The slot is freed when the source ended, or when endClock fell inside this block. Frames
    // before endClock are still mixed first.
    if (!going || (slot.endClock != 0 && end < length))
        FreeSlot(system, index);
}

// A group's channels and child groups into its buffer, through its chain, then into out at its volume.
void MixGroup(System::Data& system, ChannelGroup* group, float* out, uint64_t blockStart, int length)
{
    // A paused group skips its own channels and its whole subtree, so nothing below it reaches
    // out.
    if (Internal::Paused(group))
        return;
    std::vector<float>& buffer = Internal::Buffer(group);
    // Each group has its own buffer, resized and zeroed every block.
    buffer.assign(size_t(2 * length), 0.0f);
    // sendLevel was set by MixBlock before it called into the master, so every group sees the same
    // value this block.
    const bool send = system.sendLevel > 0.0f;
    for (int index = 0; index < system.maxChannels; ++index)
    {
        const ChannelSlot& slot = system.slots[index];
        if (slot.active && !slot.paused && slot.group == group)
            MixSlot(system, index, buffer.data(), blockStart, length, send && (slot.mode & k3D));
    }
    // Child groups are found by scanning parent pointers. Each child adds its output, after its
    // own volume, into this buffer, so volumes along a chain multiply.
    for (size_t i = 0; i < system.groups.size(); ++i)
        if (Internal::Parent(system.groups[i]) == group)
            MixGroup(system, system.groups[i], buffer.data(), blockStart, length);
    // The reverb send is mixed into the master after all channels and groups have been mixed, and
    // before the master's DSP chain runs.
    if (group == system.master && send)
        MixReverbSend(system, buffer.data(), length);
    // DSPs run in list order; addDSP appends, so the newest unit runs last.
    for (DSP* dsp : Internal::DSPs(group))
        RunDSP(system, *dsp, buffer.data(), length);
    const float gain = Internal::Mute(group) ? 0.0f : Internal::Volume(group);
    for (int i = 0; i < 2 * length; ++i)
        out[i] += buffer[size_t(i)] * gain;
}

float Length(const Vector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float Dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
} // namespace

// Mixes one block of interleaved stereo into out. The steps are: zero out, make sure scratch is
// large enough, pick the reverb send, prepare the send buffers, mix down from the master group,
// then advance the clock. blockStart is the clock before this block, so the scheduled starts and
// ends in MixSlot compare against it.
void MixBlock(System::Data& system, float* out)
{
    const int length = int(system.blockLength);
    std::fill(out, out + 2 * length, 0.0f);
    // scratch only grows, and it is never shrunk.
    if (system.scratch.size() < size_t(2 * length))
        system.scratch.assign(size_t(2 * length), 0.0f);
    // The strongest active reverb object around the listener sets the send.
    system.sendLevel = 0.0f;
    for (const Reverb* reverb : system.reverbs)
    {
        bool active = false;
        Vector position{};
        float minDistance = 0, maxDistance = 0;
        reverb->getActive(&active);
        reverb->get3DAttributes(&position, &minDistance, &maxDistance);
        if (!active)
            continue;
        const Vector offset{position.x - system.listener[0].x, position.y - system.listener[0].y,
                            position.z - system.listener[0].z};
        const float distance = Length(offset);
        // Linear falloff between the reverb's distances. Example: min 10, max 30, distance 20
        // gives (30 - 20) / 20 = 0.5. Because the comparison below is strict, the earlier reverb
        // wins a tie.
        const float weight = distance <= minDistance   ? 1.0f
                             : distance >= maxDistance ? 0.0f
                                                       : (maxDistance - distance) / (maxDistance - minDistance);
        if (weight > system.sendLevel)
        {
            system.sendLevel = weight;
            reverb->getProperties(&system.sendProperties);
        }
    }
    if (system.sendLevel > 0.0f)
    {
        // Send buffers are sized and zeroed only when some reverb is audible. Otherwise MixGroup
        // passes feedSend false and never touches them.
        system.sendBuffer.assign(size_t(2 * length), 0.0f);
        system.sendWet.assign(size_t(2 * length), 0.0f);
    }
    // Before init the master is null, so the block stays silent while the clock still advances.
    if (system.master != nullptr)
        MixGroup(system, system.master, out, system.clock, length);
    system.clock += uint64_t(length);
}

// For each active 3D slot, recomputes the distance gain, the 3D pan and the Doppler pitch from
// listener entries 0 to 3: position, velocity, forward and up. update calls this under the lock,
// and ChannelGains and MixChannel read the results.
void Update3D(System::Data& system)
{
    const Vector& listener = system.listener[0];
    const Vector& listenerVelocity = system.listener[1];
    const Vector& forward = system.listener[2];
    const Vector& up = system.listener[3];
    // right = up × forward. Example: up (0,1,0) and forward (0,0,1) give (1,0,0). When up and
    // forward are parallel or zero, the x axis is used.
    Vector right{up.y * forward.z - up.z * forward.y, up.z * forward.x - up.x * forward.z,
                 up.x * forward.y - up.y * forward.x};
    const float rightLength = Length(right);
    if (rightLength > 0.00001f)
        right = {right.x / rightLength, right.y / rightLength, right.z / rightLength};
    else
        right = {1, 0, 0};
    // The speed of sound in world units, scaled by the distance factor.
    const float speed = kSpeedOfSound * system.distanceFactor;
    for (int index = 0; index < system.maxChannels; ++index)
    {
        ChannelSlot& slot = system.slots[index];
        if (!slot.active || !(slot.mode & k3D))
            continue;
        const Vector offset{slot.position3D.x - listener.x, slot.position3D.y - listener.y,
                            slot.position3D.z - listener.z};
        const float distance = Length(offset);
        float gain;
        // A rolloff callback, when set, replaces the built-in curve and receives the channel's
        // user data and its distance.
        if (system.rolloffCallback != nullptr)
            gain = system.rolloffCallback(slot.userData, distance);
        else
            gain = slot.minDistance > 0.0f ? slot.minDistance / std::max(distance, slot.minDistance) : 1.0f;
        // A non-finite gain, for example from the callback, mutes the channel; anything else is
        // held to 0..1.
        slot.gain3D = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 0.0f;
        // Reset on every pass, so a source at the listener's position stays centred and unshifted.
        slot.pan3D = 0.0f;
        slot.dopplerPitch = 1.0f;
        if (distance <= 0.000001f)
            continue;
        // Unit vector from the listener to the source.
        const Vector toward{offset.x / distance, offset.y / distance, offset.z / distance};
        // The pan is the source's side along the right axis, narrowed by spread. Example: spread
        // 180 halves it, and spread 360 centres the sound.
        slot.pan3D = Dot(toward, right) * (1.0f - std::clamp(slot.spread, 0.0f, 360.0f) / 360.0f);
        const float level = slot.doppler * system.dopplerScale;
        if (level > 0.0f)
        {
            // The listener moving towards the sound raises it, the sound moving away lowers it.
            const float listenerSpeed = Dot(listenerVelocity, toward) * level;
            const float sourceSpeed = Dot(slot.velocity3D, toward) * level;
            // Example: a source moving away at a quarter of the speed of sound gives 1 / 1.25 =
            // 0.8. The denominator is floored at 1% of the speed so the division stays away from
            // zero, and the result is clamped to 0..10.
            const float pitch = std::max(speed + listenerSpeed, 0.0f) / std::max(speed + sourceSpeed, speed * 0.01f);
            slot.dopplerPitch = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, 10.0f) : 1.0f;
        }
    }
}

// System ----------------------------------------------------------------------------------------------------

Result System_Create(System** system)
{
    // Creates a System that is not yet initialized, seeded from the process-wide default output
    // config.
    if (system == nullptr)
        return kErrInvalidParam;
    System* created = Internal::NewSystem();
    const OutputConfig config = GetDefaultOutputConfig();
    System::Data& data = Internal::Of(created);
    data.output = config.output;
    data.wavPath = config.wavPath;
    data.clock = config.clockStart;
    *system = created;
    return kOK;
}

System::~System()
{
    // Deleting the data alone does not stop output; release calls close first.
    delete m_Data;
}

Result System::release()
{
    // After this, the caller's pointer no longer refers to a live object.
    close();
    delete this;
    return kOK;
}

Result System::setOutput(OutputType output)
{
    if (m_Data->initialized)
        return kErrInitialized;
    // Only these output types are accepted; any other returns kErrPluginMissing.
    if (output != kOutputAutoDetect && output != kOutputNoSound && output != kOutputWavWriter &&
        output != kOutputNoSoundNRT && output != kOutputWavWriterNRT)
        return kErrPluginMissing;
    m_Data->output = output;
    return kOK;
}

Result System::getOutput(OutputType* output) const
{
    if (output == nullptr)
        return kErrInvalidParam;
    *output = m_Data->output;
    return kOK;
}

Result System::getNumDrivers(int* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    *count = CountDrivers(*m_Data);
    return kOK;
}

Result System::getDriver(int* driver) const
{
    if (driver == nullptr)
        return kErrInvalidParam;
    *driver = m_Data->driver;
    return kOK;
}

Result System::setDriver(int driver)
{
    const int count = CountDrivers(*m_Data);
    // When no drivers are enumerated (count 0), any non-negative index is accepted.
    if (driver < 0 || (count > 0 && driver >= count))
        return kErrInvalidParam;
    m_Data->driver = driver;
    if (!m_Data->initialized)
        return kOK;
    // On a running system the output is restarted with the new driver.
    StopOutput(*m_Data);
    return StartOutput(*m_Data);
}

Result System::getDriverName(int driver, std::string* name)
{
    // Unlike setDriver, the index here must be below the count, so a count of 0 always fails.
    if (name == nullptr || driver < 0 || driver >= CountDrivers(*m_Data))
        return kErrInvalidParam;
    *name = DriverName(*m_Data, driver);
    return kOK;
}

Result System::getDriverCaps(int driver, unsigned int* caps, int* controlPanelRate, int* speakerMode)
{
    const int count = CountDrivers(*m_Data);
    if (driver < 0 || (count > 0 && driver >= count))
        return kErrInvalidParam;
    // Every driver reports the same fixed caps, rate and stereo mode.
    if (caps != nullptr)
        *caps = 0;
    if (controlPanelRate != nullptr)
        *controlPanelRate = kDefaultSampleRate;
    if (speakerMode != nullptr)
        *speakerMode = kSpeakerModeStereo;
    return kOK;
}

Result System::setSpeakerMode(int speakerMode)
{
    if (m_Data->initialized)
        return kErrInitialized;
    // The value is only stored; getSoftwareFormat reports 2 output channels and the mixer writes
    // stereo whatever is set here.
    if (speakerMode < 0 || speakerMode > 8)
        return kErrInvalidParam;
    m_Data->speakerMode = speakerMode;
    return kOK;
}

Result System::getSpeakerMode(int* speakerMode) const
{
    if (speakerMode == nullptr)
        return kErrInvalidParam;
    *speakerMode = m_Data->speakerMode;
    return kOK;
}

Result System::setDSPBufferSize(unsigned int blockLength, int blockCount)
{
    if (m_Data->initialized)
        return kErrInitialized;
    // Must be set before init, which sizes mixBuffer from blockLength.
    if (blockLength < 64 || blockLength > 16384 || blockCount < 2 || blockCount > 16)
        return kErrInvalidParam;
    m_Data->blockLength = blockLength;
    m_Data->blockCount = blockCount;
    return kOK;
}

Result System::getDSPBufferSize(unsigned int* blockLength, int* blockCount) const
{
    if (blockLength != nullptr)
        *blockLength = m_Data->blockLength;
    if (blockCount != nullptr)
        *blockCount = m_Data->blockCount;
    return kOK;
}

Result System::setSoftwareFormat(int sampleRate, int maxInputChannels)
{
    if (m_Data->initialized)
        return kErrInitialized;
    // The rate sets the step in MixChannel and the frequency limits in setFrequency.
    if (sampleRate < 8000 || sampleRate > 192000 || maxInputChannels < 1 || maxInputChannels > 16)
        return kErrInvalidParam;
    m_Data->sampleRate = sampleRate;
    m_Data->maxInputChannels = maxInputChannels;
    return kOK;
}

Result System::getSoftwareFormat(int* sampleRate, int* outputChannels, int* maxInputChannels) const
{
    if (sampleRate != nullptr)
        *sampleRate = m_Data->sampleRate;
    if (outputChannels != nullptr)
        *outputChannels = 2;
    if (maxInputChannels != nullptr)
        *maxInputChannels = m_Data->maxInputChannels;
    return kOK;
}

Result System::setStreamBufferSize(unsigned int size, TimeUnit unit)
{
    if (size == 0 ||
        (unit != kTimeUnitMS && unit != kTimeUnitPCM && unit != kTimeUnitPCMBytes && unit != kTimeUnitRawBytes))
        return kErrInvalidParam;
    m_Data->streamBufferSize = size;
    m_Data->streamBufferUnit = unit;
    return kOK;
}

Result System::getStreamBufferSize(unsigned int* size, TimeUnit* unit) const
{
    if (size != nullptr)
        *size = m_Data->streamBufferSize;
    if (unit != nullptr)
        *unit = m_Data->streamBufferUnit;
    return kOK;
}

Result System::setCallback(SystemCallback callback)
{
    m_Data->callback = callback;
    return kOK;
}

Result System::set3DRolloffCallback(RolloffCallback callback)
{
    m_Data->rolloffCallback = callback;
    return kOK;
}

Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    // Non-finite values are rejected first with kErrInvalidFloat; a distance factor of zero or
    // less then gets kErrInvalidParam.
    if (!std::isfinite(dopplerScale) || !std::isfinite(distanceFactor) || !std::isfinite(rolloffScale))
        return kErrInvalidFloat;
    if (distanceFactor <= 0)
        return kErrInvalidParam;
    m_Data->dopplerScale = dopplerScale;
    m_Data->distanceFactor = distanceFactor;
    m_Data->rolloffScale = rolloffScale;
    return kOK;
}

Result System::get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale) const
{
    if (dopplerScale != nullptr)
        *dopplerScale = m_Data->dopplerScale;
    if (distanceFactor != nullptr)
        *distanceFactor = m_Data->distanceFactor;
    if (rolloffScale != nullptr)
        *rolloffScale = m_Data->rolloffScale;
    return kOK;
}

Result System::set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                       const Vector* forward, const Vector* up)
{
    // Only listener 0 exists.
    if (listener != 0)
        return kErrInvalidParam;
    DSPLock guard(m_Data->lock);
    // Null pointers leave that attribute as it was. The order matches the listener array that
    // Update3D reads.
    const Vector* values[4] = {position, velocity, forward, up};
    for (int i = 0; i < 4; ++i)
        if (values[i] != nullptr)
            m_Data->listener[i] = *values[i];
    return kOK;
}

Result System::get3DListenerAttributes(int listener, Vector* position, Vector* velocity, Vector* forward,
                                       Vector* up) const
{
    if (listener != 0)
        return kErrInvalidParam;
    DSPLock guard(m_Data->lock);
    Vector* values[4] = {position, velocity, forward, up};
    for (int i = 0; i < 4; ++i)
        if (values[i] != nullptr)
            *values[i] = m_Data->listener[i];
    return kOK;
}

// Fixes the channel count, copies the driver blob by its size so embedded zero bytes are kept,
// creates the master group and sizes the mix buffer. If StartOutput fails, the master is deleted
// and the system stays uninitialized, so init can be called again.
Result System::init(int maxChannels, unsigned int /*flags*/, const void* extraDriverData, size_t extraDriverDataSize)
{
    if (m_Data->initialized)
        return kErrInitialized;
    if (maxChannels < 1 || maxChannels > kMaxChannels)
        return kErrInvalidParam;
    m_Data->maxChannels = maxChannels;
    if (extraDriverData != nullptr)
        m_Data->extraDriverData.assign(static_cast<const char*>(extraDriverData), extraDriverDataSize);
    m_Data->master = Internal::NewGroup(this, "master");
    m_Data->mixBuffer.assign(size_t(m_Data->blockLength) * 2, 0.0f);
    const Result result = StartOutput(*m_Data);
    if (result != kOK)
    {
        Internal::DeleteGroup(m_Data->master);
        m_Data->master = nullptr;
        return result;
    }
    m_Data->initialized = true;
    return kOK;
}

Result System::close()
{
    // Closing an uninitialized system does nothing and succeeds.
    if (!m_Data->initialized)
        return kOK;
    // Output is stopped first; the slots are then freed under the lock before the sounds, DSPs,
    // reverbs and groups they refer to are deleted.
    StopOutput(*m_Data);
    {
        DSPLock guard(m_Data->lock);
        for (int slot = 0; slot < m_Data->maxChannels; ++slot)
            if (m_Data->slots[slot].active)
                FreeSlot(*m_Data, slot);
    }
    for (Sound* sound : m_Data->sounds)
        Internal::DeleteSound(sound);
    m_Data->sounds.clear();
    for (DSP* dsp : m_Data->dsps)
        Internal::DeleteDSP(dsp);
    m_Data->dsps.clear();
    for (Reverb* reverb : m_Data->reverbs)
        Internal::DeleteReverb(reverb);
    m_Data->reverbs.clear();
    for (ChannelGroup* group : m_Data->groups)
        Internal::DeleteGroup(group);
    m_Data->groups.clear();
    Internal::DeleteGroup(m_Data->master);
    m_Data->master = nullptr;
    m_Data->initialized = false;
    return kOK;
}

Result System::update()
{
    if (!m_Data->initialized)
        return kErrUninitialized;
    {
        // The lock keeps the mixer from reading the 3D fields while Update3D rewrites them;
        // PollDevices runs outside it.
        DSPLock guard(m_Data->lock);
        Update3D(*m_Data);
    }
    PollDevices(*m_Data);
    return kOK;
}

Result System::advance(double seconds)
{
    if (!m_Data->initialized)
        return kErrUninitialized;
    if (!std::isfinite(seconds) || seconds < 0)
        return kErrInvalidParam;
    // A thread that holds the lock through lockDSP may not advance the output.
    if (m_Data->lockOwner.load() == std::this_thread::get_id())
        return kErrBadCommand;
    // Zero seconds is accepted.
    return AdvanceOutput(*m_Data, seconds);
}

Result System::getMasterChannelGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return kErrInvalidParam;
    if (!m_Data->initialized)
        return kErrUninitialized;
    *group = m_Data->master;
    return kOK;
}

Result System::createChannelGroup(const char* name, ChannelGroup** group)
{
    if (group == nullptr)
        return kErrInvalidParam;
    if (!m_Data->initialized)
        return kErrUninitialized;
    // The group is built outside the lock; only setting its parent to the master and registering
    // it happen under the lock.
    ChannelGroup* created = Internal::NewGroup(this, name);
    DSPLock guard(m_Data->lock);
    Internal::Parent(created) = m_Data->master;
    m_Data->groups.push_back(created);
    *group = created;
    return kOK;
}

Result System::createSound(const char* name, Mode mode, const CreateSoundExInfo* exinfo, Sound** sound)
{
    if (sound == nullptr)
        return kErrInvalidParam;
    if (!m_Data->initialized)
        return kErrUninitialized;
    // cbsize must match this build's struct size exactly.
    if (exinfo != nullptr && exinfo->cbsize != int(sizeof(CreateSoundExInfo)))
        return kErrInvalidParam;
    Sound* created = Internal::NewSound(this);
    // On failure the sound is deleted and never registered.
    const Result result = CreateSoundData(*m_Data, name, mode, exinfo, created);
    if (result != kOK)
    {
        Internal::DeleteSound(created);
        return result;
    }
    DSPLock guard(m_Data->lock);
    m_Data->sounds.push_back(created);
    *sound = created;
    return kOK;
}

namespace
{
// A free slot, or the least important one stolen (the oldest among equals) unless all are more important.
int TakeSlot(System::Data& system, int channelIndex, int priority, Result* result)
{
    *result = kOK;
    // An explicit index replaces whatever plays there, whatever its priority.
    if (channelIndex != kChannelFree)
    {
        if (channelIndex < 0 || channelIndex >= system.maxChannels)
        {
            *result = kErrInvalidParam;
            return -1;
        }
        if (system.slots[channelIndex].active)
            FreeSlot(system, channelIndex);
        return channelIndex;
    }
    // The lowest free index is used first.
    for (int i = 0; i < system.maxChannels; ++i)
        if (!system.slots[i].active)
            return i;
    int index = -1;
    // The least important slot has the largest priority value; among equal values, the one with
    // the lowest order, the oldest, is chosen.
    for (int i = 0; i < system.maxChannels; ++i)
    {
        const ChannelSlot& slot = system.slots[i];
        if (index < 0 || slot.priority > system.slots[index].priority ||
            (slot.priority == system.slots[index].priority && slot.order < system.slots[index].order))
            index = i;
    }
    // Example: every slot at 64 and a new request at 128 fails with kErrChannelAlloc. A request at
    // 0 steals the oldest slot at 64.
    if (system.slots[index].priority < priority)
    {
        *result = kErrChannelAlloc;
        return -1;
    }
    FreeSlot(system, index);
    return index;
}
} // namespace

Result System::playSound(int channelIndex, Sound* sound, bool paused, Channel* channel)
{
    if (sound == nullptr || channel == nullptr)
        return kErrInvalidParam;
    if (!m_Data->initialized)
        return kErrUninitialized;
    DSPLock guard(m_Data->lock);
    // The sound must be in this system's list; the check compares pointers.
    if (std::find(m_Data->sounds.begin(), m_Data->sounds.end(), sound) == m_Data->sounds.end())
        return kErrInvalidHandle;
    Sound::Data& data = Internal::Of(sound);
    // A stream plays on one channel at a time, so a new play frees its previous slot. That slot
    // stays freed even if TakeSlot then fails.
    if (data.stream && data.playingSlot >= 0)
        FreeSlot(*m_Data, data.playingSlot);
    Result result = kOK;
    const int index = TakeSlot(*m_Data, channelIndex, data.priority, &result);
    if (index < 0)
        return result;
    ChannelSlot& slot = m_Data->slots[index];
    slot.active = true;
    slot.sound = sound;
    slot.paused = paused;
    slot.volume = data.volume;
    slot.pan = data.pan;
    slot.frequency = data.frequency;
    slot.priority = data.priority;
    // Only the loop and 2D/3D bits carry over to the channel.
    slot.mode = data.mode & (kLoopOff | kLoopNormal | k2D | k3D);
    slot.group = m_Data->master;
    // playOrder rises with each play, which lets TakeSlot find the oldest slot.
    slot.order = ++m_Data->playOrder;
    if (data.stream)
    {
        data.playingSlot = index;
        data.sourceLoops = (slot.mode & kLoopNormal) != 0;
        // The stream's decoder restarts at frame 0 with the channel's loop setting.
        ResetStream(data, 0);
    }
    *channel = Internal::MakeChannel(this, HandleOf(*m_Data, index));
    return kOK;
}

Result System::playDSP(int channelIndex, DSP* dsp, bool paused, Channel* channel)
{
    if (dsp == nullptr || channel == nullptr)
        return kErrInvalidParam;
    if (!m_Data->initialized)
        return kErrUninitialized;
    DSPLock guard(m_Data->lock);
    if (std::find(m_Data->dsps.begin(), m_Data->dsps.end(), dsp) == m_Data->dsps.end())
        return kErrInvalidHandle;
    Result result = kOK;
    // A generator always asks with priority 128.
    const int index = TakeSlot(*m_Data, channelIndex, 128, &result);
    if (index < 0)
        return result;
    // The unit is detached from wherever DetachDSP finds it before becoming this slot's generator.
    DetachDSP(*m_Data, *dsp);
    ChannelSlot& slot = m_Data->slots[index];
    slot.active = true;
    slot.generator = dsp;
    slot.paused = paused;
    // A generator's frequency is the system rate, since MixGenerator does not step through frames.
    slot.frequency = float(m_Data->sampleRate);
    slot.mode = kLoopOff | k2D;
    slot.group = m_Data->master;
    slot.order = ++m_Data->playOrder;
    // FreeSlot clears this back reference when the channel ends.
    Internal::Of(dsp).generatorSlot = index;
    *channel = Internal::MakeChannel(this, HandleOf(*m_Data, index));
    return kOK;
}

Result System::getChannel(int index, Channel* channel)
{
    if (channel == nullptr || index < 0 || index >= m_Data->maxChannels)
        return kErrInvalidParam;
    DSPLock guard(m_Data->lock);
    // The returned handle carries the slot's current generation, so it addresses whatever now
    // plays there.
    if (!m_Data->slots[index].active)
        return kErrInvalidHandle;
    *channel = Internal::MakeChannel(this, HandleOf(*m_Data, index));
    return kOK;
}

Result System::getChannelsPlaying(int* count) const
{
    if (count == nullptr)
        return kErrInvalidParam;
    DSPLock guard(m_Data->lock);
    int playing = 0;
    for (int i = 0; i < m_Data->maxChannels; ++i)
        playing += m_Data->slots[i].active ? 1 : 0;
    *count = playing;
    return kOK;
}

Result System::lockDSP()
{
    // Recursive lock plus a depth count; the owner is recorded only on the outermost call.
    m_Data->lock.lock();
    if (m_Data->lockDepth++ == 0)
        m_Data->lockOwner = std::this_thread::get_id();
    return kOK;
}

Result System::unlockDSP()
{
    // Only the owning thread, and only while depth is above 0, may unlock; otherwise an error is
    // returned and nothing is released.
    if (m_Data->lockOwner.load() != std::this_thread::get_id() || m_Data->lockDepth == 0)
        return kErrBadCommand;
    if (--m_Data->lockDepth == 0)
        m_Data->lockOwner = std::thread::id();
    m_Data->lock.unlock();
    return kOK;
}

Result System::getDSPClock(unsigned int* high, unsigned int* low) const
{
    if (high == nullptr || low == nullptr)
        return kErrInvalidParam;
    DSPLock guard(m_Data->lock);
    *high = unsigned(m_Data->clock >> 32);
    *low = unsigned(m_Data->clock & 0xFFFFFFFFu);
    return kOK;
}

Result System::getExtraDriverData(std::string* data) const
{
    if (data == nullptr)
        return kErrInvalidParam;
    *data = m_Data->extraDriverData;
    return kOK;
}

// Channel ---------------------------------------------------------------------------------------------------

#define VEZUD_CHANNEL_BEGIN                                                                                            \
    if (m_System == nullptr)                                                                                           \
        return kErrInvalidHandle;                                                                                      \
    System::Data& system = Internal::Of(m_System);                                                                     \
    DSPLock guard(system.lock);                                                                                        \
    ChannelSlot* slot = Internal::Slot(*this);                                                                         \
    if (slot == nullptr)                                                                                               \
        return kErrInvalidHandle;                                                                                      \
    (void)system

Result Channel::stop()
{
    VEZUD_CHANNEL_BEGIN;
    // The slot index is its offset in the slot array; the handle is stale afterwards.
    FreeSlot(system, int(slot - system.slots));
    return kOK;
}

Result Channel::isPlaying(bool* playing) const
{
    // Set before validation, so a stale handle reports not playing along with kErrInvalidHandle.
    if (playing != nullptr)
        *playing = false;
    VEZUD_CHANNEL_BEGIN;
    if (playing != nullptr)
        *playing = true;
    return kOK;
}

Result Channel::setPaused(bool paused)
{
    VEZUD_CHANNEL_BEGIN;
    slot->paused = paused;
    return kOK;
}

Result Channel::getPaused(bool* paused) const
{
    VEZUD_CHANNEL_BEGIN;
    if (paused == nullptr)
        return kErrInvalidParam;
    *paused = slot->paused;
    return kOK;
}

Result Channel::setVolume(float volume)
{
    if (!std::isfinite(volume))
        return kErrInvalidFloat;
    VEZUD_CHANNEL_BEGIN;
    // A channel volume is held to 0..1, while a group volume may go above 1.
    slot->volume = std::clamp(volume, 0.0f, 1.0f);
    return kOK;
}

Result Channel::getVolume(float* volume) const
{
    VEZUD_CHANNEL_BEGIN;
    if (volume == nullptr)
        return kErrInvalidParam;
    *volume = slot->volume;
    return kOK;
}

Result Channel::setMute(bool mute)
{
    VEZUD_CHANNEL_BEGIN;
    slot->mute = mute;
    return kOK;
}

Result Channel::getMute(bool* mute) const
{
    VEZUD_CHANNEL_BEGIN;
    if (mute == nullptr)
        return kErrInvalidParam;
    *mute = slot->mute;
    return kOK;
}

Result Channel::setPan(float pan)
{
    if (!std::isfinite(pan))
        return kErrInvalidFloat;
    VEZUD_CHANNEL_BEGIN;
    slot->pan = std::clamp(pan, -1.0f, 1.0f);
    return kOK;
}

Result Channel::getPan(float* pan) const
{
    VEZUD_CHANNEL_BEGIN;
    if (pan == nullptr)
        return kErrInvalidParam;
    *pan = slot->pan;
    return kOK;
}

Result Channel::setFrequency(float frequency)
{
    if (!std::isfinite(frequency))
        return kErrInvalidFloat;
    VEZUD_CHANNEL_BEGIN;
    // Streams decode forwards only.
    const float lowest =
        slot->sound == nullptr || Internal::Of(slot->sound).stream ? 0.0f : -float(system.sampleRate) * 64.0f;
    slot->frequency = std::clamp(frequency, lowest, float(system.sampleRate) * 64.0f);
    return kOK;
}

Result Channel::getFrequency(float* frequency) const
{
    VEZUD_CHANNEL_BEGIN;
    if (frequency == nullptr)
        return kErrInvalidParam;
    *frequency = slot->frequency;
    return kOK;
}

Result Channel::setPriority(int priority)
{
    if (priority < 0 || priority > 256)
        return kErrInvalidParam;
    VEZUD_CHANNEL_BEGIN;
    slot->priority = priority;
    return kOK;
}

Result Channel::getPriority(int* priority) const
{
    VEZUD_CHANNEL_BEGIN;
    if (priority == nullptr)
        return kErrInvalidParam;
    *priority = slot->priority;
    return kOK;
}

Result Channel::setMode(Mode mode)
{
    VEZUD_CHANNEL_BEGIN;
    // A generator channel has no sound, so only its loop bits change.
    if ((mode & (kLoopOff | kLoopNormal)) && slot->sound == nullptr)
        slot->mode = (slot->mode & ~(kLoopOff | kLoopNormal)) | (mode & kLoopNormal ? kLoopNormal : kLoopOff);
    else if (mode & (kLoopOff | kLoopNormal))
    {
        const bool wasLooping = (slot->mode & kLoopNormal) != 0;
        // If both loop flags are given, kLoopNormal wins.
        slot->mode = (slot->mode & ~(kLoopOff | kLoopNormal)) | (mode & kLoopNormal ? kLoopNormal : kLoopOff);
        Sound::Data& sound = Internal::Of(slot->sound);
        if (wasLooping && !(slot->mode & kLoopNormal) && sound.lengthFrames > 0)
        {
            // The play position back into the sound; a stream restarts its decoder there.
            const double wrapped = std::fmod(slot->position, double(sound.lengthFrames));
            if (sound.stream && wrapped != slot->position)
                ResetStream(sound, uint64_t(wrapped));
            slot->position = wrapped;
        }
        else if (sound.stream)
            sound.sourceLoops = (slot->mode & kLoopNormal) != 0;
    }
    // If both 2D and 3D are given, 3D wins.
    if (mode & (k2D | k3D))
        slot->mode = (slot->mode & ~(k2D | k3D)) | (mode & k3D ? k3D : k2D);
    return kOK;
}

Result Channel::getMode(Mode* mode) const
{
    VEZUD_CHANNEL_BEGIN;
    if (mode == nullptr)
        return kErrInvalidParam;
    *mode = slot->mode;
    return kOK;
}

Result Channel::setPosition(unsigned int position, TimeUnit unit)
{
    VEZUD_CHANNEL_BEGIN;
    if (slot->sound == nullptr)
        return position == 0 ? kOK : kErrInvalidParam; // a generator has no position but its start
    Sound::Data& sound = Internal::Of(slot->sound);
    uint64_t frame;
    if (unit == kTimeUnitPCM)
        frame = position;
    else if (unit == kTimeUnitMS)
        frame = uint64_t(double(position) * sound.frequency / 1000.0);
    else if (unit == kTimeUnitPCMBytes && sound.bits > 0 && sound.channels > 0)
        frame = position / unsigned(sound.bits / 8 * sound.channels);
    else
        return kErrInvalidParam;
    // The position must lie inside the sound.
    if (frame >= sound.lengthFrames)
        return kErrInvalidParam;
    slot->position = double(frame);
    if (sound.stream)
        ResetStream(sound, frame);
    return kOK;
}

Result Channel::getPosition(unsigned int* position, TimeUnit unit) const
{
    VEZUD_CHANNEL_BEGIN;
    if (position == nullptr)
        return kErrInvalidParam;
    if (slot->sound == nullptr)
    {
        *position = 0;
        return kOK;
    }
    const Sound::Data& sound = Internal::Of(slot->sound);
    double frame = slot->position;
    // A looping stream's position grows past its length, so it is wrapped before it is converted.
    if (sound.lengthFrames > 0 && frame >= double(sound.lengthFrames))
        frame = std::fmod(frame, double(sound.lengthFrames));
    if (unit == kTimeUnitPCM)
        *position = unsigned(frame);
    else if (unit == kTimeUnitMS)
        *position = sound.frequency > 0 ? unsigned(frame * 1000.0 / sound.frequency) : 0;
    else if (unit == kTimeUnitPCMBytes)
        *position = unsigned(frame) * unsigned(sound.bits / 8 * sound.channels);
    else
        return kErrInvalidParam;
    return kOK;
}

Result Channel::setDelay(DelayType type, unsigned int high, unsigned int low)
{
    VEZUD_CHANNEL_BEGIN;
    // The two halves form the 64-bit DSP clock that MixSlot compares against; an end value of 0
    // disables the scheduled end.
    const uint64_t value = uint64_t(high) << 32 | low;
    if (type == kDelayDSPClockStart)
        slot->startClock = value;
    else if (type == kDelayDSPClockEnd)
        slot->endClock = value;
    else
        return kErrInvalidParam;
    return kOK;
}

Result Channel::getDelay(DelayType type, unsigned int* high, unsigned int* low) const
{
    VEZUD_CHANNEL_BEGIN;
    if (high == nullptr || low == nullptr)
        return kErrInvalidParam;
    uint64_t value;
    if (type == kDelayDSPClockStart)
        value = slot->startClock;
    else if (type == kDelayDSPClockEnd)
        value = slot->endClock;
    else
        return kErrInvalidParam;
    *high = unsigned(value >> 32);
    *low = unsigned(value & 0xFFFFFFFFu);
    return kOK;
}

Result Channel::setUserData(void* userData)
{
    VEZUD_CHANNEL_BEGIN;
    slot->userData = userData;
    return kOK;
}

Result Channel::getUserData(void** userData) const
{
    VEZUD_CHANNEL_BEGIN;
    if (userData == nullptr)
        return kErrInvalidParam;
    *userData = slot->userData;
    return kOK;
}

Result Channel::setChannelGroup(ChannelGroup* group)
{
    VEZUD_CHANNEL_BEGIN;
    // The group must be the master or a registered group; null selects the master.
    if (group != nullptr && group != system.master &&
        std::find(system.groups.begin(), system.groups.end(), group) == system.groups.end())
        return kErrInvalidHandle;
    slot->group = group != nullptr ? group : system.master;
    return kOK;
}

Result Channel::getChannelGroup(ChannelGroup** group) const
{
    VEZUD_CHANNEL_BEGIN;
    if (group == nullptr)
        return kErrInvalidParam;
    *group = slot->group;
    return kOK;
}

Result Channel::getCurrentSound(Sound** sound) const
{
    VEZUD_CHANNEL_BEGIN;
    if (sound == nullptr)
        return kErrInvalidParam;
    *sound = slot->sound;
    return kOK;
}

Result Channel::set3DAttributes(const Vector* position, const Vector* velocity)
{
    VEZUD_CHANNEL_BEGIN;
    // A null pointer leaves that attribute unchanged.
    if (position != nullptr)
        slot->position3D = *position;
    if (velocity != nullptr)
        slot->velocity3D = *velocity;
    return kOK;
}

Result Channel::get3DAttributes(Vector* position, Vector* velocity) const
{
    VEZUD_CHANNEL_BEGIN;
    if (position != nullptr)
        *position = slot->position3D;
    if (velocity != nullptr)
        *velocity = slot->velocity3D;
    return kOK;
}

Result Channel::set3DPanLevel(float level)
{
    if (!std::isfinite(level))
        return kErrInvalidFloat;
    VEZUD_CHANNEL_BEGIN;
    slot->panLevel = std::clamp(level, 0.0f, 1.0f);
    return kOK;
}

Result Channel::get3DPanLevel(float* level) const
{
    VEZUD_CHANNEL_BEGIN;
    if (level == nullptr)
        return kErrInvalidParam;
    *level = slot->panLevel;
    return kOK;
}

Result Channel::set3DSpread(float angle)
{
    if (!std::isfinite(angle))
        return kErrInvalidFloat;
    VEZUD_CHANNEL_BEGIN;
    slot->spread = std::clamp(angle, 0.0f, 360.0f);
    return kOK;
}

Result Channel::get3DSpread(float* angle) const
{
    VEZUD_CHANNEL_BEGIN;
    if (angle == nullptr)
        return kErrInvalidParam;
    *angle = slot->spread;
    return kOK;
}

Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    if (!std::isfinite(minDistance) || !std::isfinite(maxDistance))
        return kErrInvalidFloat;
    VEZUD_CHANNEL_BEGIN;
    slot->minDistance = minDistance;
    slot->maxDistance = maxDistance;
    return kOK;
}

Result Channel::get3DMinMaxDistance(float* minDistance, float* maxDistance) const
{
    VEZUD_CHANNEL_BEGIN;
    if (minDistance != nullptr)
        *minDistance = slot->minDistance;
    if (maxDistance != nullptr)
        *maxDistance = slot->maxDistance;
    return kOK;
}

Result Channel::set3DDopplerLevel(float level)
{
    if (!std::isfinite(level))
        return kErrInvalidFloat;
    VEZUD_CHANNEL_BEGIN;
    slot->doppler = level;
    return kOK;
}

Result Channel::get3DDopplerLevel(float* level) const
{
    VEZUD_CHANNEL_BEGIN;
    if (level == nullptr)
        return kErrInvalidParam;
    *level = slot->doppler;
    return kOK;
}

Result Channel::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    VEZUD_CHANNEL_BEGIN;
    slot->coneInside = insideAngle;
    slot->coneOutside = outsideAngle;
    slot->coneOutsideVolume = outsideVolume;
    return kOK;
}

Result Channel::get3DConeSettings(float* insideAngle, float* outsideAngle, float* outsideVolume) const
{
    VEZUD_CHANNEL_BEGIN;
    if (insideAngle != nullptr)
        *insideAngle = slot->coneInside;
    if (outsideAngle != nullptr)
        *outsideAngle = slot->coneOutside;
    if (outsideVolume != nullptr)
        *outsideVolume = slot->coneOutsideVolume;
    return kOK;
}

Result Channel::getIndex(int* index) const
{
    VEZUD_CHANNEL_BEGIN;
    if (index == nullptr)
        return kErrInvalidParam;
    *index = int(slot - system.slots);
    return kOK;
}

#undef VEZUD_CHANNEL_BEGIN

// ChannelGroup ----------------------------------------------------------------------------------------------

Result ChannelGroup::release()
{
    // Moves this group's channels and child groups to the master, clears the group pointer of its
    // DSPs, unregisters it and deletes it.
    System::Data& system = Internal::Of(m_System);
    // The master group cannot be released.
    if (this == system.master)
        return kErrInvalidParam;
    DSPLock guard(system.lock);
    for (int i = 0; i < system.maxChannels; ++i)
        if (system.slots[i].active && system.slots[i].group == this)
            system.slots[i].group = system.master;
    for (ChannelGroup* group : system.groups)
        if (group->m_Parent == this)
            group->m_Parent = system.master;
    for (DSP* dsp : m_DSPs)
        Internal::Of(dsp).group = nullptr;
    system.groups.erase(std::remove(system.groups.begin(), system.groups.end(), this), system.groups.end());
    delete this;
    return kOK;
}

Result ChannelGroup::setVolume(float volume)
{
    if (!std::isfinite(volume))
        return kErrInvalidFloat;
    DSPLock guard(Internal::Of(m_System).lock);
    // Floored at 0 with no upper limit; MixGroup and GroupGain multiply it in as it is.
    m_Volume = std::max(0.0f, volume);
    return kOK;
}

Result ChannelGroup::getVolume(float* volume) const
{
    if (volume == nullptr)
        return kErrInvalidParam;
    *volume = m_Volume;
    return kOK;
}

Result ChannelGroup::setMute(bool mute)
{
    DSPLock guard(Internal::Of(m_System).lock);
    m_Mute = mute;
    return kOK;
}

Result ChannelGroup::getMute(bool* mute) const
{
    if (mute == nullptr)
        return kErrInvalidParam;
    *mute = m_Mute;
    return kOK;
}

Result ChannelGroup::setPaused(bool paused)
{
    DSPLock guard(Internal::Of(m_System).lock);
    m_Paused = paused;
    return kOK;
}

Result ChannelGroup::getPaused(bool* paused) const
{
    if (paused == nullptr)
        return kErrInvalidParam;
    *paused = m_Paused;
    return kOK;
}

Result ChannelGroup::addGroup(ChannelGroup* group)
{
    // Both groups must belong to the same system, and a group cannot be its own child.
    if (group == nullptr || group == this || group->m_System != m_System)
        return kErrInvalidParam;
    DSPLock guard(Internal::Of(m_System).lock);
    // Walking up from this group, finding the new child means it is already an ancestor, and
    // linking it would make a loop that GroupGain's walk up the chain could not leave.
    for (ChannelGroup* up = this; up != nullptr; up = up->m_Parent)
        if (up == group)
            return kErrInvalidParam; // a cycle
    // Only the child's parent pointer changes, since MixGroup finds children by scanning parent
    // pointers.
    group->m_Parent = this;
    return kOK;
}

Result ChannelGroup::getParentGroup(ChannelGroup** group) const
{
    if (group == nullptr)
        return kErrInvalidParam;
    *group = m_Parent;
    return kOK;
}

Result ChannelGroup::getNumChannels(int* count) const
{
    if (count == nullptr)
        return kErrInvalidParam;
    System::Data& system = Internal::Of(m_System);
    DSPLock guard(system.lock);
    int found = 0;
    for (int i = 0; i < system.maxChannels; ++i)
        found += system.slots[i].active && system.slots[i].group == this ? 1 : 0;
    *count = found;
    return kOK;
}

Result ChannelGroup::getName(std::string* name) const
{
    if (name == nullptr)
        return kErrInvalidParam;
    *name = m_Name;
    return kOK;
}

Result ChannelGroup::stop()
{
    System::Data& system = Internal::Of(m_System);
    DSPLock guard(system.lock);
    // Stops only the channels directly in this group; channels in child groups keep playing.
    for (int i = 0; i < system.maxChannels; ++i)
        if (system.slots[i].active && system.slots[i].group == this)
            FreeSlot(system, i);
    return kOK;
}
} // namespace Audio

namespace Audio
{
Result ChannelGroup::addDSP(DSP* dsp, void*)
{
    if (dsp == nullptr)
        return kErrInvalidParam;
    System::Data& system = Internal::Of(m_System);
    DSPLock guard(system.lock);
    // The DSP must be registered with this system.
    if (std::find(system.dsps.begin(), system.dsps.end(), dsp) == system.dsps.end())
        return kErrInvalidHandle;
    // Detached from any earlier place first, then appended, so it runs last in this group's chain.
    DetachDSP(system, *dsp);
    m_DSPs.push_back(dsp);
    Internal::Of(dsp).group = this;
    return kOK;
}

Result ChannelGroup::getNumDSPs(int* count) const
{
    if (count == nullptr)
        return kErrInvalidParam;
    DSPLock guard(Internal::Of(m_System).lock);
    *count = int(m_DSPs.size());
    return kOK;
}

Result ChannelGroup::getDSP(int index, DSP** dsp) const
{
    if (dsp == nullptr)
        return kErrInvalidParam;
    DSPLock guard(Internal::Of(m_System).lock);
    // Indices follow the order the units were added.
    if (index < 0 || size_t(index) >= m_DSPs.size())
        return kErrInvalidParam;
    *dsp = m_DSPs[size_t(index)];
    return kOK;
}
} // namespace Audio
