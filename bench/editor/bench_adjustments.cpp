// The "Brilho/Cor" dialog on a 24-megapixel photograph (6000 x 4000; tiny under
// APRUMETA_BENCH_SMOKE): opening it, one live preview step of a brightness change and the apply at
// OK, each beside one plain OpenCV convertTo of the whole photo in the same run. First, the editor's
// peak resident memory with that photo, 200 objects and the dialog open through ten preview steps
// and an apply, beside the photo's raw size: for a brightness change and for the frequency filter,
// the adjustment that needs the most room.
#include "bench/PhotoFixture.h"
#include "bench/RatioReporter.h"
#include "editor/ImageEditor.h"
#include "platform/controls/ScriptedInteraction.h"
#include "platform/imageview/PreviewDialog.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <opencv2/core.hpp>

namespace adj = imaging::adjust;

namespace {

QSize photoSize()
{
    return benchSmoke() ? QSize(600, 400) : QSize(6000, 4000);
}

const QImage& photo()
{
    static const QImage image = bench::makePhoto(photoSize().width(), photoSize().height()).image;
    return image;
}

// A line of /proc/self/status in megabytes.
double statusMegabytes(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

QSpinBox* brightnessBox(PreviewDialog& dialog)
{
    return dialog.tabs()->widget(0)->findChild<QSpinBox*>(QStringLiteral("Brilho"));
}

// The editor with the photo and 200 objects; the dialog opened by "Brilho/Cor" on `page`, ten
// preview steps through the values of `control`, then OK. The peak is the process's since the
// last reset, so each run stands on its own.
void reportPeakMemory(const char* what, int page, const char* control, int first, int step)
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly)) reset.write("5");
    reset.close();
    const double start = statusMegabytes("VmRSS:");
    {
        ScriptedInteraction script;
        ImageEditor editor;
        editor.resize(1280, 800);
        Photo p;
        p.image = bench::makePhoto(photoSize().width(), photoSize().height()).image;
        editor.document()->setPhoto(p);
        p.image = QImage();
        editor.document()->setObjects(bench::makeObjects(photoSize().width(), photoSize().height()).objects);
        editor.show();
        editor.setZoomText(QStringLiteral("Fit"));
        QCoreApplication::processEvents();
        script.onModal([&](QDialog& shown) {
            auto& dialog = static_cast<PreviewDialog&>(shown);
            dialog.show();
            dialog.tabs()->setCurrentIndex(page);
            auto* box = dialog.tabs()->currentWidget()->findChild<QSpinBox*>(QString::fromLatin1(control));
            for (int i = 0; i < 10; ++i) {
                box->setValue(first + i * step);
                dialog.refreshPreview();
                QCoreApplication::processEvents();
            }
            dialog.accept();
            return dialog.result();
        });
        editor.findChild<QPushButton*>(QStringLiteral("BtnAjusteCor"))->click();
        QCoreApplication::processEvents();
    }
    const double peak = statusMegabytes("VmHWM:");
    const double raw = photoSize().width() * photoSize().height() * 4 / (1024.0 * 1024.0);
    std::printf("memory, %s: photo raw %.0f MB; peak RSS %.0f MB (%.2fx raw), %.0f MB above the start "
                "(%.2fx raw)\n",
                what, raw, peak, peak / raw, peak - start, (peak - start) / raw);
}

struct Dialog
{
    ScriptedInteraction script;
    PreviewDialog dialog{PreviewDialog::Pages::Color, photo(), {}};
};

void BM_OpenDialog(benchmark::State& state)
{
    for (auto _ : state) {
        PreviewDialog dialog(PreviewDialog::Pages::Color, photo(), {});
        benchmark::DoNotOptimize(dialog.originalPreview().constBits());
    }
}

void BM_PreviewStep(benchmark::State& state)
{
    static Dialog d;
    QSpinBox* box = brightnessBox(d.dialog);
    int level = 0;
    for (auto _ : state) {
        box->setValue(level = level == 40 ? 41 : 40);
        d.dialog.refreshPreview();
        benchmark::DoNotOptimize(d.dialog.resultPreview().constBits());
    }
}

void BM_Apply(benchmark::State& state)
{
    for (auto _ : state) {
        QImage out = adj::apply(photo(), adj::ContrastBrightness{0, 40});
        benchmark::DoNotOptimize(out.constBits());
    }
}

void BM_OpenCV_ConvertTo(benchmark::State& state)
{
    const QImage& image = photo();
    const cv::Mat src(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                      size_t(image.bytesPerLine()));
    for (auto _ : state) {
        cv::Mat out;
        src.convertTo(out, -1, 1.0, 40.0);
        benchmark::DoNotOptimize(out.data);
    }
}

BENCHMARK(BM_OpenDialog)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PreviewStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Apply)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCV_ConvertTo)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    offscreenUnlessChosen();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    reportPeakMemory("brightness", 0, "Brilho", 10, 10);
    reportPeakMemory("FFT low pass", 5, "Cortedafrequenciamaxima", 5, 2);
    RatioReporter reporter({{"BM_PreviewStep/real_time", "BM_OpenCV_ConvertTo/real_time"},
                            {"BM_OpenDialog/min_time:2.000/real_time", "BM_OpenCV_ConvertTo/real_time"},
                            {"BM_Apply/real_time", "BM_OpenCV_ConvertTo/real_time"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
