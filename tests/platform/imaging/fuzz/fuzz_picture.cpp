// One decoder of imported picture files under libFuzzer; FUZZ_FORMAT picks which (see CMakeLists).
#include "platform/imaging/Emf.h"
#include "platform/imaging/Jpeg.h"
#include "platform/imaging/Pcx.h"
#include "platform/imaging/PictureFile.h"
#include "platform/imaging/TiffTags.h"
#include "platform/imaging/Video.h"
#include "platform/imaging/Wmf.h"

#include <QBuffer>
#include <QGuiApplication>

namespace {
// Small enough that every input runs quickly; the limit logic is the same at any size.
constexpr qint64 kFuzzPixels = 1 << 20;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv); // fonts for the metafile texts
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString problem;
    imaging::Picture p;
#if FUZZ_FORMAT == 1
    const imaging::JpegRead r = imaging::decodeJpeg(bytes, kFuzzPixels);
    if (!r.picture.image.isNull()) p.image = imaging::applyOrientation(r.picture.image, r.orientation);
    // The header alone tells the decoder's size and an end within the data; a reduced decoding stays
    // within its rounded-up size.
    const imaging::JpegInfo info = imaging::readJpegInfo(bytes, kFuzzPixels);
    if (info.end < 0 || info.end > bytes.size()) __builtin_trap();
    if (!r.picture.image.isNull() && info.size != r.picture.image.size()) __builtin_trap();
    const QImage quarter = imaging::decodeJpeg(bytes, kFuzzPixels, 4).picture.image;
    if (!quarter.isNull() && !info.cmyk &&
        quarter.size() != QSize((info.size.width() + 3) / 4, (info.size.height() + 3) / 4))
        __builtin_trap();
    imaging::readTiffTags(bytes);
#elif FUZZ_FORMAT == 2
    p = imaging::decodePcx(bytes, &problem, kFuzzPixels);
#elif FUZZ_FORMAT == 3
    p = imaging::decodeEmf(bytes, &problem, kFuzzPixels);
#elif FUZZ_FORMAT == 4
    p = imaging::decodeWmf(bytes, &problem, kFuzzPixels);
#elif FUZZ_FORMAT == 5
    QByteArray copy = bytes.toByteArray();
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    p = imaging::decodeAviFirstFrame(&buffer, &problem, kFuzzPixels);
#elif FUZZ_FORMAT == 6
    // What an import does with any file: the format found by its bytes (a name ending in .wmf for
    // half the inputs, the one format that may come without a header), then its decoder.
    QByteArray copy = bytes.toByteArray();
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    p = imaging::readPicture(&buffer, size % 2 ? QStringLiteral("a.wmf") : QStringLiteral("a"), &problem,
                             kFuzzPixels);
#endif
    // A refused input says why; an accepted one is within the limit.
    if (p.image.isNull() == problem.isEmpty() && FUZZ_FORMAT != 1) __builtin_trap();
    if (qint64(p.image.width()) * p.image.height() > kFuzzPixels) __builtin_trap();
    return 0;
}
