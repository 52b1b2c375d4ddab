// Resampling a 6000 x 4000 photograph to half (3000 x 2000) and to one and a half times its size
// (9000 x 6000) with Lanczos3 and Mitchell, beside ImageMagick's convert with the same filters and
// OpenCV's Lanczos on the same picture, in the same run. convert reads and writes raw pixels from
// memory-backed files, so its figure is the resize plus a plain copy in and out (BM_MagickCopy
// shows that part alone); a policy of its own lifts Debian's memory limits, which would otherwise
// send the larger pictures to a disk cache. Tiny sizes under APRUMETA_BENCH_SMOKE.
#include "bench/PhotoFixture.h"
#include "bench/RatioReporter.h"
#include "platform/imaging/Resample.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <opencv2/imgproc.hpp>

namespace {

struct Fixture
{
    QImage picture;
    QSize targets[2];
    std::unique_ptr<QTemporaryDir> dir;
    QString raw;
    QString convert;
};

Fixture& fixture()
{
    static Fixture f = [] {
        Fixture x;
        const int w = benchSmoke() ? 600 : 6000, h = benchSmoke() ? 400 : 4000;
        x.picture = bench::makePhoto(w, h).image;
        x.targets[0] = QSize(w / 2, h / 2);
        x.targets[1] = QSize(w * 3 / 2, h * 3 / 2);
        // Memory-backed where the system has it: the disk is not what is measured.
        const QString shm = QStringLiteral("/dev/shm");
        x.dir = std::make_unique<QTemporaryDir>((QFileInfo(shm).isWritable() ? shm : QDir::tempPath()) +
                                                QStringLiteral("/resample-XXXXXX"));
        x.raw = x.dir->filePath(QStringLiteral("in.bgra"));
        QFile out(x.raw);
        if (out.open(QIODevice::WriteOnly))
            out.write(reinterpret_cast<const char*>(x.picture.constBits()), x.picture.sizeInBytes());
        QFile policy(x.dir->filePath(QStringLiteral("policy.xml")));
        if (policy.open(QIODevice::WriteOnly))
            policy.write(R"(<policymap>
  <policy domain="resource" name="memory" value="8GiB"/>
  <policy domain="resource" name="map" value="8GiB"/>
  <policy domain="resource" name="area" value="1GP"/>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
</policymap>
)");
        x.convert = QFileInfo::exists(QStringLiteral("/usr/bin/convert"))
                        ? QStringLiteral("/usr/bin/convert")
                        : QStandardPaths::findExecutable(QStringLiteral("convert"));
        return x;
    }();
    return f;
}

void ours(benchmark::State& state, imaging::ResampleFilter filter)
{
    const Fixture& f = fixture();
    const QSize target = f.targets[state.range(0)];
    for (auto _ : state) {
        QImage out = imaging::resample(f.picture, target, filter);
        benchmark::DoNotOptimize(out.constBits());
    }
}

// convert with `operation` between reading and writing the raw pixels.
void magick(benchmark::State& state, const QStringList& operation)
{
    const Fixture& f = fixture();
    if (f.convert.isEmpty()) {
        state.SkipWithError("ImageMagick's convert is not installed");
        return;
    }
    const QSize target = f.targets[state.range(0)];
    const QString size = QStringLiteral("%1x%2").arg(f.picture.width()).arg(f.picture.height());
    const QString geometry = QStringLiteral("%1x%2!").arg(target.width()).arg(target.height());
    QStringList args{"-size", size, "-depth", "8", "bgra:" + f.raw};
    for (const QString& a : operation)
        args << (a == QLatin1String("GEOMETRY") ? geometry : a);
    args << "bgra:" + f.dir->filePath(QStringLiteral("out.bgra"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MAGICK_CONFIGURE_PATH"), f.dir->path());
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(f.convert, args);
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            state.SkipWithError(("convert failed: " + p.readAllStandardError().toStdString()).c_str());
            return;
        }
    }
}

void openCv(benchmark::State& state)
{
    const Fixture& f = fixture();
    const QSize target = f.targets[state.range(0)];
    const cv::Mat src(f.picture.height(), f.picture.width(), CV_8UC4,
                      const_cast<uchar*>(f.picture.constBits()), size_t(f.picture.bytesPerLine()));
    for (auto _ : state) {
        cv::Mat out;
        cv::resize(src, out, cv::Size(target.width(), target.height()), 0, 0, cv::INTER_LANCZOS4);
        benchmark::DoNotOptimize(out.data);
    }
}

void BM_Ours_Lanczos3(benchmark::State& state)
{
    ours(state, imaging::ResampleFilter::Lanczos3);
}
void BM_Ours_Mitchell(benchmark::State& state)
{
    ours(state, imaging::ResampleFilter::Mitchell);
}
void BM_Magick_Lanczos(benchmark::State& state)
{
    magick(state, {"-filter", "Lanczos", "-resize", "GEOMETRY"});
}
void BM_Magick_Mitchell(benchmark::State& state)
{
    magick(state, {"-filter", "Mitchell", "-resize", "GEOMETRY"});
}
void BM_MagickCopy(benchmark::State& state)
{
    magick(state, {});
}
void BM_OpenCV_Lanczos4(benchmark::State& state)
{
    openCv(state);
}

#define RESAMPLE_BENCHMARK(name) BENCHMARK(name)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()
RESAMPLE_BENCHMARK(BM_Ours_Lanczos3);
RESAMPLE_BENCHMARK(BM_Magick_Lanczos);
RESAMPLE_BENCHMARK(BM_OpenCV_Lanczos4);
RESAMPLE_BENCHMARK(BM_Ours_Mitchell);
RESAMPLE_BENCHMARK(BM_Magick_Mitchell);
BENCHMARK(BM_MagickCopy)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    offscreenUnlessChosen();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char* arg : {"0", "1"}) {
        const std::string a = std::string("/") + arg + "/real_time";
        pairs.push_back({"BM_Ours_Lanczos3" + a, "BM_Magick_Lanczos" + a});
        pairs.push_back({"BM_Ours_Lanczos3" + a, "BM_OpenCV_Lanczos4" + a});
        pairs.push_back({"BM_Ours_Mitchell" + a, "BM_Magick_Mitchell" + a});
    }
    RatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
