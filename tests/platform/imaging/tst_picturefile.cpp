/*
 * Builds picture files in memory, intact or damaged, imports them and compares the pixels,
 * resolution or refusal message with what is expected. Most cases write the bytes into a temporary
 * directory and go through loadPhotoFile, while the EMF record, JPEG coding and decoding cases
 * also call the imaging functions directly. Qt runs a slot ending in _data first, and the slot of
 * the same name then runs once for each row it added. The helpers before the class supply the
 * independent side of the comparisons: a plain libjpeg encode, a picture turned as a camera stores
 * it, and EMF files assembled record by record.
 */
#include "SampleFiles.h"
#include "core/AppError.h"
#include "platform/imageview/PhotoBlob.h"
#include "platform/imaging/Emf.h"
#include "platform/imaging/Jpeg.h"
#include "platform/imaging/TiffTags.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <jpeglib.h>

namespace {

// Mean difference per channel, 0 to 255; 255 when the sizes differ.
double meanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return 255.0;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // The sum covers three channels of each pixel, hence the 3. Two empty pictures would give 0/0,
    // a NaN, which fails a "below the tolerance" check and so cannot pass as equal.
    return double(sum) / (3.0 * a.width() * a.height());
}

// libjpeg-turbo's own encode into its memory destination, with the settings encodeJpeg documents.
QByteArray libjpegEncode(const QImage& bgrx, int quality, double dpi, bool optimize)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on a fatal error, so no error path follows
    // here.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // With a null pointer and size zero, jpeg_mem_dest allocates the buffer itself and replaces it
    // as the output grows. The caller owns the final buffer.
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &data, &size);
    cinfo.image_width = JDIMENSION(bgrx.width());
    cinfo.image_height = JDIMENSION(bgrx.height());
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    // The defaults depend on in_color_space, so that is set first. They also reset quality,
    // Huffman coding and density, so those are set afterwards.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = optimize ? TRUE : FALSE;
    if (dpi > 0) {
        // Unit 1 means dots per inch. With a dpi of 0 the library's default stays: no unit, only a
        // 1:1 pixel aspect.
        cinfo.density_unit = 1;
        cinfo.X_density = cinfo.Y_density = UINT16(dpi);
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The library's row type is not const, but compression only reads the row. The call
        // advances next_scanline, which ends the loop.
        auto row = const_cast<JSAMPROW>(bgrx.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The pointer and size are final only after jpeg_finish_compress. The bytes are copied before
    // the buffer is freed.
    const QByteArray out(reinterpret_cast<const char*>(data), qsizetype(size));
    std::free(data);
    return out;
}

// Returns the path of the written file, or an empty string when opening or writing fails or comes
// up short. The file lives only as long as the directory object, so callers keep that in scope
// while loading.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return path;
}

// The message a file's import is refused with; empty when it was imported.
QString loadError(const QString& path)
{
    // Only AppError counts as a refusal. An exception of another type leaves this function and
    // fails the test.
    try {
        loadPhotoFile(path);
    } catch (const AppError& e) {
        return e.message();
    }
    return {};
}

// The picture stored by a camera that reports `orientation` for the upright picture `u`.
QImage storedFor(const QImage& u, int orientation)
{
    const int W = u.width(), H = u.height();
    // Orientations 5 to 8 exchange rows and columns, so a 64 x 48 upright picture is stored as 48
    // x 64.
    const bool swap = orientation >= 5;
    QImage s(swap ? H : W, swap ? W : H, QImage::Format_RGB32);
    for (int sy = 0; sy < s.height(); ++sy)
        for (int sx = 0; sx < s.width(); ++sx) {
            // The loop runs over the stored pixels and looks up the upright pixel for each, so
            // none is left unset. An orientation outside 1 to 8 would leave this point at 0,0 and
            // give a picture of one colour.
            QPoint from;
            switch (orientation) {
            case 1:
                from = {sx, sy};
                break;
            case 2:
                from = {W - 1 - sx, sy};
                break;
            case 3:
                from = {W - 1 - sx, H - 1 - sy};
                break;
            case 4:
                from = {sx, H - 1 - sy};
                break;
            case 5:
                from = {sy, sx};
                break;
            case 6:
                // For 64 x 48, the stored pixel 0,0 comes from 63,0, the upright top right corner,
                // and the first stored row runs down the upright right edge.
                from = {W - 1 - sy, sx};
                break;
            case 7:
                from = {W - 1 - sy, H - 1 - sx};
                break;
            case 8:
                // The opposite turn: for 64 x 48, the stored pixel 0,0 comes from 0,47, the
                // upright bottom left corner.
                from = {sy, H - 1 - sx};
                break;
            }
            s.setPixel(sx, sy, u.pixel(from));
        }
    return s;
}

// A hand-made EMF of 100 × 100 pixels at 96 dpi, for records our page writer does not emit.
class EmfBuilder
{
public:
    // Appends one record: its type, its size in bytes and its 32-bit values. The size includes the
    // eight bytes of type and size, so a record with three values states 20. Returning the builder
    // lets calls be chained.
    EmfBuilder& record(quint32 type, std::initializer_list<qint32> values)
    {
        m_body.append(le(type));
        m_body.append(le(quint32(8 + 4 * values.size())));
        for (qint32 v : values)
            m_body.append(le(quint32(v)));
        ++m_count;
        return *this;
    }
    // The same for a payload that is already bytes. EMF records are multiples of four bytes long,
    // and nothing is padded here, so the caller passes a payload of such a length.
    EmfBuilder& raw(quint32 type, const QByteArray& payload)
    {
        m_body.append(le(type));
        m_body.append(le(quint32(8 + payload.size())));
        m_body.append(payload);
        ++m_count;
        return *this;
    }
    QByteArray bytes() const
    {
        // The header is 22 values, 88 bytes. A device of 960 pixels over 254 mm is 96 dpi, and the
        // frame of 2645 hundredths of a millimetre is 26.45 mm, which is 99.97 and so 100 pixels.
        QByteArray h;
        for (qint32 v : {1,       88, 0, 0, 99, 99, 0, 0,   2645, 2645, 0x464D4520,
                         0x10000, 0,  0, 0, 0,  0,  0, 960, 960,  254,  254})
            h.append(le(quint32(v)));
        // The closing record is 20 bytes: type 14, its size, no palette entries, an offset, and
        // its size once more at the end.
        QByteArray all = h + m_body + le(14) + le(20) + le(0) + le(16) + le(20);
        // The file size and record count are known only now and are written over the zeros at
        // offsets 48 and 52. The 2 added to the count stands for the header and the closing
        // record, which m_count leaves out.
        const quint32 size = quint32(all.size()), records = m_count + 2;
        std::memcpy(all.data() + 48, &size, 4);
        std::memcpy(all.data() + 52, &records, 4);
        return all;
    }
    static QByteArray le(quint32 v)
    {
        v = qToLittleEndian(v);
        return QByteArray(reinterpret_cast<const char*>(&v), 4);
    }
    // The bits of a float as an integer, so that transforms fit in a record's list of integers:
    // 2.0f becomes 0x40000000, not 2.
    static qint32 f(float v)
    {
        qint32 bits;
        std::memcpy(&bits, &v, 4);
        return bits;
    }

private:
    QByteArray m_body;
    quint32 m_count = 0;
};

// The type numbers the EMF format gives its records, the first value of each record.
enum : quint32
{
    kPolyline = 4,
    kPolygon16 = 86,
    kSetWindowExt = 9,
    kSetViewportExt = 11,
    kSetViewportOrg = 12,
    kSetMapMode = 17,
    kSaveDc = 33,
    kRestoreDc = 34,
    kSetWorldTransform = 35,
    kSelect = 37,
    kCreatePen = 38,
    kCreateBrush = 39,
    kDelete = 40,
    kEllipse = 42,
    kRectangle = 43,
    kMoveTo = 27,
    kLineTo = 54,
    kBeginPath = 59,
    kEndPath = 60,
    kCloseFigure = 61,
    kFillPath = 62,
    kBitBlt = 76,
    kStretchDiBits = 81,
};
// The high bit marks a stock object instead of a slot of the file's own, and 8 is the stock pen
// that draws nothing. The cast is needed because record takes signed values.
constexpr qint32 kNullPen = qint32(0x80000008u);

// Red brush in slot 1, no outline.
EmfBuilder redFill()
{
    EmfBuilder b;
    // EMF colours are stored as 0x00BBGGRR, so 0x0000FF is red and 0xFF0000 blue. Without the null
    // pen an outline would be drawn round the shapes as well.
    b.record(kCreateBrush, {1, 0, 0x0000FF, 0}).record(kSelect, {1}).record(kSelect, {kNullPen});
    return b;
}

} // namespace

class TestPictureFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formatsImport_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QImage>("reference");
        QTest::addColumn<double>("tolerance"); // mean difference per channel
        QTest::addColumn<double>("dpi");       // 0: the file carries none
        const QImage q = samples::quadrants();
        QImage second = q;
        // Filling detaches this copy, so q keeps its quadrants. The black second frame makes the
        // AVI row fail if any frame but the first is imported.
        second.fill(Qt::black);
        QTest::newRow("jpeg") << imaging::encodeJpeg(q, 95, 200, 200) << QStringLiteral("a.jpg") << q << 3.0
                              << 200.0;
        // The sample is empty when the tool is missing, and the test then skips this row.
        QTest::newRow("gif") << samples::gifViaImageMagick(q) << QStringLiteral("a.gif") << q << 2.0 << 0.0;
        QTest::newRow("tiff") << samples::qtWritten(q, "tiff", 300) << QStringLiteral("a.tif") << q << 0.0
                              << 300.0;
        QTest::newRow("png") << samples::qtWritten(q, "png", 72) << QStringLiteral("a.png") << q << 0.0
                             << 72.0;
        QTest::newRow("bmp") << samples::qtWritten(q, "bmp", 150) << QStringLiteral("a.bmp") << q << 0.0
                             << 150.0;
        QTest::newRow("ico") << samples::qtWritten(q, "ico") << QStringLiteral("a.ico") << q << 0.0 << 0.0;
        QTest::newRow("cur") << samples::cursor(q) << QStringLiteral("a.cur") << q << 0.0 << 0.0;
        QTest::newRow("pcx 8-bit") << samples::pcx(q, false) << QStringLiteral("a.pcx") << q << 0.0 << 0.0;
        QTest::newRow("pcx 24-bit") << samples::pcx(q, true) << QStringLiteral("a.pcx") << q << 0.0 << 0.0;
        // At 33 pixels a row has an odd number of bytes per plane, while PCX rows have an even
        // length, so the padding must not show up as pixels.
        QTest::newRow("pcx odd width") << samples::pcx(samples::quadrants(33, 7), true)
                                       << QStringLiteral("a.pcx") << samples::quadrants(33, 7) << 0.0 << 0.0;
        QTest::newRow("avi: the first frame")
            << samples::avi({q, second}) << QStringLiteral("a.avi") << q << 1.0 << 0.0;
        QTest::newRow("emf page") << samples::emfPage() << QStringLiteral("a.emf") << samples::pageReference()
                                  << 1.5 << 96.0;
        QTest::newRow("wmf page") << samples::wmfPage() << QStringLiteral("a.wmf") << samples::pageReference()
                                  << 5.0 << 96.0;
        // This row and the next have a name that contradicts the content: the import has to go by
        // the bytes, not by the extension.
        QTest::newRow("png named .jpg")
            << samples::qtWritten(q, "png", 72) << QStringLiteral("a.jpg") << q << 0.0 << 72.0;
        QTest::newRow("pcx named .bmp")
            << samples::pcx(q, true) << QStringLiteral("a.bmp") << q << 0.0 << 0.0;
    }
    void formatsImport()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QImage, reference);
        QFETCH(double, tolerance);
        QFETCH(double, dpi);
        if (bytes.isEmpty()) QSKIP("the tool that writes this format is not installed");
        QTemporaryDir dir;
        const Photo p = loadPhotoFile(writeFile(dir, name, bytes));
        QCOMPARE(p.image.format(), QImage::Format_RGB32);
        QCOMPARE(p.image.size(), reference.size());
        const double d = meanDifference(p.image, reference.convertToFormat(QImage::Format_RGB32));
        QVERIFY2(d <= tolerance, qPrintable(QString::number(d)));
        // Compared rounded, because PNG and BMP store whole dots per metre: 300 dpi is written as
        // 11811, which reads back as 299.9994.
        QCOMPARE(qRound(p.dpiX), qRound(dpi));
        QCOMPARE(qRound(p.dpiY), qRound(dpi));
        // The quality is 100 for each format, even for the JPEG row, which was encoded at 95.
        QCOMPARE(p.jpegQuality, 100);
    }

    void exifOrientation_data()
    {
        QTest::addColumn<int>("orientation");
        for (int o = 1; o <= 8; ++o)
            QTest::addRow("orientation %d", o) << o;
    }
    void exifOrientation()
    {
        // Stored as the camera's sensor saw it, 300 × 150 dpi along the stored rows and columns.
        QFETCH(int, orientation);
        // The sides differ, so a quarter turn that is left out already fails the size check.
        const QImage upright = samples::quadrants(64, 48);
        QTemporaryDir dir;
        const Photo p = loadPhotoFile(
            writeFile(dir, QStringLiteral("phone.jpg"),
                      samples::jpegWithExif(storedFor(upright, orientation), orientation, 300, 150)));
        QCOMPARE(p.image.size(), upright.size());
        QVERIFY2(meanDifference(p.image, upright) < 3.0,
                 qPrintable(QString::number(meanDifference(p.image, upright))));
        // The stored rows have 300 dpi. After a quarter turn they run down the picture, so that
        // value belongs to Y and the 150 to X.
        const bool turned = orientation >= 5;
        QCOMPARE(p.dpiX, turned ? 150.0 : 300.0);
        QCOMPARE(p.dpiY, turned ? 300.0 : 150.0);
        // Stored upright: the blob carries no orientation and reads back the same way.
        const PhotoBlobRead back = decodePhotoBlob(encodePhotoBlob(p, {}));
        QCOMPARE(back.photo.image.size(), upright.size());
        QVERIFY(meanDifference(back.photo.image, upright) < 6.0); // a second JPEG generation
    }

    // Turning while decoding gives exactly the pixels of decoding and then turning, so a photograph
    // is stored the same, byte for byte. Sizes that are not whole bands of rows, and textured pixels
    // where any misplaced one shows.
    void uprightWhileDecoding_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        for (int o = 1; o <= 8; ++o) {
            // Neither 301 nor 97 is a multiple of 8 or 16, so the last blocks are partly filled.
            // The 5 x 3 picture is smaller than a single block.
            QTest::addRow("orientation %d, 301 x 97", o) << o << QSize(301, 97);
            QTest::addRow("orientation %d, 5 x 3", o) << o << QSize(5, 3);
        }
    }
    void uprightWhileDecoding()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        QImage stored(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                stored.setPixel(x, y, qRgb((x * 7 + y * 3) & 255, (x * y) & 255, (x ^ y) * 5 & 255));
        const QByteArray file = samples::jpegWithExif(stored, orientation, 300, 150);
        const imaging::JpegRead asStored = imaging::decodeJpeg(file);
        // The expected picture comes from the same JPEG decoded as stored and then turned. The
        // loss of the encoding is therefore in both, and the comparison can be exact.
        const QImage expected = imaging::applyOrientation(asStored.picture.image, orientation);
        const imaging::JpegRead upright =
            imaging::decodeJpeg(file, imaging::kMaxPicturePixels, 1, imaging::JpegOrientation::Upright);
        QCOMPARE(upright.picture.image.size(), expected.size());
        QVERIFY(upright.picture.image == expected);
        // The orientation found in the file is still reported after it has been applied, so a
        // caller must not turn the picture again.
        QCOMPARE(upright.orientation, orientation);
        QCOMPARE(upright.picture.dpiX, orientation >= 5 ? 150.0 : 300.0);
        QCOMPARE(upright.picture.dpiY, orientation >= 5 ? 300.0 : 150.0);
        QTemporaryDir dir;
        const Photo imported = loadPhotoFile(writeFile(dir, QStringLiteral("phone.jpg"), file));
        // The import takes its own path to the blob. Equal bytes show that it passes on the same
        // pixels, resolution and quality as the two-step decode.
        QCOMPARE(encodePhotoBlob(imported, {}),
                 encodePhotoBlob(Photo{expected, upright.picture.dpiX, upright.picture.dpiY, 100}, {}));
    }

    // The encoder writes into the array it returns, growing it when a picture needs more than a byte
    // a pixel (noise at quality 100): the bytes are those of libjpeg-turbo's own memory destination.
    void encodedAsLibjpegWritesIt_data()
    {
        QTest::addColumn<bool>("noise");
        QTest::addColumn<int>("quality");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<bool>("compact");
        QTest::newRow("smooth, 100") << false << 100 << 0.0 << false;
        // The word "grown" at the end of this name switches on the size check in the test, so
        // renaming the row would drop that check.
        QTest::newRow("noise, 100, grown") << true << 100 << 0.0 << false;
        QTest::newRow("noise, 75, 300 dpi") << true << 75 << 300.0 << false;
        QTest::newRow("noise, 100, compact") << true << 100 << 0.0 << true;
    }
    void encodedAsLibjpegWritesIt()
    {
        QFETCH(bool, noise);
        QFETCH(int, quality);
        QFETCH(double, dpi);
        QFETCH(bool, compact);
        QImage picture(301, 197, QImage::Format_RGB32);
        // A fixed seed gives the same noise in each run.
        QRandomGenerator rng(3);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, noise ? rng.generate() : qRgb(x * 255 / 301, y, 90));
        const QByteArray ours = imaging::encodeJpeg(
            picture, quality, dpi, dpi, compact ? imaging::JpegCoding::Compact : imaging::JpegCoding::Fast);
        // Proves that the row really exceeds a byte a pixel, 301 x 197 = 59297 bytes. Otherwise it
        // could pass without the array ever growing.
        if (QByteArrayView(QTest::currentDataTag()).endsWith("grown"))
            QVERIFY(ours.size() > picture.width() * picture.height());
        QCOMPARE(ours, libjpegEncode(picture, quality, dpi, compact));
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        const QImage q = samples::quadrants();
        // Keeps the given fraction of the file from its start.
        const auto cut = [](const QByteArray& b, double keep) { return b.left(qsizetype(b.size() * keep)); };
        QByteArray hugePcx = samples::pcx(q, true);
        // Bytes 8 to 11 hold the right and bottom edges, two bytes each. The edges are inclusive,
        // so 0xFFFF with a left edge of 0 is a width of 65536.
        hugePcx[8] = hugePcx[9] = hugePcx[10] = hugePcx[11] = char(0xFF); // 65536 × 65536
        QByteArray hugeEmf = samples::emfPage();
        for (int at : {32, 36}) // frame right and bottom: kilometres of page
            hugeEmf[at + 3] = char(0x20);
        QByteArray hugeAvi = samples::avi({q});
        // The 8 skips the chunk's name and size, so strf is the start of the bitmap header, with
        // the width at 4 and the height at 8. Offsets 6 and 10 are their third bytes, where 0x7F
        // stands for 8323072 pixels.
        const qsizetype strf = hugeAvi.indexOf("strf") + 8;
        hugeAvi[strf + 6] = hugeAvi[strf + 10] = char(0x7F); // BITMAPINFOHEADER width and height
        QTest::newRow("empty") << QByteArray() << QStringLiteral("a.jpg");
        QTest::newRow("text") << QByteArray("not a picture at all, just words\n") << QStringLiteral("a.png");
        QTest::newRow("jpeg cut in the picture data")
            << cut(imaging::encodeJpeg(samples::quadrants(400, 300), 90), 0.9) << QStringLiteral("a.jpg");
        QTest::newRow("jpeg header only") << cut(imaging::encodeJpeg(q, 90), 0.1) << QStringLiteral("a.jpg");
        // Without the tool the sample is empty and so is its cut, and the row then repeats the
        // empty file under a .gif name.
        QTest::newRow("gif cut") << cut(samples::gifViaImageMagick(q), 0.5) << QStringLiteral("a.gif");
        QTest::newRow("png cut") << cut(samples::qtWritten(q, "png"), 0.6) << QStringLiteral("a.png");
        QTest::newRow("bmp cut") << cut(samples::qtWritten(q, "bmp"), 0.5) << QStringLiteral("a.bmp");
        QTest::newRow("tiff cut") << cut(samples::qtWritten(q, "tiff"), 0.05) << QStringLiteral("a.tif");
        QTest::newRow("ico cut") << cut(samples::qtWritten(q, "ico"), 0.05) << QStringLiteral("a.ico");
        QTest::newRow("pcx cut") << cut(samples::pcx(q, true), 0.5) << QStringLiteral("a.pcx");
        QTest::newRow("pcx too large") << hugePcx << QStringLiteral("a.pcx");
        QTest::newRow("emf cut") << cut(samples::emfPage(), 0.5) << QStringLiteral("a.emf");
        QTest::newRow("emf too large") << hugeEmf << QStringLiteral("a.emf");
        QTest::newRow("wmf cut") << cut(samples::wmfPage(), 0.5) << QStringLiteral("a.wmf");
        QTest::newRow("wmf header only") << cut(samples::wmfPage(), 0.02) << QStringLiteral("a.wmf");
        // These bytes have no signature of any format, so only the extension suggests a WMF.
        QTest::newRow("wmf without header, by name") << QByteArray(200, '\x07') << QStringLiteral("a.wmf");
        QTest::newRow("avi cut") << cut(samples::avi({q}), 0.1) << QStringLiteral("a.avi");
        QTest::newRow("avi too large") << hugeAvi << QStringLiteral("a.avi");
    }
    void unreadableFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString error = loadError(writeFile(dir, name, bytes));
        const QString start = QStringLiteral("O arquivo \"%1\" não pôde ser lido como imagem: ").arg(name);
        // The start alone is not enough: more than five characters of reason must follow. A file
        // that was imported gives an empty message and fails here too.
        QVERIFY2(error.startsWith(start) && error.size() > start.size() + 5, qPrintable(error));
    }

    // Only the codecs cameras write reach a decoder; any other is refused by name, before decoding.
    void videoCodecs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal"); // empty: read
        const QImage q = samples::quadrants();
        QTest::newRow("uncompressed") << samples::avi({q}) << QString();
        QTest::newRow("motion jpeg") << samples::avi({q}, samples::AviCodec::MotionJpeg) << QString();
        QTest::newRow("cinepak") << samples::avi({q}, samples::AviCodec::Cinepak)
                                 << QStringLiteral("o vídeo do AVI está em cinepak, que não é um formato de "
                                                   "câmera aceito");
    }
    void videoCodecs()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("a.avi"), bytes);
        // An empty refusal means the video must be read. The tolerance of 3 leaves room for the
        // loss of Motion JPEG.
        if (refusal.isEmpty()) {
            const Photo p = loadPhotoFile(path);
            QVERIFY2(meanDifference(p.image, samples::quadrants()) < 3.0,
                     qPrintable(QString::number(meanDifference(p.image, samples::quadrants()))));
        } else {
            const QString error = loadError(path);
            QVERIFY2(error.contains(refusal), qPrintable(error));
        }
    }

    // A header whose rows would not fit in the file is caught before Qt reads it, even when its
    // stride times height does not fit in 64 bits.
    void bmpHeadersBeyondTheFile_data()
    {
        QTest::addColumn<qint32>("width");
        QTest::addColumn<qint32>("height");
        QTest::addColumn<quint16>("bits");
        // A row of 2^30 pixels at 32 bits is 2^32 bytes. Times 2^31 rows that is 2^63, one more
        // than a signed 64-bit number holds. INT_MIN itself has no positive counterpart in 32
        // bits.
        QTest::newRow("size overflows to negative") << qint32(1 << 30) << qint32(INT_MIN) << quint16(32);
        // At 64 bits a row is 2^33 bytes, and 2^31 rows make 2^64, which is 0 in 64 bits and would
        // seem to fit in any file.
        QTest::newRow("size wraps to zero") << qint32(1 << 30) << qint32(INT_MIN) << quint16(64);
        QTest::newRow("negative width") << qint32(-8) << qint32(4) << quint16(24);
        // No overflow here: 12 bytes a row times 2^24 rows is a plain 201326592 bytes, far more
        // than the file has.
        QTest::newRow("tall, few bytes") << qint32(4) << qint32(1 << 24) << quint16(24);
    }
    void bmpHeadersBeyondTheFile()
    {
        QFETCH(qint32, width);
        QFETCH(qint32, height);
        QFETCH(quint16, bits);
        QByteArray bmp = samples::qtWritten(samples::quadrants(), "bmp");
        // The offsets count from the start of the file: 14 bytes of file header, then 4, 8 and 14
        // into the bitmap header. The bit count must stay a quint16, since a wider value would
        // overwrite the compression field after it.
        qToLittleEndian(width, bmp.data() + 18);
        qToLittleEndian(height, bmp.data() + 22);
        qToLittleEndian(bits, bmp.data() + 28);
        QTemporaryDir dir;
        const QString error = loadError(writeFile(dir, QStringLiteral("a.bmp"), bmp));
        QVERIFY2(error.endsWith(QStringLiteral("o arquivo BMP termina antes do fim da imagem.")),
                 qPrintable(error));
    }

    // Found by the fuzzer: a cut record chain whose first records draw with a pen kilometres wide. The
    // whole chain is checked before any record is played, so it is refused without drawing.
    void cutEmfIsRefusedBeforeDrawing()
    {
        QFile f(QStringLiteral(APRUMETA_FIXTURES "/emf-truncated-slow.emf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString problem;
        // Called directly, the decoder reports a refusal by a null image and a text in problem,
        // not by an exception.
        const imaging::Picture p = imaging::decodeEmf(f.readAll(), &problem);
        QVERIFY(p.image.isNull());
        QCOMPARE(problem, QStringLiteral("o arquivo EMF termina antes do fim dos registros"));
    }

    void emfRecords_data()
    {
        QTest::addColumn<QByteArray>("emf");
        QTest::addColumn<QPoint>("inside");  // red there
        QTest::addColumn<QPoint>("outside"); // white there
        // The values are four bounds, the point count and the points, each with x in the low and y
        // in the high 16 bits: the triangle 10,10, 90,10 and 50,90.
        QTest::newRow("polygon 16-bit")
            << redFill()
                   .record(kPolygon16, {0, 0, 0, 0, 3, 10 | (10 << 16), 90 | (10 << 16), 50 | (90 << 16)})
                   .bytes()
            << QPoint(50, 30) << QPoint(15, 80);
        // The pen is 10 wide along y = 50 and so covers about 45 to 55: 53 is red only if the
        // width is respected, and 40 is outside.
        QTest::newRow("polyline 32-bit, wide pen") << EmfBuilder()
                                                          .record(kCreatePen, {1, 0, 10, 0, 0x0000FF})
                                                          .record(kSelect, {1})
                                                          .record(kPolyline, {0, 0, 0, 0, 2, 10, 50, 90, 50})
                                                          .bytes()
                                                   << QPoint(50, 53) << QPoint(50, 40);
        // The point 23,23 lies within the bounding box but about 38 from the centre, beyond the
        // radius of 30, so a filled box would fail.
        QTest::newRow("ellipse") << redFill().record(kEllipse, {20, 20, 80, 80}).bytes() << QPoint(50, 50)
                                 << QPoint(23, 23);
        // Doubled, the square from 10 to 20 covers 20 to 40. If the transform were ignored, 15,15
        // would be red and 35,35 white.
        QTest::newRow("world transform")
            << redFill()
                   .record(kSetWorldTransform, {EmfBuilder::f(2), 0, 0, EmfBuilder::f(2), 0, 0})
                   .record(kRectangle, {10, 10, 20, 20})
                   .bytes()
            << QPoint(35, 35) << QPoint(15, 15);
        // Were the factor 4 still in force, the square would cover 40 to 80 and leave 15,15 white.
        QTest::newRow("restored state drops the transform")
            << redFill()
                   .record(kSaveDc, {})
                   .record(kSetWorldTransform, {EmfBuilder::f(4), 0, 0, EmfBuilder::f(4), 0, 0})
                   .record(kRestoreDc, {-1})
                   .record(kRectangle, {10, 10, 20, 20})
                   .bytes()
            << QPoint(15, 15) << QPoint(35, 35);
        // Mode 8 maps the window onto the viewport, here 10 units onto 100 pixels, so the square
        // from 5 to 10 covers 50 to 100.
        QTest::newRow("anisotropic window and viewport") << redFill()
                                                                .record(kSetMapMode, {8})
                                                                .record(kSetWindowExt, {10, 10})
                                                                .record(kSetViewportExt, {100, 100})
                                                                .record(kRectangle, {5, 5, 10, 10})
                                                                .bytes()
                                                         << QPoint(75, 75) << QPoint(25, 25);
        // 1323 units are 13.23 mm, 50 pixels at 96 dpi. The origin is at the bottom left and y
        // grows upwards, so the square fills the lower left quarter.
        QTest::newRow("hundredths of millimetres, y up") << redFill()
                                                                .record(kSetMapMode, {3})
                                                                .record(kSetViewportOrg, {0, 100})
                                                                .record(kRectangle, {0, 0, 1323, 1323})
                                                                .bytes()
                                                         << QPoint(25, 75) << QPoint(25, 25);
        // Brush 2 is blue and is deleted before it is selected. Selecting an empty slot must leave
        // the red brush in place.
        QTest::newRow("deleted brush is gone from its slot") << redFill()
                                                                    .record(kCreateBrush, {2, 0, 0xFF0000, 0})
                                                                    .record(kDelete, {2})
                                                                    .record(kSelect, {2})
                                                                    .record(kRectangle, {0, 0, 50, 50})
                                                                    .bytes()
                                                             << QPoint(25, 25) << QPoint(75, 75);
        // The path is the triangle 10,10, 90,10 and 90,40. Its slanting side is at y = 36 where x
        // is 80 and at y = 14 where x is 20, so the first point is inside and the second below it.
        QTest::newRow("filled path") << redFill()
                                            .record(kBeginPath, {})
                                            .record(kMoveTo, {10, 10})
                                            .record(kLineTo, {90, 10})
                                            .record(kLineTo, {90, 40})
                                            .record(kCloseFigure, {})
                                            .record(kEndPath, {})
                                            .record(kFillPath, {0, 0, 0, 0})
                                            .bytes()
                                     << QPoint(80, 20) << QPoint(20, 35);
        // The raster operation 0x00F00021 copies the brush and needs no source, hence the zero
        // bitmap offsets and sizes. The rectangle is 50 wide and 100 high, the left half.
        QTest::newRow("pattern BitBlt fills with the brush")
            << redFill()
                   .record(
                       kBitBlt,
                       {0, 0, 0, 0, 0, 0, 50, 100, 0x00F00021, 0, 0, EmfBuilder::f(1), 0, 0, EmfBuilder::f(1),
                        0, 0, 0, 0, 0, 0, 0,  0})
                   .bytes()
            << QPoint(25, 50) << QPoint(75, 50);
        // A 2 × 1 bitmap, red then white, bottom-up 24-bit, stretched over the picture.
        QByteArray dib;
        for (qint32 v : {40, 2, 1})
            dib.append(EmfBuilder::le(quint32(v)));
        dib.append(EmfBuilder::le(1 | (24 << 16)));
        // The six fields from compression to important colours, all zero, complete the 40-byte
        // header.
        for (int i = 0; i < 6; ++i)
            dib.append(EmfBuilder::le(0));
        QByteArray stretch;
        // Offsets count from the start of the record: 8 bytes of type and size and these 18 values
        // make 80, where the header lies. Its 40 bytes put the pixels at 120. The last pair is the
        // size drawn.
        for (qint32 v : {0, 0, 99, 99, 0, 0, 0, 0, 2, 1, 80, 40, 120, 8, 0, 0x00CC0020, 100, 100})
            stretch.append(EmfBuilder::le(quint32(v)));
        stretch.append(dib);
        // Blue, green, red: one red and one white pixel, then two bytes that pad the row to eight.
        // The explicit length is needed because the data starts with zero bytes.
        stretch.append(QByteArray("\x00\x00\xff\xff\xff\xff\x00\x00", 8));
        QTest::newRow("StretchDIBits")
            << EmfBuilder().raw(kStretchDiBits, stretch).bytes() << QPoint(25, 50) << QPoint(75, 50);
    }
    void emfRecords()
    {
        QFETCH(QByteArray, emf);
        QFETCH(QPoint, inside);
        QFETCH(QPoint, outside);
        QString problem;
        const imaging::Picture p = imaging::decodeEmf(emf, &problem);
        QVERIFY2(!p.image.isNull(), qPrintable(problem));
        QCOMPARE(p.image.size(), QSize(100, 100));
        QCOMPARE(qRound(p.dpiX), 96);
        // Allows a total difference of 8 over the three channels, enough for rounding but not for
        // a wrong colour.
        const auto near = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                       std::abs(qBlue(a) - qBlue(b)) <=
                   8;
        };
        QVERIFY(near(p.image.pixel(inside), qRgb(255, 0, 0)));
        QVERIFY(near(p.image.pixel(outside), qRgb(255, 255, 255)));
    }

    // Compact coding fits the Huffman tables to the picture: the very same pixels, a smaller file,
    // still read by an independent decoder (Qt's).
    void compactJpeg()
    {
        QImage page(794, 1123, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        p.setPen(Qt::black);
        for (int y = 40; y < 1100; y += 18)
            p.drawText(
                40, y,
                QStringLiteral("Avaliação Postural Computadorizada — laudo da face ventral %1").arg(y));
        p.fillRect(60, 300, 240, 380, QColor(120, 160, 210));
        // The painter has to let go of the page before the encoder reads it.
        p.end();
        const QByteArray fast = imaging::encodeJpeg(page, 90);
        const QByteArray compact = imaging::encodeJpeg(page, 90, 0, 0, imaging::JpegCoding::Compact);
        // At least three percent must be saved: against 100000 bytes, the compact file has to stay
        // below 97000.
        QVERIFY2(compact.size() < fast.size() * 97 / 100,
                 qPrintable(QStringLiteral("%1 against %2").arg(compact.size()).arg(fast.size())));
        QImage a, b;
        QVERIFY(a.loadFromData(fast, "JPEG"));
        QVERIFY(b.loadFromData(compact, "JPEG"));
        // Huffman coding is lossless, so the two decoded pictures must match exactly, with no
        // tolerance.
        QCOMPARE(a.convertToFormat(QImage::Format_RGB32), b.convertToFormat(QImage::Format_RGB32));
    }

    void missingFile()
    {
        // The whole message is compared: it names the file without its directory.
        QCOMPARE(loadError(QStringLiteral("/nonexistent/x.pcx")),
                 QStringLiteral(
                     "O arquivo \"x.pcx\" não pôde ser lido como imagem: o arquivo não pôde ser aberto."));
    }
};

// Drawing text needs the fonts of a GUI application, which this macro creates.
QTEST_MAIN(TestPictureFile)
#include "tst_picturefile.moc"
