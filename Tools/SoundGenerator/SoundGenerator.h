#pragma once

#include <string>
#include <vector>

// Sounds from recipes: a recipe (YAML) names its output file and lists parts played one after the other
// (tones, sweeps and noise bursts, each with a level and an optional decay). The file's extension picks its
// format: .wav (16-bit PCM), .aiff (16-bit PCM), .ogg (Vorbis) or .mp3, written through libsndfile.
//
//   file: Chime.ogg
//   rate: 44100          # optional, 44100
//   channels: 1          # optional, 1 or 2
//   parts:
//     - { kind: tone, frequency: 880, seconds: 0.4, level: 0.5, decay: 6 }
//     - { kind: sweep, from: 300, to: 1200, seconds: 0.3, level: 0.4 }
//     - { kind: noise, seconds: 0.1, level: 0.3, seed: 7 }
//     - { kind: silence, seconds: 0.05 }

struct SoundRecipe
{
    struct Part
    {
        std::string kind;
        double frequency = 440.0, from = 440.0, to = 440.0;
        double seconds = 0.0, level = 0.5, decay = 0.0;
        unsigned seed = 1;
    };
    std::string file;
    int rate = 44100;
    int channels = 1;
    std::vector<Part> parts;
};

// False with "recipe:line: reason".
bool ParseSoundRecipe(const std::string& path, SoundRecipe& recipe, std::string& error);
// The recipe's samples, interleaved, every run the same.
std::vector<float> RenderSoundRecipe(const SoundRecipe& recipe);
bool WriteSoundFile(const SoundRecipe& recipe, const std::vector<float>& samples, const std::string& path,
                    std::string& error);
// Every *.yaml of the folder into the output folder; false with the first error.
bool GenerateSounds(const std::string& recipeFolder, const std::string& outputFolder, std::string& error);
