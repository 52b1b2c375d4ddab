// The evaluation workspace's two heavy steps, each beside libjpeg-turbo doing the least work the
// step needs, measured in the same loop so both see the same load of the machine:
// choosing a photograph row (a 6000 x 4000 photo with 200 objects read from the store, decoded and
// shown at Fit) against decoding its JPEG, and importing a 24-megapixel phone JPEG until the record
// is posted against decoding the file and encoding it at quality 100. Tiny under APRUMETA_BENCH_SMOKE.
#include "bench/PhotoFixture.h"
#include "bench/RatioReporter.h"
#include "core/AppError.h"
#include "data/Tables.h"
#include "editor/ImageEditor.h"
#include "exam/ExamSession.h"
#include "tests/workspace/WorkspaceFixture.h"
#include "workspace/JpegQualityDialog.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>

namespace {

const QString kClient = QStringLiteral("ANA SOUZA");

using Clock = std::chrono::steady_clock;

// A step takes about half a second at full size: several rounds are needed for a steady figure.
const double kMinTime = benchSmoke() ? 0.001 : 4.0;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QSize photoSize()
{
    return benchSmoke() ? QSize(600, 400) : QSize(6000, 4000);
}

// An EXIF block right after the start of image, as cameras write it, holding only an orientation.
QByteArray withExifOrientation(const QByteArray& jpeg, quint8 orientation)
{
    static const char tiff[] = "MM\0\x2a\0\0\0\x08"       // big-endian, first directory at 8
                               "\0\x01"                   // one entry
                               "\x01\x12\0\x03\0\0\0\x01" // Orientation, SHORT, one value
                               "\0\0\0\0"                 // the value, set below
                               "\0\0\0\0";                // no next directory
    QByteArray app1 = QByteArray("Exif\0\0", 6) + QByteArray(tiff, sizeof tiff - 1);
    app1[6 + 19] = char(orientation);
    const int length = int(app1.size()) + 2;
    return jpeg.left(2) + QByteArray("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + app1 +
           jpeg.mid(2);
}

// Whether the import turns a photo by its EXIF orientation: a small picture tagged "rotate 90°".
bool importReadsOrientation(const QTemporaryDir& dir)
{
    Photo probe;
    probe.image = QImage(16, 8, QImage::Format_RGB32);
    probe.image.fill(Qt::gray);
    const QString path = dir.filePath(QStringLiteral("probe.jpg"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(withExifOrientation(encodeJpeg(probe, 90), 6)) < 0)
        return false;
    file.close();
    try {
        return loadPhotoFile(path).image.size() == QSize(8, 16);
    } catch (const AppError&) {
        return false;
    }
}

// libjpeg-turbo alone: 32-bit pixels to a JPEG at `quality` with the library's defaults.
void encodeReference(const unsigned char* pixels, int w, int h, int quality,
                     std::unique_ptr<unsigned char, decltype(&std::free)>& out)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &data, &size);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        auto row = const_cast<JSAMPROW>(pixels + size_t(w) * 4 * cinfo.next_scanline);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    out.reset(data);
}

// A data store of one client with one exam made by the exam session; the window is shown on that exam.
struct Workspace
{
    TestStore store{QStringLiteral("sqlite")};
    std::unique_ptr<Database> db = store.open();
    ScriptedInteraction script;
    std::unique_ptr<TAvaliadorArticular> window;

    Workspace()
    {
        exam::ExamSession(*db).createExam(storeClient(*db, kClient));
        window = std::make_unique<TAvaliadorArticular>(*db);
        scriptClientPick(script, kClient);
        window->show();
        // The size the window asks for, whatever the headless screen offers.
        window->resize(1280, 800);
        QCoreApplication::processEvents();
    }

    // The row of the exam's photograph `view` in the workspace's photo list.
    int rowOf(const QString& view)
    {
        for (int row = 0; row < window->Query1->recordCount(); ++row) {
            window->Query1->setRecNo(row);
            if (window->Query1->fieldByName(QStringLiteral("Name")).asString() == view) return row;
        }
        return -1;
    }
    void choose(int row)
    {
        window->Query1->setRecNo(row);
        window->DBGrid2CellClick();
    }
};

// Made by the first benchmark that needs it; main() removes it with its store.
std::unique_ptr<Workspace> g_workspace;

Workspace& workspace()
{
    if (!g_workspace) g_workspace = std::make_unique<Workspace>();
    return *g_workspace;
}

void paintOnce(ImageView& view, QImage& target)
{
    QPainter painter(&target);
    view.paintContent(painter, target.rect());
}

// Choosing the photograph row: the blob read from the store, decoded and painted once at Fit.
void BM_ChoosePhotoRow(benchmark::State& state)
{
    const QSize size = photoSize();
    const Photo photo = bench::makePhoto(size.width(), size.height());
    const QByteArray blob = encodePhotoBlob(photo, bench::makeObjects(size.width(), size.height()));
    const QByteArray jpeg = blob.left(readObjectBlock(blob).imageSize);

    Workspace& w = workspace();
    const QString view = viewNames()[2];
    // The shown window may hold its current photograph in editing, and with it the row's lock.
    if (w.window->Query1->isEditing()) w.window->Query1->cancel();
    {
        Query q(*w.db);
        q.setSql({QStringLiteral("Select * From Images where Controle = :c and Name = :n")});
        q.setParam(QStringLiteral("c"), w.window->currentExam());
        q.setParam(QStringLiteral("n"), view);
        q.open();
        q.edit();
        q.fieldByName(QStringLiteral("Photo")).setValue(blob);
        q.fieldByName(QStringLiteral("Zoom")).setValue(QStringLiteral("Fit"));
        q.post();
    }
    w.window->DBGrid3CellClick(); // the exam re-read
    const int photoRow = w.rowOf(view);
    const int emptyRow = photoRow == 0 ? 1 : 0;
    ImageView& shown = *w.window->editor->view();
    QImage target(shown.viewport()->size(), QImage::Format_RGB32);

    std::unique_ptr<unsigned char[]> buffer;
    double ours = 0, reference = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.choose(emptyRow);
        state.ResumeTiming();
        auto start = Clock::now();
        w.choose(photoRow);
        paintOnce(shown, target);
        ours += secondsSince(start);
        state.PauseTiming();
        start = Clock::now();
        bench::decodeReference(jpeg, buffer);
        reference += secondsSince(start);
        state.ResumeTiming();
    }
    const VectorDocument& doc = *w.window->editor->document();
    const double zoom = shown.zoom();
    shown.fit();
    if (doc.photo().image.size() != size || doc.count() != 200 || shown.zoom() != zoom ||
        !w.script.messages().isEmpty())
        state.SkipWithError("the photograph was not shown at Fit with its objects");
    state.counters["x_libjpeg"] = ours / reference; // goal: 1.3 or less
}
BENCHMARK(BM_ChoosePhotoRow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kMinTime);

// Importing a phone photo: file chosen, saving dialog answered, record posted.
void BM_ImportPhoto(benchmark::State& state)
{
    const QSize size = photoSize();
    QTemporaryDir dir;
    const bool exif = importReadsOrientation(dir);
    QByteArray phoneJpeg = encodeJpeg(bench::makePhoto(size.width(), size.height()), 92);
    if (exif) phoneJpeg = withExifOrientation(phoneJpeg, 6);
    const QString path = dir.filePath(QStringLiteral("IMG_0001.jpg"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(phoneJpeg) != phoneJpeg.size()) {
            state.SkipWithError("cannot write the phone photo");
            return;
        }
    }

    Workspace& w = workspace();
    const int row = w.rowOf(viewNames()[3]);
    w.choose(row);
    // Each round imports into a photograph record without a photo, as in a new exam.
    const auto clearPhoto = [&w] {
        w.window->Query1->edit();
        w.window->Query1->fieldByName(QStringLiteral("Photo")).setValue(QByteArray());
        w.window->Query1->post();
    };

    std::unique_ptr<unsigned char[]> pixels;
    std::unique_ptr<unsigned char, decltype(&std::free)> encoded(nullptr, &std::free);
    double ours = 0, reference = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearPhoto();
        w.script.answerFile({path, 0});
        w.script.onModal([](QDialog& d) {
            dynamic_cast<JpegQualityDialog&>(d).qualityBox()->setValue(100);
            return int(QDialog::Accepted);
        });
        state.ResumeTiming();
        auto start = Clock::now();
        w.window->BtnImportar->click();
        ours += secondsSince(start);
        state.PauseTiming();
        start = Clock::now();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        int width = 0, height = 0;
        bench::decodeReference(file.readAll(), pixels, &width, &height);
        encodeReference(pixels.get(), width, height, 100, encoded);
        reference += secondsSince(start);
        state.ResumeTiming();
    }
    const QByteArray stored = storedPhotos(*w.db, w.window->currentExam().toInt()).value(viewNames()[3]);
    const QSize expected = exif ? size.transposed() : size;
    if (w.window->Query1->isEditing() || decodePhotoBlob(stored).photo.image.size() != expected ||
        !w.script.messages().isEmpty())
        state.SkipWithError("the photo was not stored");
    state.SetLabel(exif ? "EXIF orientation 6" : "no EXIF (the import does not read it)");
    state.counters["x_libjpeg"] = ours / reference; // decode + encode at 100: the least an import does
}
BENCHMARK(BM_ImportPhoto)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kMinTime);

} // namespace

int main(int argc, char** argv)
{
    offscreenUnlessChosen();
    QApplication app(argc, argv);
    installErrorTranslation();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_workspace.reset();
    return 0;
}
