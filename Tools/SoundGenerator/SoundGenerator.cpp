/*
 * Turns YAML recipes into sound files. ParseSoundRecipe checks a recipe and fills a SoundRecipe,
 * RenderSoundRecipe synthesizes its parts in order into interleaved float samples, and
 * WriteSoundFile hands them to libsndfile in the format the file's extension selects.
 * GenerateSounds runs these three steps for each recipe of a folder in sorted order and stops at
 * the first error, leaving files already written in place. FormatOf is shared by parsing and
 * writing, so a parsed recipe always names a format that the writer can request.
 */
#include "Tools/SoundGenerator/SoundGenerator.h"

#include <sndfile.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Builds the "path:line: " error prefix; yaml-cpp marks count lines from zero, hence the +1.
std::string Where(const std::string& path, const YAML::Node& node)
{
    return path + ":" + std::to_string(node.Mark().line + 1) + ": ";
}

// An absent key leaves out untouched and succeeds, so the caller's default stands. A present key
// must convert to double and lie within low..high inclusive; the negated comparison also rejects
// NaN.
bool Number(const std::string& path, const YAML::Node& parent, const char* key, double low, double high, double& out,
            std::string& error)
{
    const YAML::Node node = parent[key];
    if (!node)
        return true;
    try
    {
        out = node.as<double>();
    }
    catch (const YAML::Exception&)
    {
        error = Where(path, node) + key + " is not a number";
        return false;
    }
    if (!(out >= low && out <= high))
    {
        error = Where(path, node) + key + " is outside " + std::to_string(low) + " .. " + std::to_string(high);
        return false;
    }
    return true;
}

// Matches the extension case-sensitively and answers 0 for any other extension, which the parser
// rejects.
int FormatOf(const std::string& file)
{
    const std::string extension = std::filesystem::path(file).extension().string();
    if (extension == ".wav")
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    if (extension == ".aiff")
        return SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    if (extension == ".ogg")
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    if (extension == ".mp3")
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    return 0;
}
} // namespace

bool ParseSoundRecipe(const std::string& path, SoundRecipe& recipe, std::string& error)
{
    YAML::Node root;
    try
    {
        root = YAML::LoadFile(path);
    }
    catch (const YAML::Exception& exception)
    {
        error = path + ":" + std::to_string(exception.mark.line + 1) + ": " + exception.msg;
        return false;
    }
    if (!root.IsMap() || !root["file"] || !root["file"].IsScalar())
    {
        error = path + ":1: a recipe names its 'file'";
        return false;
    }
    recipe.file = root["file"].as<std::string>();
    const std::filesystem::path name(recipe.file);
    // The name may hold no folder part and no "..", so GenerateSounds writes it directly inside
    // the output folder.
    if (FormatOf(recipe.file) == 0 || name.has_parent_path() || recipe.file.find("..") != std::string::npos)
    {
        error = Where(path, root["file"]) + "the file is a name ending in .wav, .aiff, .ogg or .mp3";
        return false;
    }
    double rate = 44100, channels = 1;
    if (!Number(path, root, "rate", 8000, 96000, rate, error) || !Number(path, root, "channels", 1, 2, channels, error))
        return false;
    // Truncates toward zero: a rate of 22050.7 becomes 22050, and 1.5 channels becomes 1.
    recipe.rate = int(rate);
    recipe.channels = int(channels);
    const YAML::Node parts = root["parts"];
    if (!parts || !parts.IsSequence() || parts.size() == 0)
    {
        error = Where(path, root) + "a recipe has a list of 'parts'";
        return false;
    }
    double total = 0;
    for (const YAML::Node& node : parts)
    {
        SoundRecipe::Part part;
        if (!node.IsMap() || !node["kind"] || !node["kind"].IsScalar())
        {
            error = Where(path, node) + "a part is a map with a 'kind'";
            return false;
        }
        part.kind = node["kind"].as<std::string>();
        if (part.kind != "tone" && part.kind != "sweep" && part.kind != "noise" && part.kind != "silence")
        {
            error = Where(path, node) + "unknown kind '" + part.kind + "' (tone, sweep, noise or silence)";
            return false;
        }
        double seed = 1;
        // Frequencies are bounded by half the rate: at 44100 the limit is 22050, so a frequency of
        // 30000 fails.
        const double nyquist = rate / 2;
        if (!Number(path, node, "seconds", 0.001, 60, part.seconds, error) ||
            !Number(path, node, "level", 0, 1, part.level, error) ||
            !Number(path, node, "decay", 0, 1000, part.decay, error) ||
            !Number(path, node, "frequency", 1, nyquist, part.frequency, error) ||
            !Number(path, node, "from", 1, nyquist, part.from, error) ||
            !Number(path, node, "to", 1, nyquist, part.to, error) || !Number(path, node, "seed", 1, 4e9, seed, error))
            return false;
        // seconds defaults to 0 and Number skips absent keys, so this catches a part with no
        // 'seconds'; a given value has already been checked to be at least 0.001.
        if (part.seconds <= 0)
        {
            error = Where(path, node) + "a part lasts some 'seconds'";
            return false;
        }
        part.seed = unsigned(seed);
        total += part.seconds;
        recipe.parts.push_back(part);
    }
    // The limit applies to the sum, so parts of 40 and 30 seconds each pass on their own but fail
    // together.
    if (total > 60)
    {
        error = Where(path, parts) + "a recipe lasts at most 60 seconds";
        return false;
    }
    return true;
}

std::vector<float> RenderSoundRecipe(const SoundRecipe& recipe)
{
    std::vector<float> samples;
    for (const SoundRecipe::Part& part : recipe.parts)
    {
        // Each part rounds its own frame count, and t restarts at 0, so decay and tone phase begin
        // fresh with every part.
        const long frames = std::lround(part.seconds * recipe.rate);
        // Xorshift needs a nonzero state; seeding per part makes the same recipe render identical
        // samples on every run.
        uint32_t state = part.seed != 0 ? part.seed : 1;
        double phase = 0;
        for (long i = 0; i < frames; ++i)
        {
            const double t = double(i) / recipe.rate;
            const double envelope = part.level * std::exp(-part.decay * t);
            double value = 0;
            if (part.kind == "tone")
                value = std::sin(2.0 * kPi * part.frequency * t);
            else if (part.kind == "sweep")
            {
                // The frequency moves linearly from 'from' toward 'to'. The phase is accumulated
                // rather than computed from t, so the waveform stays continuous while the
                // frequency changes.
                const double frequency = part.from + (part.to - part.from) * (double(i) / double(frames));
                phase += 2.0 * kPi * frequency / recipe.rate;
                value = std::sin(phase);
            }
            else if (part.kind == "noise")
            {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                // Maps the 32-bit state onto roughly -1 .. 1: a state of 0 gives -1 and 2^31 gives
                // 0. For silence, value stays 0.
                value = double(state) / 2147483648.0 - 1.0;
            }
            // Each channel receives the same value, so the samples form interleaved frames of
            // identical channels.
            for (int c = 0; c < recipe.channels; ++c)
                samples.push_back(float(value * envelope));
        }
    }
    return samples;
}

bool WriteSoundFile(const SoundRecipe& recipe, const std::vector<float>& samples, const std::string& path,
                    std::string& error)
{
    SF_INFO info{};
    info.samplerate = recipe.rate;
    info.channels = recipe.channels;
    info.format = FormatOf(recipe.file);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
    {
        error = path + ": " + sf_strerror(nullptr);
        return false;
    }
    // samples holds channels values per frame, so the frame count is the size divided by channels.
    // A short write is reported only after the file is closed.
    const sf_count_t frames = sf_count_t(samples.size()) / recipe.channels;
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    if (!written)
        error = path + ": the samples were not all written";
    return written;
}

bool GenerateSounds(const std::string& recipeFolder, const std::string& outputFolder, std::string& error)
{
    std::vector<std::filesystem::path> recipes;
    // Only entries directly inside the folder whose extension is .yaml are taken;
    // directory_iterator throws if the folder cannot be read.
    for (const auto& entry : std::filesystem::directory_iterator(recipeFolder))
        if (entry.path().extension() == ".yaml")
            recipes.push_back(entry.path());
    // Sorting fixes the order, so the first error reported, and which recipe wins when two name
    // the same file, do not depend on directory order.
    std::sort(recipes.begin(), recipes.end());
    std::filesystem::create_directories(outputFolder);
    for (const std::filesystem::path& path : recipes)
    {
        SoundRecipe recipe;
        if (!ParseSoundRecipe(path.string(), recipe, error))
            return false;
        if (!WriteSoundFile(recipe, RenderSoundRecipe(recipe),
                            (std::filesystem::path(outputFolder) / recipe.file).string(), error))
            return false;
    }
    return true;
}
