/*
 * Runs outside programs that read exported files, loads the raster each one writes and scores how
 * far two images differ. A failed tool run comes back as a null QImage, which the comparison
 * functions turn into 255, the largest score, so a broken conversion counts as a total mismatch
 * without separate error handling. The tools that write a PNG go through run() and leave it beside
 * the input or in the given work folder.
 */
#include "ReaderChecks.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace readers {

bool available(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

int run(const QString& program, const QStringList& arguments, QByteArray* output, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    // A start failure and an overrun of timeoutMs both end in -1. The second wait lets the killed
    // process go before p is destroyed.
    if (!p.waitForStarted() || !p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (output) *output = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QImage viaDjpeg(const QString& jpegFile)
{
    QByteArray ppm;
    QProcess p;
    // Does not use run(), whose merged channels would mix djpeg's warnings into the PPM bytes.
    p.start(QStringLiteral("djpeg"), {QStringLiteral("-pnm"), jpegFile});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    ppm = p.readAllStandardOutput();
    return QImage::fromData(ppm, "PPM");
}

QImage viaWmf2gd(const QString& wmfFile, int width)
{
    const QString png = wmfFile + QStringLiteral(".png");
    if (run(QStringLiteral("wmf2gd"),
            {QStringLiteral("-t"), QStringLiteral("png"), QStringLiteral("--maxwidth=%1").arg(width),
             QStringLiteral("--maxheight=%1").arg(width * 2), QStringLiteral("--maxpect"),
             QStringLiteral("-o"), png, wmfFile}) != 0)
        return {};
    return QImage(png);
}

QImage viaLibreOffice(const QString& emfFile, const QString& workDir)
{
    const QString profile = QDir(workDir).filePath(QStringLiteral("lo-profile"));
    QByteArray out;
    if (run(QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=file://") + profile, QStringLiteral("--headless"),
             QStringLiteral("--convert-to"), QStringLiteral("png"), QStringLiteral("--outdir"), workDir,
             emfFile},
            &out, 300000) != 0)
        return {};
    return QImage(QDir(workDir).filePath(QFileInfo(emfFile).completeBaseName() + QStringLiteral(".png")));
}

QImage viaPdftoppm(const QString& pdfFile, int dpi, int page)
{
    // With -singlefile pdftoppm adds only ".png" to the prefix, no page number.
    const QString prefix = pdfFile + QStringLiteral("-page");
    if (run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
             QStringLiteral("-l"), QString::number(page), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdfFile, prefix}) != 0)
        return {};
    return QImage(prefix + QStringLiteral(".png"));
}

double difference(const QImage& a, const QImage& b, QSize at)
{
    if (a.isNull() || b.isNull()) return 255.0;
    const QImage x =
        a.convertToFormat(QImage::Format_RGB888).scaled(at, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage y =
        b.convertToFormat(QImage::Format_RGB888).scaled(at, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0.0;
    // Goes row by row because RGB888 lines are padded to four bytes: at width 199 a line holds 597
    // colour bytes in 600.
    for (int row = 0; row < at.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < at.width() * 3; ++i)
            sum += std::abs(int(p[i]) - int(q[i]));
    }
    return sum / (at.width() * at.height() * 3);
}

QRect contentBox(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // right stays -1 when no pixel is dark enough, which yields the empty box.
    int left = rgb.width(), top = rgb.height(), right = -1, bottom = -1;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (qGray(row[x]) < 230) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

double contentDifference(const QImage& a, const QImage& b, QSize at)
{
    const QRect ba = contentBox(a), bb = contentBox(b);
    if (ba.isEmpty() || bb.isEmpty()) return 255.0;
    const double ra = double(ba.width()) / ba.height(), rb = double(bb.width()) / bb.height();
    // Boxes of 100 x 200 and 104 x 200 have ratios 0.50 and 0.52; the gap of 0.02 exceeds 0.0156,
    // so they score 255.
    if (std::abs(ra - rb) > 0.03 * rb) return 255.0;
    return difference(a.copy(ba), b.copy(bb), at);
}

} // namespace readers
