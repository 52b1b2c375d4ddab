// Writing a ten-page report of A4 page rasters to PDF, indexed and JPEG, beside ImageMagick turning
// the same rasters into a PDF with zip and JPEG compression, measured in the same run.
//
// Debian's ImageMagick refuses to write PDF under its default security policy. When it does, the
// reference runs in a private mount namespace where a copy of the policy without that one rule is
// bound over the system's file; the system's policy file itself is never changed. Without the
// rights for that (not root, no unshare) the ImageMagick figures are skipped.

#include "bench/RatioReporter.h"
#include "exportar/pdf/tnpdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Draws the report's pages once, keeps them in memory and as PPM files, then times two writers
// over them: TPrintPDF inside this process and ImageMagick's convert as a child process. Both
// benchmark functions store their mean time and file size in the map behind figures(), under the
// name they were registered with, and printRatios() pairs those names at the end. report() owns
// the temporary directory that holds the PPMs, the output files and the policy copy. It draws
// text, so it needs a QGuiApplication to exist before its first call.
bool smoke()
{
    return qEnvironmentVariableIntValue("APRUMETA_BENCH_SMOKE") != 0;
}

// 210 mm at 96 pixels per inch is 793.7 pixels and 297 mm is 1122.5, hence 794 x 1123. The smoke
// size is about a fifth of that each way.
QSize pageSize()
{
    return smoke() ? QSize(159, 225) : QSize(794, 1123); // A4 at 96 pixels per inch
}

const char* const Words[] = {"avaliação", "postural",  "cliente",    "ombro",       "direito", "esquerdo",
                             "crista",    "ilíaca",    "diferença",  "centímetros", "vista",   "perfil",
                             "ventral",   "posterior", "joelho",     "tornozelo",   "cabeça",  "inclinação",
                             "rotação",   "escápula",  "observação", "laudo",       "altura",  "coluna"};

// A report page: headings, paragraphs of anti-aliased text, rules and a table grid.
QImage textPage(int number)
{
    const QSize size = pageSize();
    // Coordinates below are written for a page 794 pixels wide and multiplied by s, which is 1 at
    // full size and about 0.2 in a smoke run.
    const double s = size.width() / 794.0;
    QImage page(size, QImage::Format_RGB888);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Seeded with the page number, so a given page has the same text and tables in every run.
    QRandomGenerator rng{quint32(number)};
    QFont heading(QStringLiteral("Liberation Sans"));
    heading.setPixelSize(qMax(4, int(20 * s)));
    heading.setBold(true);
    QFont body(QStringLiteral("Liberation Serif"));
    // The lower bound matters in smoke runs: 13 * 0.2 truncates to 2 and is raised to 3.
    body.setPixelSize(qMax(3, int(13 * s)));
    int y = int(60 * s);
    p.setPen(Qt::black);
    p.setFont(heading);
    p.drawText(QPointF(50 * s, y), QStringLiteral("Avaliação Postural - Página %1").arg(number));
    y += int(14 * s);
    p.drawLine(QPointF(50 * s, y), QPointF(744 * s, y));
    y += int(30 * s);
    p.setFont(body);
    // Both branches advance y, so the loop ends. The 80-unit margin keeps room for the page
    // number, and a table started at the last possible y, 1042, still ends at 1122, inside the
    // page.
    while (y < size.height() - 80 * s) {
        if (rng.bounded(12) == 0) {
            // a small table of values
            p.setPen(QColor(90, 90, 90));
            for (int row = 0; row < 5; ++row)
                p.drawLine(QPointF(50 * s, y + row * 20 * s), QPointF(744 * s, y + row * 20 * s));
            // Five verticals 173.5 apart span 4 * 173.5 = 694 units, from 50 to 744, matching the
            // ends of the row lines; five rows 20 apart give the height of 80.
            for (int col = 0; col < 5; ++col)
                p.drawLine(QPointF((50 + col * 173.5) * s, y), QPointF((50 + col * 173.5) * s, y + 80 * s));
            p.setPen(Qt::black);
            y += int(100 * s);
            continue;
        }
        QString text;
        // Decoded from UTF-8 first, so the limit of 95 counts characters and not the extra bytes
        // of accented letters.
        while (text.size() < 95)
            text += QString::fromUtf8(Words[rng.bounded(int(std::size(Words)))]) + ' ';
        p.drawText(QPointF(50 * s, y), text);
        // One line in eight, on average, is followed by a wider gap that ends a paragraph.
        y += int(rng.bounded(8) == 0 ? 30 * s : 18 * s);
    }
    p.drawText(QPointF(680 * s, size.height() - 40 * s), QString::number(number));
    return page;
}

// A photograph page: a large picture with smooth shapes, lighting and sensor noise, and a caption.
QImage photoPage()
{
    const QSize size = pageSize();
    const double s = size.width() / 794.0;
    QImage page(size, QImage::Format_RGB888);
    page.fill(Qt::white);
    const QRect photo(int(50 * s), int(80 * s), int(694 * s), int(920 * s));
    QRandomGenerator rng(7);
    // Low-frequency colour field from a few random waves per channel, plus per-pixel noise.
    struct Wave
    {
        // fx and fy are radians per unscaled pixel, below 0.03, so one wave spans at least about
        // 200 pixels; amp lies between 6 and 20.
        double fx, fy, phase, amp;
    };
    std::vector<Wave> waves[3];
    for (auto& channel : waves)
        for (int i = 0; i < 6; ++i)
            channel.push_back({rng.generateDouble() * 0.03, rng.generateDouble() * 0.03,
                               rng.generateDouble() * 6.28, 6 + rng.generateDouble() * 14});
    const double base[3] = {150, 120, 100};
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <= in
    // both loops.
    for (int y = photo.top(); y <= photo.bottom(); ++y) {
        uchar* line = page.scanLine(y);
        for (int x = photo.left(); x <= photo.right(); ++x) {
            for (int c = 0; c < 3; ++c) {
                double v = base[c];
                // Dividing by s gives the smoke page the same pattern as the full page, only
                // smaller.
                for (const Wave& w : waves[c])
                    v += w.amp * std::sin(w.fx * x / s + w.fy * y / s + w.phase);
                // bounded(13) yields 0 to 12, so the noise runs from -6 to 6.
                v += int(rng.bounded(13)) - 6;
                // The clamp is needed: six waves can add up to nearly 120, taking a base of 150 to
                // about 270 or a base of 100 below zero, and converting such a double to uchar
                // would be undefined.
                line[x * 3 + c] = uchar(qBound(0.0, v, 255.0));
            }
        }
    }
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing);
    // a figure and a plumb line, as on an evaluation picture
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 160, 130));
    p.drawEllipse(QPointF(397 * s, 250 * s), 60 * s, 75 * s);
    p.drawRoundedRect(QRectF(300 * s, 330 * s, 194 * s, 420 * s), 40 * s, 40 * s);
    p.setPen(QPen(Qt::red, 2 * s));
    p.drawLine(QPointF(397 * s, 90 * s), QPointF(397 * s, 990 * s));
    QFont caption(QStringLiteral("Liberation Sans"));
    caption.setPixelSize(qMax(3, int(14 * s)));
    p.setFont(caption);
    p.setPen(Qt::black);
    p.drawText(QPointF(50 * s, 1040 * s), QStringLiteral("Face Ventral"));
    return page;
}

// The rasters in both forms: QImages for TPrintPDF and PPM paths for convert, in the same page
// order. The files last as long as dir, which removes its folder when destroyed.
struct Report
{
    QTemporaryDir dir;
    std::vector<QImage> pages;
    QStringList ppmFiles;

    Report()
    {
        const int count = smoke() ? 2 : 10;
        // Text pages are numbered from 1 to count - 1 and the photograph comes last: nine and one
        // normally, one and one in a smoke run.
        for (int i = 1; i < count; ++i)
            pages.push_back(textPage(i));
        pages.push_back(photoPage());
        for (size_t i = 0; i < pages.size(); ++i) {
            const QString name =
                dir.filePath(QStringLiteral("page%1.ppm").arg(i + 1, 2, 10, QLatin1Char('0')));
            pages[i].save(name, "PPM");
            ppmFiles << name;
        }
    }
};

Report& report()
{
    static Report r;
    return r;
}

// Mean seconds per iteration, and the size of the file left by the last one.
struct Figure
{
    double seconds = 0;
    qint64 bytes = 0;
};
// The library may call a benchmark function several times while it settles on an iteration count;
// each call overwrites its entry, so the last one stands.
std::map<std::string, Figure>& figures()
{
    static std::map<std::string, Figure> f;
    return f;
}

using Clock = std::chrono::steady_clock;

void writeReport(bool jpeg, const QString& file)
{
    TPrintPDF pdf;
    pdf.setFileName(file);
    pdf.BeginDoc();
    const auto& pages = report().pages;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (jpeg)
            pdf.DrawJpegImage(52, 0, pages[i]);
        else
            pdf.DrawIndexedImage(52, 0, pages[i]);
        // Called between pages only, nine times for ten pages, so that no page is started after
        // the last image.
        if (i + 1 < pages.size()) pdf.NewPage();
    }
    pdf.EndDoc();
}

void BM_TPrintPDF(benchmark::State& state, bool jpeg, const std::string& name)
{
    const QString file = report().dir.filePath(QStringLiteral("ours.PDF"));
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        writeReport(jpeg, file);
        total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const qint64 bytes = QFileInfo(file).size();
    state.counters["file_bytes"] = double(bytes);
    figures()[name] = {total / double(state.iterations()), bytes};
    // To look at what was written: APRUMETA_PDF_BENCH_OUT=<folder>.
    const QString keep = qEnvironmentVariable("APRUMETA_PDF_BENCH_OUT");
    if (!keep.isEmpty()) {
        const QString target =
            QDir(keep).filePath(QStringLiteral("report-%1.PDF").arg(jpeg ? "jpeg" : "indexed"));
        // QFile::copy refuses to overwrite, so a copy kept from an earlier run has to go first.
        QFile::remove(target);
        QFile::copy(file, target);
    }
}

// How ImageMagick gets to write PDF here: directly, or inside a namespace with a relaxed policy.
struct Magick
{
    QString convert;
    QStringList prefix; // program and arguments put before convert's own
    QString failure;
};

// Writes an 8 x 8 white PDF as a probe. Success takes a normal exit, code 0 and a non-empty file;
// a program that fails to start or runs past 60 seconds counts as a refusal.
bool tryConvert(const Magick& m, const QString& dir)
{
    QProcess p;
    const QStringList args =
        m.prefix + QStringList{m.convert, "-size", "8x8", "xc:white", dir + "/probe.pdf"};
    p.start(args.first(), args.mid(1));
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
           QFileInfo(dir + "/probe.pdf").size() > 0;
}

// Settled once, on the first call: convert as it is, then convert behind the policy copy, else a
// failure text for the benchmark to report.
const Magick& magick()
{
    static const Magick m = [] {
        Magick m;
        m.convert = QFileInfo::exists("/usr/bin/convert") ? QStringLiteral("/usr/bin/convert")
                                                          : QStandardPaths::findExecutable("convert");
        if (m.convert.isEmpty()) {
            m.failure = "ImageMagick's convert is not installed";
            return m;
        }
        const QString dir = report().dir.path();
        if (tryConvert(m, dir)) return m;
        const QStringList policies = QDir("/etc").entryList({"ImageMagick-*"}, QDir::Dirs);
        QString system;
        for (const QString& d : policies)
            if (QFileInfo::exists("/etc/" + d + "/policy.xml")) system = "/etc/" + d + "/policy.xml";
        QFile in(system);
        if (system.isEmpty() || !in.open(QIODevice::ReadOnly)) {
            m.failure = "ImageMagick refuses PDF and its policy file was not found";
            return m;
        }
        QByteArray policy = in.readAll();
        // Matches this exact text only. A rule spelled otherwise stays in the copy, and the second
        // probe then reports the failure.
        policy.replace("<policy domain=\"coder\" rights=\"none\" pattern=\"PDF\" />", "");
        const QString relaxed = dir + "/policy.xml";
        QFile out(relaxed);
        if (!out.open(QIODevice::WriteOnly) || out.write(policy) != policy.size()) {
            m.failure = "cannot write the benchmark's policy copy";
            return m;
        }
        // Flushes the buffered copy to disk before the probe's child process reads it.
        out.close();
        // sh -c takes relaxed as $0 and system as $1. "$@" starts at $1, so one shift drops system
        // and leaves convert with its arguments; exec then puts convert in the shell's place, and
        // its exit code comes back unchanged.
        m.prefix = {"unshare", "-m",  "sh", "-c", "mount --bind \"$0\" \"$1\" && shift && exec \"$@\"",
                    relaxed,   system};
        if (!tryConvert(m, dir))
            m.failure =
                "ImageMagick refuses PDF output and no private mount namespace could relax its policy "
                "(needs root and unshare)";
        return m;
    }();
    return m;
}

void BM_ImageMagick(benchmark::State& state, bool jpeg, const std::string& name)
{
    // Resolved before the loop, which keeps the probes out of the timing.
    const Magick& m = magick();
    if (!m.failure.isEmpty()) {
        state.SkipWithError(m.failure.toUtf8().constData());
        return;
    }
    const QString file = report().dir.filePath(QStringLiteral("magick.pdf"));
    QStringList args = m.prefix;
    // A density of 96 makes 794 pixels 595.5 points wide, an A4 page.
    args << m.convert << "-density"
         << "96" << report().ppmFiles << "-compress" << (jpeg ? "jpeg" : "zip");
    if (jpeg)
        args << "-quality"
             << "90";
    args << file;
    double total = 0;
    for (auto _ : state) {
        // Removed before the clock starts, so each iteration creates its file anew and the size
        // read later cannot come from an older one.
        QFile::remove(file);
        const auto start = Clock::now();
        QProcess p;
        p.start(args.first(), args.mid(1));
        const bool ok =
            p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        // Includes starting the process and, with a prefix, unshare, the shell and the mount.
        total += std::chrono::duration<double>(Clock::now() - start).count();
        if (!ok) {
            state.SkipWithError(("convert failed: " + p.readAllStandardError().toStdString()).c_str());
            return;
        }
    }
    const qint64 bytes = QFileInfo(file).size();
    state.counters["file_bytes"] = double(bytes);
    figures()[name] = {total / double(state.iterations()), bytes};
}

void printRatios()
{
    auto& f = figures();
    std::printf("\n%d-page report of %dx%d rasters, TPrintPDF against ImageMagick (ratio < 1: ours faster / "
                "smaller)\n",
                int(report().pages.size()), pageSize().width(), pageSize().height());
    for (const char* kind : {"indexed", "jpeg"}) {
        const std::string ours = std::string("TPrintPDF/") + kind;
        const std::string theirs =
            std::string("ImageMagick/") + (std::string(kind) == "jpeg" ? "jpeg" : "zip");
        // Tested with count because operator[] would insert a zero figure. An entry is missing
        // when a benchmark was skipped, failed or was filtered out.
        if (!f.count(ours) || !f.count(theirs)) {
            std::printf("  %-8s no ImageMagick figure in this run\n", kind);
            continue;
        }
        const Figure& a = f[ours];
        const Figure& b = f[theirs];
        // Ours over theirs: 50 ms against 200 ms prints 0.250.
        std::printf("  %-8s time %.1f ms vs %.1f ms: ratio %.3f   size %lld vs %lld bytes: ratio %.3f\n",
                    kind, a.seconds * 1000, b.seconds * 1000, a.seconds / b.seconds, a.bytes, b.bytes,
                    double(a.bytes) / double(b.bytes));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before the QGuiApplication, whose constructor picks the platform plugin.
    offscreenUnlessChosen();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    report(); // rasters and their PPM copies are made before any timing
    const auto unit = benchmark::kMillisecond;
    // The name is given twice: once for the library and once as the key that printRatios()
    // rebuilds, so the two must change together.
    benchmark::RegisterBenchmark("TPrintPDF/indexed", BM_TPrintPDF, false, std::string("TPrintPDF/indexed"))
        ->Unit(unit)
        ->UseRealTime();
    // Real time is needed here because convert's work happens in a child process, outside this
    // process's CPU time.
    benchmark::RegisterBenchmark("ImageMagick/zip", BM_ImageMagick, false, std::string("ImageMagick/zip"))
        ->Unit(unit)
        ->UseRealTime();
    benchmark::RegisterBenchmark("TPrintPDF/jpeg", BM_TPrintPDF, true, std::string("TPrintPDF/jpeg"))
        ->Unit(unit)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ImageMagick/jpeg", BM_ImageMagick, true, std::string("ImageMagick/jpeg"))
        ->Unit(unit)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    return 0;
}
