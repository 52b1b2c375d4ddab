// Reading and writing a report file against reading and writing its bytes alone (the floor).
#include "ReportFixtures.h"
#include "platform/report/ReportFile.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Times loading and saving a sample report through reportfile, each beside plain QFile access to
// the same serialized form, so the gap shows what the format costs. fixture() builds the report
// and saves it once in a temporary directory; the two read benchmarks open that file, while the
// write ones put their own files beside it.
int pages()
{
    return qEnvironmentVariableIsSet("APRUMETA_BENCH_SMOKE") ? 1 : 12;
}

struct Fixture
{
    // The order of these members matters: path is made from dir, and the constructor saves report
    // to path once all three exist.
    QTemporaryDir dir;
    Report report = fixtures::sampleReport(pages());
    QString path = dir.filePath(QStringLiteral("r.qrp"));
    Fixture() { reportfile::save(path, report); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_ReadBytes_Floor(benchmark::State& state)
{
    for (auto _ : state) {
        QFile f(fixture().path);
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.readAll());
    }
}

void BM_LoadReportFile(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(reportfile::load(fixture().path));
}

void BM_WriteBytes_Floor(benchmark::State& state)
{
    // Serialized before the loop, so the floor covers only opening, writing and closing the file.
    const QByteArray bytes = reportfile::serialize(fixture().report);
    const QString out = fixture().dir.filePath(QStringLiteral("raw.bin"));
    for (auto _ : state) {
        QFile f(out);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
}

void BM_SaveReportFile(benchmark::State& state)
{
    const QString out = fixture().dir.filePath(QStringLiteral("saved.qrp"));
    for (auto _ : state)
        reportfile::save(out, fixture().report);
}

} // namespace

BENCHMARK(BM_ReadBytes_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadReportFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBytes_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveReportFile)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
