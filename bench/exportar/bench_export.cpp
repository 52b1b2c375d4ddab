// Loading a report file and exporting its pages to each format, against the floor: loading it and
// rendering the same pages with Qt alone (QPainter into a 96-dpi raster, nothing encoded or
// written). Each export reports its time as a multiple of the floor ("x_floor").
#include "ReportFixtures.h"
#include "exportar/ExportPack.h"
#include "platform/controls/ScriptedInteraction.h"
#include "platform/report/PagePainter.h"
#include "platform/report/PagePrinter.h"
#include "platform/report/preview/ReportPreview.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

int pages()
{
    return qEnvironmentVariableIsSet("APRUMETA_BENCH_SMOKE") ? 1 : 12;
}

struct Fixture
{
    QTemporaryDir dir;
    QString path = fixtures::writeSampleReport(dir.path(), pages());
    double floorSeconds = 0.0;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void renderWithQtAlone(const QString& path)
{
    PagePrinter printer;
    printer.load(path);
    for (int n = 1; n <= printer.pageCount(); ++n) {
        QImage raster(794, 1123, QImage::Format_RGB32);
        raster.fill(Qt::white);
        QPainter p(&raster);
        report::paintPage(p, printer.page(n), QRectF(0, 0, 794, 1123));
    }
}

void BM_LoadAndRender_Floor(benchmark::State& state)
{
    double total = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        renderWithQtAlone(fixture().path);
        total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    fixture().floorSeconds = total / double(state.iterations());
}

void BM_LoadAndExport(benchmark::State& state)
{
    const int entry = int(state.range(0));
    QTemporaryDir out;
    ScriptedInteraction script;
    double total = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        PagePrinter printer;
        printer.load(fixture().path);
        ReportPreview preview;
        preview.setPagePrinter(&printer);
        TExportQR exqr;
        exqr.SourcePreview = &preview;
        exqr.PixelFormat = TPixelFormat::pf32bit;
        script.answerFile({out.filePath(QStringLiteral("laudo")), entry - 1});
        exqr.Execute();
        total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    if (!script.messages().isEmpty()) state.SkipWithError(qPrintable(script.messages().first()));
    if (fixture().floorSeconds > 0)
        state.counters["x_floor"] = total / double(state.iterations()) / fixture().floorSeconds;
}

} // namespace

BENCHMARK(BM_LoadAndRender_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndExport)->Name("PDF_high")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndExport)->Name("PDF_low")->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndExport)->Name("JPEG")->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndExport)->Name("BMP_32")->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndExport)->Name("EMF")->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndExport)->Name("WMF")->Arg(6)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
