#pragma once

#include <string>
#include <vector>

// A pair of benchmarks whose time ratio (candidate / baseline) is printed after the run.
struct BenchRatio
{
    std::string title;
    std::string candidate;
    std::string baseline;
    double target;      // the ratio to reach; 0 for a figure shown for reference (the distance to a lower bound)
    bool lowerIsBetter; // candidate/baseline at most target, else baseline/candidate at least target
};

std::vector<BenchRatio>& BenchRatios();

// True in the test suite's brief run (--vezud_smoke): every case runs once on a small workload.
bool BenchSmokeRun();
// The workload of a case: full in a measuring run, small in the brief run.
template <typename T> T BenchWorkload(T full, T smoke)
{
    return BenchSmokeRun() ? smoke : full;
}

struct BenchRatioRegistration
{
    BenchRatioRegistration(const BenchRatio& ratio) { BenchRatios().push_back(ratio); }
};

#define VEZUD_BENCH_CONCAT2(a, b) a##b
#define VEZUD_BENCH_CONCAT(a, b) VEZUD_BENCH_CONCAT2(a, b)
#define VEZUD_BENCH_RATIO(...)                                                                                         \
    static BenchRatioRegistration VEZUD_BENCH_CONCAT(s_BenchRatio, __LINE__)(BenchRatio{__VA_ARGS__})
// candidate / baseline printed without a target.
#define VEZUD_BENCH_REFERENCE(title, candidate, baseline) VEZUD_BENCH_RATIO(title, candidate, baseline, 0.0, true)
