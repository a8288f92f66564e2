#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "bench/BenchRatio.h"

namespace
{
bool s_SmokeRun = false;
}

bool BenchSmokeRun()
{
    return s_SmokeRun;
}

std::vector<BenchRatio>& BenchRatios()
{
    static std::vector<BenchRatio> ratios;
    return ratios;
}

namespace
{
// Keeps the console output and remembers the time per iteration of every run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            // The median of repetitions when there are any, else the single run.
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate)
            {
                if (run.aggregate_name == "median")
                    times[name] = run.GetAdjustedRealTime();
                medians.insert(name);
            }
            else if (medians.count(name) == 0)
                times[name] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
    std::set<std::string> medians;
};
} // namespace

int main(int argc, char** argv)
{
    // Without arguments: repetitions in random order, so that the pairs see the same machine state.
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--vezud_smoke") == 0)
            s_SmokeRun = true;
        else
            arguments.push_back(argv[i]);
    }
    // A ratio whose pair did not run is a fault of the benchmarks (a renamed case, a skipped one), unless a filter
    // chose the cases.
    bool filtered = false;
    for (int i = 1; i < argc; ++i)
        filtered = filtered || std::strncmp(argv[i], "--benchmark_filter", 18) == 0;
    char repetitions[] = "--benchmark_repetitions=7";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (arguments.size() == 1 && !s_SmokeRun)
        arguments.insert(arguments.end(), {repetitions, interleaving, aggregates});
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nratios\n");
    int missing = 0;
    for (const BenchRatio& ratio : BenchRatios())
    {
        auto candidate = reporter.times.find(ratio.candidate);
        auto baseline = reporter.times.find(ratio.baseline);
        if (candidate == reporter.times.end() || baseline == reporter.times.end() || baseline->second <= 0 ||
            candidate->second <= 0)
        {
            if (!filtered)
            {
                std::printf("%-60s no figure: %s or %s did not run\n", ratio.title.c_str(), ratio.candidate.c_str(),
                            ratio.baseline.c_str());
                ++missing;
            }
            continue;
        }
        double value =
            ratio.lowerIsBetter ? candidate->second / baseline->second : baseline->second / candidate->second;
        if (ratio.target <= 0)
        {
            std::printf("%-60s %8.3f (for reference, no target)\n", ratio.title.c_str(), value);
            continue;
        }
        bool met = ratio.lowerIsBetter ? value <= ratio.target : value >= ratio.target;
        std::printf("%-60s %8.3f%s (target %s %.2f: %s)\n", ratio.title.c_str(), value, ratio.lowerIsBetter ? "" : "x",
                    ratio.lowerIsBetter ? "<=" : ">=", ratio.target, met ? "met" : "missed");
    }
    benchmark::Shutdown();
    return missing == 0 ? 0 : 1;
}
