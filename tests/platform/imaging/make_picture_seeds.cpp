// Writes small valid files of each decoded format, one folder per fuzz target, as seed corpora.
#include "SampleFiles.h"
#include "platform/imaging/Jpeg.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

namespace {

bool write(const QDir& dir, const QString& folder, const QString& name, const QByteArray& bytes)
{
    if (!dir.mkpath(folder)) return false;
    QFile file(dir.filePath(folder + QLatin1Char('/') + name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) return 2;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const QImage small = samples::quadrants(16, 12);
    bool ok = true;
    for (int o : {1, 6})
        ok &= write(dir, QStringLiteral("jpeg"), QStringLiteral("exif-%1.jpg").arg(o),
                    samples::jpegWithExif(small, o, 300, 150));
    ok &= write(dir, QStringLiteral("jpeg"), QStringLiteral("plain.jpg"),
                imaging::encodeJpeg(small, 75, 72, 72));
    ok &= write(dir, QStringLiteral("pcx"), QStringLiteral("8bit.pcx"), samples::pcx(small, false));
    ok &= write(dir, QStringLiteral("pcx"), QStringLiteral("24bit.pcx"), samples::pcx(small, true));
    ok &= write(dir, QStringLiteral("emf"), QStringLiteral("page.emf"), samples::emfPage());
    ok &= write(dir, QStringLiteral("wmf"), QStringLiteral("page.wmf"), samples::wmfPage());
    ok &= write(dir, QStringLiteral("avi"), QStringLiteral("two.avi"),
                samples::avi({small, samples::quadrants(16, 12)}));
    // The formats Qt reads, for readPicture over every format.
    for (const char* format : {"png", "bmp", "tiff", "ico"})
        ok &= write(dir, QStringLiteral("qt"), QStringLiteral("small.%1").arg(QLatin1String(format)),
                    samples::qtWritten(small, format));
    ok &= write(dir, QStringLiteral("qt"), QStringLiteral("small.gif"), samples::gifViaImageMagick(small));
    return ok ? 0 : 1;
}
