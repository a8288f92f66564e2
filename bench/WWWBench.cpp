// A 64 MiB body from the loopback server through a download, against a plain libcurl transfer of the same URL into
// a vector.

#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <chrono>
#include <thread>
#include <vector>

#include "PlatformDependent/dAvodaVovoru/iPhoneWWW.h"
#include "Testing/LoopbackHttpServer.h"
#include "bench/BenchRatio.h"

namespace
{
// Both benchmarks fetch the same /sized/ URL from one loopback server built on first use. The
// download is polled until done, while the libcurl transfer appends into a fresh vector through
// Append. Either one skips with an error when the byte count differs. Both report real time, so
// waiting is counted.
size_t BodySize()
{
    // Cached in a static so every use agrees on one size, 64 MiB or 1 MiB as BenchWorkload picks.
    static const size_t size = BenchWorkload<size_t>(64u << 20, 1u << 20);
    return size;
}

LoopbackHttpServer& GetServer()
{
    static LoopbackHttpServer server(100000, 3600);
    return server;
}

std::string BodyUrl()
{
    // The path carries the size, e.g. /sized/67108864 for 64 MiB.
    return GetServer().Url("/sized/" + std::to_string(BodySize()));
}

void DownloadThroughWWW(benchmark::State& state)
{
    std::string url = BodyUrl();
    for (auto _ : state)
    {
        WWW* download = WWW::Create(url, nullptr, 0, WWW::Headers(), false, 0);
        // Polls every 200 microseconds; under real time these sleeps count toward the result.
        while (!download->IsDone())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (download->GetSize() != BodySize() || !download->GetError().empty())
            state.SkipWithError("the download failed");
        download->Release();
    }
    state.SetBytesProcessed(SInt64(state.iterations()) * SInt64(BodySize()));
}
BENCHMARK(DownloadThroughWWW)->Unit(benchmark::kMillisecond)->UseRealTime();

// libcurl write callback; returning anything other than size * count makes the transfer fail, so
// it reports every byte as taken.
size_t Append(char* bytes, size_t size, size_t count, void* body)
{
    static_cast<std::vector<char>*>(body)->insert(static_cast<std::vector<char>*>(body)->end(), bytes,
                                                  bytes + size * count);
    return size * count;
}

void PlainEasyPerform(benchmark::State& state)
{
    std::string url = BodyUrl();
    for (auto _ : state)
    {
        std::vector<char> body;
        // A new handle each pass, so handle and connection setup are timed every time.
        CURL* handle = curl_easy_init();
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Append);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
        CURLcode result = curl_easy_perform(handle);
        curl_easy_cleanup(handle);
        if (result != CURLE_OK || body.size() != BodySize())
            state.SkipWithError("the transfer failed");
    }
    state.SetBytesProcessed(SInt64(state.iterations()) * SInt64(BodySize()));
}
BENCHMARK(PlainEasyPerform)->Unit(benchmark::kMillisecond)->UseRealTime();

// The /real_time suffix matches the names UseRealTime gives the benchmarks.
VEZUD_BENCH_RATIO("64 MiB loopback body: download / plain curl_easy_perform into a vector",
                  "DownloadThroughWWW/real_time", "PlainEasyPerform/real_time", 1.10, true);
} // namespace
