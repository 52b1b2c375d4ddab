// Finding the floor, the plumb line, the grid's scale and every marker on a 24-megapixel posture
// photograph (4000 x 6000; small under APRUMETA_BENCH_SMOKE), beside libjpeg-turbo decoding that
// same photograph in the same run. First, the accuracy goals on rendered scenes at 20 px/cm with
// 20 mm markers of each colour: every marker found, none invented, the centres' mean and worst
// error, and the diameters.
#include "analysis/PhotoAnalysis.h"
#include "bench/PhotoFixture.h"
#include "bench/RatioReporter.h"
#include "tests/analysis/SceneCheck.h"

#include <QGuiApplication>

namespace {

// A camera's portrait photograph of the ventral view at its full resolution.
demo::Scene photoScene()
{
    const QSize size = benchSmoke() ? QSize(600, 900) : QSize(4000, 6000);
    demo::Scene s = scene::camera(size.height() / 185.0);
    s.width = size.width();
    s.plumbX = size.width() / 2.0;
    return s;
}

const QByteArray& photoJpeg()
{
    static const QByteArray jpeg = scene::jpegOf(
        demo::renderPosturePhotograph(QStringLiteral("Face Ventral"), {}, photoScene()).image, 92);
    return jpeg;
}

const QImage& decoded()
{
    static const QImage image = QImage::fromData(photoJpeg()).convertToFormat(QImage::Format_RGB32);
    return image;
}

// Each colour of marker on every view, found with that colour set.
void reportGoals()
{
    const QList<std::tuple<const char*, QColor, analysis::MarkerColour>> colours{
        {"white", Qt::white, analysis::MarkerColour::White},
        {"green", QColor(40, 170, 70), analysis::MarkerColour::Green},
        {"orange", QColor(240, 120, 30), analysis::MarkerColour::Orange},
        {"blue", QColor(35, 85, 205), analysis::MarkerColour::Blue},
    };
    for (const auto& [name, colour, setting] : colours) {
        int drawn = 0, found = 0, invented = 0;
        double sum = 0, worst = 0, size = 0;
        for (const exam::ViewProtocol& view : exam::viewProtocols()) {
            demo::Scene s = scene::camera(20);
            s.marker = colour;
            const demo::PosturePhotograph p = demo::renderPosturePhotograph(view.view, {}, s);
            analysis::DetectionSettings settings;
            settings.gridCm = 5;
            settings.markerColour = setting;
            const auto result = analysis::analysePhotograph(
                QImage::fromData(scene::jpegOf(p.image)).convertToFormat(QImage::Format_RGB32), view,
                settings);
            const scene::Centres c = scene::compareCentres(*result, p);
            drawn += int(p.truth.points.size()), found += c.matched, invented += c.invented;
            sum += c.mean * c.matched, worst = std::max(worst, c.worst);
            for (const analysis::Marker& m : result->markers)
                size = std::max(size, std::abs(m.diameterPx / p.markerDiameterPx - 1));
        }
        std::printf("goals at 20 px/cm, 20 mm %s markers, six views: %d of %d markers found, %d invented; "
                    "centre error mean %.3f px, worst %.3f px; diameter off by %.1f %% at most\n",
                    name, found, drawn, invented, found ? sum / found : 0.0, worst, 100 * size);
    }
}

void BM_Detect(benchmark::State& state)
{
    const exam::ViewProtocol& view = *exam::findProtocol(QStringLiteral("ventral"));
    analysis::DetectionSettings settings;
    settings.gridCm = 5;
    for (auto _ : state) {
        const auto result = analysis::analysePhotograph(decoded(), view, settings);
        benchmark::DoNotOptimize(result->markers.size());
    }
}

void BM_LibjpegTurboDecode(benchmark::State& state)
{
    std::unique_ptr<unsigned char[]> buffer;
    for (auto _ : state) {
        bench::decodeReference(photoJpeg(), buffer);
        benchmark::DoNotOptimize(buffer.get());
    }
}

BENCHMARK(BM_Detect)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_LibjpegTurboDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    offscreenUnlessChosen();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!benchSmoke()) reportGoals();
    // Drawn, blurred and encoded once, outside the timings.
    benchmark::DoNotOptimize(decoded().constBits());
    RatioReporter reporter(std::vector<std::pair<std::string, std::string>>{
        {"BM_Detect/min_time:3.000/real_time", "BM_LibjpegTurboDecode/min_time:3.000/real_time"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
