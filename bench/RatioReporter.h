#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Console output plus, at the end, each of our figures as a ratio of the reference measured in the
// same run: "ours / reference = 1.23x". Pairs are (our benchmark name, reference benchmark name).
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : m_pairs(std::move(pairs))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) m_time[r.benchmark_name()] = r.GetAdjustedRealTime();
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [ours, reference] : m_pairs) {
            if (!m_time.count(ours) || !m_time.count(reference) || m_time[reference] <= 0) continue;
            std::printf("ratio %s / %s = %.2fx\n", ours.c_str(), reference.c_str(),
                        m_time[ours] / m_time[reference]);
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
    std::map<std::string, double> m_time;
};

// Windows are drawn offscreen unless the caller chose a platform: a benchmark needs no display.
inline void offscreenUnlessChosen()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || !*platform) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// Small sizes when ctest only checks that the benchmark still runs.
inline bool benchSmoke()
{
    return std::getenv("APRUMETA_BENCH_SMOKE") != nullptr;
}
