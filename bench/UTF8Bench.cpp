// UTF-8 to UTF-16 conversion of a 1 MiB mixed-script text, in MiB/s.

#include <benchmark/benchmark.h>

#include <string>

#include "Runtime/Utilities/UTF8.h"

namespace
{
// Builds a mixed-script UTF-8 string of at most 1 MiB once, then times its conversion into a
// preallocated UTF-16 buffer, reporting input bytes per second.
const std::string& MixedText()
{
    static const std::string text = []
    {
        // Latin, accented Latin, Cyrillic, Greek, Japanese, Chinese and emoji.
        const char* pieces[] = {"The quick brown fox ",
                                "d\xC3\xA9j\xC3\xA0 vu, na\xC3\xAFve ",
                                "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ",
                                "\xCE\xB1\xCE\xB2\xCE\xB3 ",
                                "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF ",
                                "\xE4\xBD\xA0\xE5\xA5\xBD ",
                                "\xF0\x9F\x98\x80\xF0\x9F\x8F\x85 "};
        std::string result;
        const size_t target = 1 << 20;
        // Pieces repeat in order until the string reaches at least 1,048,576 bytes.
        for (size_t i = 0; result.size() < target; ++i)
            result += pieces[i % 7];
        // Cut at a sequence boundary at or below 1 MiB.
        size_t end = target;
        // Bytes of the form 10xxxxxx continue a sequence; stepping back over them leaves end on a
        // lead byte, so resize drops any sequence the cut would split. At exactly the target size,
        // result[end] is the terminating null and end stays put.
        while ((static_cast<unsigned char>(result[end]) & 0xC0) == 0x80)
            --end;
        result.resize(end);
        return result;
    }();
    return text;
}

void UTF8ToUTF16MixedScript(benchmark::State& state)
{
    const std::string& text = MixedText();
    // One unit per input byte is enough, since no UTF-8 sequence yields more UTF-16 units than it
    // has bytes.
    UTF16String units(text.size());
    for (auto _ : state)
    {
        int count = 0;
        benchmark::DoNotOptimize(UTF8BytesToUTF16(text.data(), int(text.size()), units.data(), &count));
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(UTF8ToUTF16MixedScript);
} // namespace
