// Time from starting the main program to its first painted main window, beside the same figure for
// an empty Qt Widgets program started the same way; `ratio` is ours over the reference.
#include "data/DataStore.h"
#include "data/InstallationSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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
double startOnce(const QString& program, const QString& config)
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
    p.start(program, {});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

void BM_StartupAgainstEmptyWidgets(benchmark::State& state)
{
    static Fixture fixture;
    const QString bin = QCoreApplication::applicationDirPath();
    const QString ours = bin + QStringLiteral("/Aprumeta");
    const QString reference = bin + QStringLiteral("/startup_reference_widgets");
    double oursTotal = 0, referenceTotal = 0;
    for (auto _ : state) {
        const double r = startOnce(reference, fixture.config);
        const double o = startOnce(ours, fixture.config);
        if (r < 0 || o < 0) {
            state.SkipWithError("a program did not start and end cleanly");
            return;
        }
        referenceTotal += r;
        oursTotal += o;
    }
    const double n = double(state.iterations());
    state.counters["aprumeta_ms"] = oursTotal / n;
    state.counters["empty_widgets_ms"] = referenceTotal / n;
    state.counters["ratio"] = oursTotal / referenceTotal;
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
