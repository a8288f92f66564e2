// Seeds for the sound fuzzer: short tones in each format the decoder reads, behind the fuzzer's choice byte.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string folder = argv[1];
    // Seven encodings are tried. Any that sf_open cannot write is skipped at the null check, so
    // the seed numbers count only the encodings that were written.
    const int formats[] = {SF_FORMAT_WAV | SF_FORMAT_PCM_16,         SF_FORMAT_WAV | SF_FORMAT_PCM_U8,
                           SF_FORMAT_WAV | SF_FORMAT_FLOAT,          SF_FORMAT_WAVEX | SF_FORMAT_PCM_24,
                           SF_FORMAT_AIFF | SF_FORMAT_PCM_16,        SF_FORMAT_OGG | SF_FORMAT_VORBIS,
                           SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III};
    // The tone is 2000 mono samples with amplitude 0.5, advancing 0.06 radians per sample.
    std::vector<float> tone(2000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(0.5 * std::sin(0.06 * double(i)));
    int index = 0;
    for (int format : formats)
    {
        // Each encoding is written to a temporary file, read back whole and then removed, so its
        // bytes can be placed behind a choice byte.
        const std::string temporary = folder + "/encoding.tmp";
        SF_INFO info{};
        info.samplerate = 22050;
        info.channels = 1;
        info.format = format;
        SNDFILE* file = sf_open(temporary.c_str(), SFM_WRITE, &info);
        if (file == nullptr)
            continue;
        sf_writef_float(file, tone.data(), sf_count_t(tone.size()));
        sf_close(file);
        std::ifstream in(temporary, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::remove(temporary.c_str());
        // Each encoding gives two seeds. Choice 0x00 is a one-channel 8000 Hz sample that does not
        // loop, and 0x81 is a looping stream.
        for (char choice : {char(0x00), char(0x81)})
        {
            std::ofstream out(folder + "/seed" + std::to_string(index++), std::ios::binary);
            out.put(choice);
            out.write(bytes.data(), std::streamsize(bytes.size()));
        }
    }
    return 0;
}
