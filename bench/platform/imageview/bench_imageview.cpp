// Loading a photo blob and repainting the view, beside decoding the same JPEG with libjpeg-turbo
// alone. A 6000 x 4000 photograph with 200 objects (tiny under APRUMETA_BENCH_SMOKE).
#include "platform/imageview/ImageView.h"
#include "platform/imageview/PhotoBlob.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <jpeglib.h>
#include <memory>

namespace {

bool smoke()
{
    return qEnvironmentVariableIsSet("APRUMETA_BENCH_SMOKE");
}

struct Fixture
{
    QByteArray blob;
    QByteArray jpeg;
};

// A photograph-like picture: smooth gradients, shapes and grain, so the JPEG has a realistic size.
Photo makePhoto(int w, int h)
{
    Photo p;
    p.image = QImage(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<quint32*>(p.image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(rng.bounded(24));
            line[x] = qRgb((x * 255 / w + n) & 0xff, (y * 255 / h + n) & 0xff,
                           ((x + y) * 128 / (w + h) + 60 + n) & 0xff);
        }
    }
    QPainter painter(&p.image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 60; ++i) {
        painter.setBrush(QColor::fromHsv(int(rng.bounded(360)), 120, 200));
        painter.drawEllipse(QPointF(rng.bounded(w), rng.bounded(h)), rng.bounded(w / 8) + 10,
                            rng.bounded(h / 8) + 10);
    }
    painter.end();
    p.dpiX = p.dpiY = 300;
    return p;
}

ObjectBlock makeObjects(int w, int h)
{
    ObjectBlock b;
    QRandomGenerator rng(11);
    for (int i = 0; i < 200; ++i) {
        VectorObject o;
        o.kind = ObjectKind(i % kObjectKindCount);
        for (QPointF& p : o.points)
            p = QPointF(rng.bounded(w), rng.bounded(h));
        o.style.lineColor = Qt::red;
        o.style.lineWidth = 2;
        o.style.endMark = LineEnd::Outwards;
        o.rulerUnit = ieuCENTIMETERS;
        b.objects << o;
    }
    return b;
}

// libjpeg-turbo alone: decode into a newly allocated buffer of 32-bit pixels, as any loader must.
void decodeReference(const QByteArray& jpeg, std::unique_ptr<unsigned char[]>& buffer)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.constData()), jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(cinfo.output_width) * 4;
    buffer.reset(new unsigned char[stride * cinfo.output_height]);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = buffer.get() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

Fixture& fixture()
{
    static Fixture f = [] {
        Fixture x;
        const int w = smoke() ? 600 : 6000, h = smoke() ? 400 : 4000;
        const Photo photo = makePhoto(w, h);
        x.blob = encodePhotoBlob(photo, makeObjects(w, h));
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

// Loading the blob into the view and painting it once at Fit, the way a photo row is shown.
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
        v.document()->load(decodePhotoBlob(f.blob));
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
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
