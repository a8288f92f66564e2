// Processing units, the reverb objects and the reverb send.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/Audio/AudioInternal.h"

namespace Audio
{
namespace
{
// A recursive mutex, so a thread that already holds the system lock can take it again without
// deadlocking itself.
typedef std::lock_guard<std::recursive_mutex> DSPLock;

// Comb and all-pass lengths at 44.1 kHz; the right side's lines are a little longer.
constexpr int kCombLengths[4] = {1116, 1188, 1277, 1356};
constexpr int kAllPassLengths[2] = {556, 441};
// Added to every right-side line. At 44.1 kHz the right side's first comb holds 1116 + 23 = 1139
// frames, plus one slot.
constexpr int kStereoSpread = 23;

// The SFX reverb's defaults: no dry cut, full room, a one-second decay.
constexpr float kSfxReverbDefaults[kSfxReverbParameterCount] = {0, 0,     0,   1,   0.5f, -10000, 0.02f,
                                                                0, 0.04f, 100, 100, 5000, 0,      250};

// Linear search of the system's registered units. A unit that has been released is no longer
// listed, so the DSP methods' guard returns kErrInvalidHandle for it.
bool Known(const System::Data& system, const DSP* dsp)
{
    return std::find(system.dsps.begin(), system.dsps.end(), dsp) != system.dsps.end();
}

// Only the decay time, HF ratio, diffusion and density shape the unit. The level parameters are
// applied later, in RunDSP. Setting configured stops RunDSP from reconfiguring until setParameter
// clears it.
void ConfigureFromParameters(System::Data& system, DSP::Data& dsp)
{
    const float* p = dsp.parameters;
    dsp.reverb.Configure(system.sampleRate, p[kSfxReverbDecayTime], p[kSfxReverbDecayHFRatio], p[kSfxReverbDiffusion],
                         p[kSfxReverbDensity]);
    dsp.configured = true;
}
} // namespace

float MillibelsToGain(float millibels)
{
    if (millibels <= -10000.0f)
        return 0.0f;
    return std::pow(10.0f, millibels / 2000.0f);
}

// Lines are reallocated and zeroed only when the sample rate changes, so retuning at the same rate
// keeps the ringing tail. At 48 kHz the scale is about 1.0884, and the left first comb becomes
// 1214 + 1 = 1215 frames.
void ReverbUnit::Configure(int sampleRate, float decayTime, float decayHFRatio, float diffusion, float density)
{
    const float scale = float(sampleRate) / 44100.0f;
    if (m_Rate != sampleRate)
    {
        for (int side = 0; side < 2; ++side)
        {
            for (int i = 0; i < 4; ++i)
                m_Combs[side][i].buffer.assign(size_t(float(kCombLengths[i] + side * kStereoSpread) * scale) + 1, 0.0f);
            for (int i = 0; i < 2; ++i)
                m_AllPasses[side][i].buffer.assign(size_t(float(kAllPassLengths[i] + side * kStereoSpread) * scale) + 1,
                                                   0.0f);
        }
        m_Rate = sampleRate;
    }
    // Each comb loses 60 dB over the decay time; the density thins the late field.
    const float decay = std::max(decayTime, 0.1f);
    for (int i = 0; i < 4; ++i)
    {
        // The 44.1 kHz length is used because the real line is scaled by the rate, so its time in
        // seconds is the same. Both sides share this feedback. For comb 0 with a 1 s decay: 0.0253
        // s gives 10^-0.0759, about 0.839 at density 100 and 0.42 at density 0.
        const float seconds = float(kCombLengths[i]) / 44100.0f;
        m_Feedback[i] =
            std::pow(10.0f, -3.0f * seconds / decay) * (0.5f + 0.5f * std::clamp(density, 0.0f, 100.0f) / 100.0f);
    }
    // An HF ratio of 0.5 gives (1 - 0.25) * 0.5 = 0.375. A ratio of 2 or more gives 0, so there is
    // no extra treble loss. Damping never exceeds 0.475.
    m_Damping = std::clamp(1.0f - decayHFRatio * 0.5f, 0.0f, 0.95f) * 0.5f;
    // Diffusion is clamped to 0..100, which maps to a gain of 0..0.5.
    m_AllPassGain = 0.5f * std::clamp(diffusion, 0.0f, 100.0f) / 100.0f;
}

// in and wet are interleaved stereo, 2 * frames floats each. Before the first Configure the lines
// have no storage, so the output is silence instead of indexing empty buffers.
void ReverbUnit::Process(const float* in, float* wet, int frames)
{
    if (m_Rate == 0)
    {
        std::fill(wet, wet + 2 * frames, 0.0f);
        return;
    }
    for (int f = 0; f < frames; ++f)
    {
        // Both input channels are summed and scaled by 0.125. The result feeds every line on both
        // sides, and the two outputs differ only through the right side's longer lines.
        const float input = (in[2 * f] + in[2 * f + 1]) * 0.125f;
        for (int side = 0; side < 2; ++side)
        {
            float sum = 0.0f;
            for (int i = 0; i < 4; ++i)
            {
                Line& comb = m_Combs[side][i];
                const float out = comb.buffer[comb.at];
                // A one-pole low-pass inside the feedback path. The stored value moves toward the
                // output by (1 - damping), so higher damping removes more treble on each pass.
                comb.store = out * (1.0f - m_Damping) + comb.store * m_Damping;
                comb.buffer[comb.at] = input + comb.store * m_Feedback[i];
                comb.at = comb.at + 1 == comb.buffer.size() ? 0 : comb.at + 1;
                sum += out;
            }
            for (int i = 0; i < 2; ++i)
            {
                Line& pass = m_AllPasses[side][i];
                const float delayed = pass.buffer[pass.at];
                pass.buffer[pass.at] = sum + delayed * m_AllPassGain;
                // The value written back is the input plus the delayed value times the gain. The
                // output is the delayed value minus the input.
                sum = delayed - sum;
                pass.at = pass.at + 1 == pass.buffer.size() ? 0 : pass.at + 1;
            }
            wet[2 * f + side] = sum;
        }
    }
}

// The unit is not yet registered. Callers add it to system.dsps under the lock. The DSP destructor
// frees the Data record.
DSP* Internal::NewDSP(System* system)
{
    DSP* dsp = new DSP();
    dsp->m_Data = new DSP::Data();
    dsp->m_Data->system = system;
    return dsp;
}

Reverb* Internal::NewReverb(System* system)
{
    Reverb* reverb = new Reverb();
    reverb->m_System = system;
    return reverb;
}

// Both links are reset after being cleared, so a second call does nothing more.
void DetachDSP(System::Data& system, DSP& dsp)
{
    DSP::Data& data = Internal::Of(&dsp);
    if (data.group != nullptr)
    {
        std::vector<DSP*>& chain = Internal::DSPs(data.group);
        chain.erase(std::remove(chain.begin(), chain.end(), &dsp), chain.end());
        data.group = nullptr;
    }
    if (data.generatorSlot >= 0)
        FreeSlot(system, data.generatorSlot);
    data.generatorSlot = -1;
}

// A bypassed unit or an empty block leaves the audio untouched. The wet scratch buffer only ever
// grows and is reused between blocks.
void RunDSP(System::Data& system, DSP& dsp, float* block, int frames)
{
    DSP::Data& data = Internal::Of(&dsp);
    if (data.bypass || frames <= 0)
        return;
    if (data.wet.size() < size_t(2 * frames))
        data.wet.assign(size_t(2 * frames), 0.0f);
    float* out = data.wet.data();
    // out is pre-filled with the input, so a callback that writes nothing passes the audio
    // through. The callback is told two channels in and two out. Its result replaces the block.
    if (data.read != nullptr)
    {
        std::memcpy(out, block, sizeof(float) * size_t(2 * frames));
        DSPState state{&dsp, data.userData};
        data.read(&state, block, out, unsigned(frames), 2, 2);
        std::memcpy(block, out, sizeof(float) * size_t(2 * frames));
        return;
    }
    // A unit with no callback whose type is not SFX reverb leaves the block unchanged.
    if (data.type != kDSPTypeSfxReverb)
        return;
    // The unit is retuned lazily after any setParameter call.
    if (!data.configured)
        ConfigureFromParameters(system, data);
    data.reverb.Process(block, out, frames);
    const float* p = data.parameters;
    const float dry = MillibelsToGain(p[kSfxReverbDryLevel]);
    // The dry and wet gains are multiplied together from separate millibel levels. The wet path is
    // silent if either the room level or the reverb level is at or below -10000.
    const float wet = MillibelsToGain(p[kSfxReverbRoom]) * MillibelsToGain(p[kSfxReverbReverbLevel]);
    for (int i = 0; i < 2 * frames; ++i)
        block[i] = block[i] * dry + out[i] * wet;
}

// Retuned on every block, which stays cheap because the lines are rebuilt only when the rate
// changes. It reads sendBuffer and sendWet for 2 * frames floats and adds to out rather than
// overwriting it.
void MixReverbSend(System::Data& system, float* out, int frames)
{
    const ReverbProperties& p = system.sendProperties;
    system.sendReverb.Configure(system.sampleRate, p.decayTime, p.decayHFRatio, p.diffusion, p.density);
    system.sendReverb.Process(system.sendBuffer.data(), system.sendWet.data(), frames);
    const float gain = system.sendLevel * MillibelsToGain(float(p.room)) * MillibelsToGain(float(p.reverb));
    for (int i = 0; i < 2 * frames; ++i)
        out[i] += system.sendWet[size_t(i)] * gain;
}

// System ----------------------------------------------------------------------------------------------------

Result System::createDSP(const DSPDescription* description, DSP** dsp)
{
    if (description == nullptr || dsp == nullptr)
        return kErrInvalidParam;
    if (!m_Data->initialized)
        return kErrUninitialized;
    // The unit is built outside the lock. It becomes visible to the DSP methods only once it is
    // pushed under the lock.
    DSP* created = Internal::NewDSP(this);
    DSP::Data& data = Internal::Of(created);
    data.read = description->read;
    data.userData = description->userdata;
    DSPLock guard(m_Data->lock);
    m_Data->dsps.push_back(created);
    *dsp = created;
    return kOK;
}

Result System::createDSPByType(DSPType type, DSP** dsp)
{
    if (dsp == nullptr)
        return kErrInvalidParam;
    if (!m_Data->initialized)
        return kErrUninitialized;
    // Only the SFX reverb type can be built here. Every other type reports kErrPluginMissing.
    if (type != kDSPTypeSfxReverb)
        return kErrPluginMissing;
    DSP* created = Internal::NewDSP(this);
    DSP::Data& data = Internal::Of(created);
    data.type = type;
    // configured stays false, so the first RunDSP tunes the reverb from these defaults.
    std::copy(std::begin(kSfxReverbDefaults), std::end(kSfxReverbDefaults), data.parameters);
    DSPLock guard(m_Data->lock);
    m_Data->dsps.push_back(created);
    *dsp = created;
    return kOK;
}

Result System::createReverb(Reverb** reverb)
{
    if (reverb == nullptr)
        return kErrInvalidParam;
    if (!m_Data->initialized)
        return kErrUninitialized;
    Reverb* created = Internal::NewReverb(this);
    DSPLock guard(m_Data->lock);
    m_Data->reverbs.push_back(created);
    *reverb = created;
    return kOK;
}

// DSP -------------------------------------------------------------------------------------------------------

#define VEZUD_DSP_BEGIN                                                                                                \
    System::Data& system = Internal::Of(m_Data->system);                                                               \
    DSPLock guard(system.lock);                                                                                        \
    if (!Known(system, this))                                                                                          \
    return kErrInvalidHandle

DSP::~DSP()
{
    delete m_Data;
}

// The unit is detached from its chain and generator channel first, then unregistered, then
// deleted. This way the system keeps no pointer to it.
Result DSP::release()
{
    VEZUD_DSP_BEGIN;
    DetachDSP(system, *this);
    system.dsps.erase(std::remove(system.dsps.begin(), system.dsps.end(), this), system.dsps.end());
    delete this;
    return kOK;
}

// The unit stays registered and alive, so it can be added to a chain again. Only its chain and
// generator channel are dropped.
Result DSP::remove()
{
    VEZUD_DSP_BEGIN;
    DetachDSP(system, *this);
    return kOK;
}

Result DSP::setBypass(bool bypass)
{
    VEZUD_DSP_BEGIN;
    m_Data->bypass = bypass;
    return kOK;
}

Result DSP::getBypass(bool* bypass) const
{
    // A null pointer is rejected before the lock is taken.
    if (bypass == nullptr)
        return kErrInvalidParam;
    VEZUD_DSP_BEGIN;
    *bypass = m_Data->bypass;
    return kOK;
}

Result DSP::setParameter(int index, float value)
{
    // NaN and infinite values are refused before any lock or handle check.
    if (!std::isfinite(value))
        return kErrInvalidFloat;
    VEZUD_DSP_BEGIN;
    if (m_Data->type != kDSPTypeSfxReverb || index < 0 || index >= kSfxReverbParameterCount)
        return kErrInvalidParam;
    m_Data->parameters[index] = value;
    // This forces RunDSP to retune from the parameters on its next block.
    m_Data->configured = false;
    return kOK;
}

Result DSP::getParameter(int index, float* value) const
{
    if (value == nullptr)
        return kErrInvalidParam;
    VEZUD_DSP_BEGIN;
    if (m_Data->type != kDSPTypeSfxReverb || index < 0 || index >= kSfxReverbParameterCount)
        return kErrInvalidParam;
    *value = m_Data->parameters[index];
    return kOK;
}

Result DSP::setUserData(void* userData)
{
    VEZUD_DSP_BEGIN;
    m_Data->userData = userData;
    return kOK;
}

Result DSP::getUserData(void** userData) const
{
    if (userData == nullptr)
        return kErrInvalidParam;
    VEZUD_DSP_BEGIN;
    *userData = m_Data->userData;
    return kOK;
}

Result DSP::getType(DSPType* type) const
{
    if (type == nullptr)
        return kErrInvalidParam;
    VEZUD_DSP_BEGIN;
    *type = m_Data->type;
    return kOK;
}

#undef VEZUD_DSP_BEGIN

// Reverb ----------------------------------------------------------------------------------------------------

Result Reverb::release()
{
    // Unlike the DSP methods, this does not check whether the object is still registered before
    // removing and deleting it.
    System::Data& system = Internal::Of(m_System);
    DSPLock guard(system.lock);
    system.reverbs.erase(std::remove(system.reverbs.begin(), system.reverbs.end(), this), system.reverbs.end());
    delete this;
    return kOK;
}

// The minimum is clamped to at least 0, and the maximum to at least the minimum. So (-5, 3)
// becomes (0, 3) and (10, 2) becomes (10, 10). A null position keeps the current position.
Result Reverb::set3DAttributes(const Vector* position, float minDistance, float maxDistance)
{
    if (!std::isfinite(minDistance) || !std::isfinite(maxDistance))
        return kErrInvalidFloat;
    DSPLock guard(Internal::Of(m_System).lock);
    if (position != nullptr)
        m_Position = *position;
    m_MinDistance = std::max(minDistance, 0.0f);
    m_MaxDistance = std::max(maxDistance, m_MinDistance);
    return kOK;
}

// Each output pointer is optional, and null ones are skipped.
Result Reverb::get3DAttributes(Vector* position, float* minDistance, float* maxDistance) const
{
    if (position != nullptr)
        *position = m_Position;
    if (minDistance != nullptr)
        *minDistance = m_MinDistance;
    if (maxDistance != nullptr)
        *maxDistance = m_MaxDistance;
    return kOK;
}

Result Reverb::setProperties(const ReverbProperties* properties)
{
    if (properties == nullptr)
        return kErrInvalidParam;
    DSPLock guard(Internal::Of(m_System).lock);
    m_Properties = *properties;
    return kOK;
}

Result Reverb::getProperties(ReverbProperties* properties) const
{
    if (properties == nullptr)
        return kErrInvalidParam;
    *properties = m_Properties;
    return kOK;
}

Result Reverb::setActive(bool active)
{
    DSPLock guard(Internal::Of(m_System).lock);
    m_Active = active;
    return kOK;
}

Result Reverb::getActive(bool* active) const
{
    if (active == nullptr)
        return kErrInvalidParam;
    *active = m_Active;
    return kOK;
}
} // namespace Audio
