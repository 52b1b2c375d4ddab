// Loading a photo blob and repainting the view, beside decoding the same JPEG with libjpeg-turbo
// alone. A 6000 x 4000 photograph with 200 objects (tiny under APRUMETA_BENCH_SMOKE).
#include "bench/PhotoFixture.h"
#include "bench/RatioReporter.h"
#include "platform/imageview/ImageView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using bench::decodeReference;

bool smoke()
{
    return qEnvironmentVariableIsSet("APRUMETA_BENCH_SMOKE");
}

struct Fixture
{
    QByteArray blob;
    QByteArray jpeg;
};

Fixture& fixture()
{
    static Fixture f = [] {
        Fixture x;
        const int w = smoke() ? 600 : 6000, h = smoke() ? 400 : 4000;
        const Photo photo = bench::makePhoto(w, h);
        x.blob = encodePhotoBlob(photo, bench::makeObjects(w, h));
        x.jpeg = encodeJpeg(photo, 100);
        return x;
    }();
    return f;
}

ImageView& view()
{
    static ImageView* v = [] {
        auto* view = new ImageView;
        view->resize(1280, 800);
        view->show();
        QCoreApplication::processEvents();
        return view;
    }();
    return *v;
}

void paintOnce(ImageView& v, QImage& target)
{
    QPainter painter(&target);
    v.paintContent(painter, target.rect());
}

void BM_DecodeJpegLibjpegTurbo(benchmark::State& state)
{
    const Fixture& f = fixture();
    std::unique_ptr<unsigned char[]> buffer;
    for (auto _ : state) {
        decodeReference(f.jpeg, buffer);
        benchmark::DoNotOptimize(buffer.get());
    }
}
BENCHMARK(BM_DecodeJpegLibjpegTurbo)->Unit(benchmark::kMillisecond)->UseRealTime();

// Loading the blob into the view and painting it once at Fit, the way a photo row is shown: the
// pixels are decoded at the scale shown.
void BM_LoadBlobAndShow(benchmark::State& state)
{
    const Fixture& f = fixture();
    ImageView& v = view();
    QImage target(v.viewport()->size(), QImage::Format_RGB32);
    // The reference decode runs interleaved with ours, so both see the same load of the machine.
    std::unique_ptr<unsigned char[]> buffer;
    double ours = 0, reference = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        v.document()->load(decodePhotoBlob(f.blob, PhotoPixels::Deferred));
        v.fit();
        paintOnce(v, target);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        decodeReference(f.jpeg, buffer);
        reference += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
    }
    state.counters["x_decode"] = ours / reference; // goal: 1.3 or less
}
BENCHMARK(BM_LoadBlobAndShow)->Unit(benchmark::kMillisecond)->UseRealTime();

// One repaint of the whole view (photo and 200 objects) at Fit, 100 % and 2000 %.
void BM_Repaint(benchmark::State& state)
{
    const Fixture& f = fixture();
    ImageView& v = view();
    v.document()->load(decodePhotoBlob(f.blob));
    if (state.range(0) == 0)
        v.fit();
    else
        v.setZoom(double(state.range(0)));
    QImage target(v.viewport()->size(), QImage::Format_RGB32);
    paintOnce(v, target); // the reduced copy for Fit is made once per zoom
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        paintOnce(v, target);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Share of one frame at 60 frames a second: goal below 1.
    state.counters["x_frame60"] = total / double(state.iterations()) / (1.0 / 60.0);
}
BENCHMARK(BM_Repaint)
    ->Arg(0)
    ->Arg(100)
    ->Arg(2000)
    ->ArgName("zoom(0=Fit)")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    offscreenUnlessChosen();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
