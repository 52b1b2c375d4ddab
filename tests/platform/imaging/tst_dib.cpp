/*
 * Turns small painted images into DIBs with imaging::appendDib and checks the result in two ways:
 * header fields are read at their byte offsets, then the DIB goes behind a 14-byte file header to
 * Qt's BMP reader and the pixels are compared. The pattern helper supplies the image in the format
 * under test. Two further cases cover an image without resolution and a null image.
 */
#include "core/AppError.h"
#include "platform/imaging/Dib.h"

#include <QtEndian>
#include <QtTest>

namespace {

QImage pattern(QImage::Format format, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 40 % 256, y * 90 % 256, (x + 3 * y) * 25 % 256));
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> table;
        for (int i = 0; i < 200; ++i) // fewer entries than the DIB's 256
            table.append(qRgb(i, 255 - i, i * 7 % 256));
        QImage indexed(width, height, QImage::Format_Indexed8);
        indexed.setColorTable(table);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                indexed.setPixel(x, y, uint((x * 13 + y * 31) % 200));
        return indexed;
    }
    return image.convertToFormat(format);
}

} // namespace

// The DIB as bitmap files and metafiles carry it, read back by Qt's BMP reader behind a file header.
class TestDib : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsBack_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("bits");
        for (int width : {1, 2, 3, 5}) {
            QTest::addRow("indexed %d", width) << QImage::Format_Indexed8 << width << 8;
            QTest::addRow("RGB888 %d", width) << QImage::Format_RGB888 << width << 24;
            QTest::addRow("RGB32 %d", width) << QImage::Format_RGB32 << width << 32;
            QTest::addRow("RGB16 %d", width) << QImage::Format_RGB16 << width << 24;
        }
    }
    void readsBack()
    {
        QFETCH(QImage::Format, format);
        QFETCH(int, width);
        QFETCH(int, bits);
        QImage image = pattern(format, width, 3);
        image.setDotsPerMeterX(11811);
        image.setDotsPerMeterY(5906);
        // The array starts with six bytes, so a writer that overwrites it or counts them in its
        // returned sizes fails below.
        QByteArray dib("prefix");
        const imaging::DibSizes sizes = imaging::appendDib(dib, image);
        dib.remove(0, 6);
        // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 9 bytes, stored as
        // 12.
        const qsizetype stride = (qsizetype(width) * bits / 8 + 3) & ~3;
        // An 8-bit DIB carries 256 table entries of four bytes, 1024 in all, though the image has
        // only 200.
        QCOMPARE(sizes.header, quint32(bits == 8 ? 40 + 1024 : 40));
        QCOMPARE(sizes.bits, quint32(stride * 3));
        QCOMPARE(dib.size(), qsizetype(sizes.header + sizes.bits));
        const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(dib.constData() + at); };
        QCOMPARE(u32(0), 40u);
        QCOMPARE(qFromLittleEndian<quint16>(dib.constData() + 14), quint16(bits));
        QCOMPARE(u32(20), sizes.bits);
        QCOMPARE(u32(24), 11811u);
        QCOMPARE(u32(28), 5906u);

        QByteArray file("BM");
        // File size, a reserved zero, then the offset of the pixels: 14 + 40 = 54 for the 24-bit
        // rows.
        for (quint32 v : {quint32(14 + dib.size()), 0u, 14 + sizes.header}) {
            v = qToLittleEndian(v);
            file.append(reinterpret_cast<const char*>(&v), 4);
        }
        const QImage back = QImage::fromData(file + dib, "BMP");
        QCOMPARE(back.size(), image.size());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < width; ++x)
                QCOMPARE(back.pixel(x, y), image.convertToFormat(QImage::Format_RGB32).pixel(x, y));
    }

    void withoutResolutionStates96Dpi()
    {
        QImage image = pattern(QImage::Format_RGB888, 2, 2);
        image.setDotsPerMeterX(0);
        image.setDotsPerMeterY(0);
        QByteArray dib;
        imaging::appendDib(dib, image);
        // 96 dots per inch over 0.0254 metres is 3779.5, rounded up to 3780.
        QCOMPARE(qFromLittleEndian<quint32>(dib.constData() + 24), 3780u);
        QCOMPARE(qFromLittleEndian<quint32>(dib.constData() + 28), 3780u);
    }

    void refusesAnEmptyImage()
    {
        QByteArray dib;
        // The refusal must come before anything is appended, so the caller's array is still empty.
        QVERIFY_THROWS_EXCEPTION(AppError, imaging::appendDib(dib, QImage()));
        QVERIFY(dib.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDib)
#include "tst_dib.moc"
