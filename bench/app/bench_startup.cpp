// Time from starting the main program to its first painted main window, beside the same figure for
// an empty Qt Widgets program started the same way; `ratio` is ours over that reference. The same
// program showing a menu and a line of text is measured too (`ratio_to_text_window`): reading the
// font configuration and loading a font is a cost no window with words avoids.
#include "data/DataStore.h"
#include "data/InstallationSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

struct Fixture
{
    QTemporaryDir dir;
    QString config;
    Fixture()
    {
        config = dir.filePath(QStringLiteral("aprumeta.ini"));
        AliasConfig alias;
        alias.directory = dir.filePath(QStringLiteral("data"));
        createDataStore(alias, QStringLiteral("CLÍNICA BENCH"));
        InstallationSettings s(config);
        s.setAlias(alias);
        s.sync();
    }
};

// Milliseconds from start to exit of a program that ends at its first paint; -1 when it fails.
double startOnce(const QString& program, const QString& config, const QStringList& arguments = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("APRUMETA_CONFIG"), config);
    env.insert(QStringLiteral("APRUMETA_QUIT_AFTER_PAINT"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_StartupAgainstEmptyWidgets(benchmark::State& state)
{
    static Fixture fixture;
    const QString bin = QCoreApplication::applicationDirPath();
    const QString ours = bin + QStringLiteral("/Aprumeta");
    const QString reference = bin + QStringLiteral("/startup_reference_widgets");
    std::vector<double> oursMs, referenceMs, textMs;
    for (auto _ : state) {
        const double r = startOnce(reference, fixture.config);
        const double t = startOnce(reference, fixture.config, {QStringLiteral("--text")});
        const double o = startOnce(ours, fixture.config);
        if (r < 0 || t < 0 || o < 0) {
            state.SkipWithError("a program did not start and end cleanly");
            return;
        }
        referenceMs.push_back(r);
        textMs.push_back(t);
        oursMs.push_back(o);
    }
    // Medians: on a shared machine one start in fifteen may wait for the processor.
    const double oursMedian = median(oursMs), referenceMedian = median(referenceMs),
                 textMedian = median(textMs);
    state.counters["aprumeta_ms"] = oursMedian;
    state.counters["empty_widgets_ms"] = referenceMedian;
    state.counters["text_window_ms"] = textMedian;
    state.counters["ratio"] = oursMedian / referenceMedian;
    state.counters["ratio_to_text_window"] = oursMedian / textMedian;
}
BENCHMARK(BM_StartupAgainstEmptyWidgets)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(qEnvironmentVariableIsSet("APRUMETA_BENCH_SMOKE") ? 1 : 15);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
