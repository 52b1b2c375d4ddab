#include "platform/imaging/PagePalette.h"

#include <QtTest>
#include <array>

namespace {

int distance2(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

} // namespace

class TestPagePalette : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The cube in index order, then the greys: between each pair of the cube's greys eight more,
    // evenly spaced (steps of 5 or 6), so no two entries repeat.
    void layout()
    {
        const QList<QRgb>& pal = imaging::pagePalette();
        QCOMPARE(pal.size(), 256);
        QCOMPARE(pal[0], qRgb(0, 0, 0));
        QCOMPARE(pal[1 * 36 + 2 * 6 + 5], qRgb(51, 102, 255));
        QCOMPARE(pal[215], qRgb(255, 255, 255));
        QList<int> ramp;
        for (int level = 0; level < 6; ++level) {
            ramp.append(qRed(pal[level * 43]));
            if (level < 5)
                for (int j = 0; j < 8; ++j) {
                    const QRgb grey = pal[216 + level * 8 + j];
                    QVERIFY(qRed(grey) == qGreen(grey) && qGreen(grey) == qBlue(grey));
                    ramp.append(qRed(grey));
                }
        }
        for (qsizetype i = 1; i < ramp.size(); ++i)
            QVERIFY2(ramp[i] - ramp[i - 1] == 5 || ramp[i] - ramp[i - 1] == 6,
                     qPrintable(QStringLiteral("%1 after %2").arg(ramp[i]).arg(ramp[i - 1])));
    }

    // Every mapped colour gets a palette colour as near as any: all greys and near-greys, and a
    // lattice through the whole cube.
    void mapsToANearestColour()
    {
        const QList<QRgb>& pal = imaging::pagePalette();
        QList<QRgb> colours;
        for (int v = 0; v < 256; ++v)
            for (int d = -3; d <= 3; ++d)
                colours.append(qRgb(v, qBound(0, v + d, 255), qBound(0, v - d / 2, 255)));
        for (int r = 0; r < 256; r += 5)
            for (int g = 2; g < 256; g += 7)
                for (int b = 1; b < 256; b += 6)
                    colours.append(qRgb(r, g, b));
        QByteArray rgb;
        for (const QRgb c : colours)
            rgb.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
        QByteArray indices(colours.size(), '\0');
        imaging::mapToPagePalette(reinterpret_cast<const uchar*>(rgb.constData()), int(colours.size()),
                                  reinterpret_cast<uchar*>(indices.data()));
        for (qsizetype i = 0; i < colours.size(); ++i) {
            int best = INT_MAX;
            for (const QRgb p : pal)
                best = std::min(best, distance2(colours[i], p));
            const QRgb got = pal[quint8(indices[i])];
            if (distance2(colours[i], got) != best)
                QFAIL(qPrintable(QStringLiteral("#%1 maps to #%2, %3 from it; the nearest is %4 away")
                                     .arg(colours[i] & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                     .arg(got & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                     .arg(distance2(colours[i], got))
                                     .arg(best)));
        }
    }

    // An indexed copy keeps size and resolution and holds the palette.
    void indexedImage()
    {
        QImage image(3, 2, QImage::Format_ARGB32);
        image.fill(qRgb(250, 5, 128));
        image.setDotsPerMeterX(11811);
        image.setDotsPerMeterY(5906);
        const QImage indexed = imaging::toPagePalette(image);
        QCOMPARE(indexed.format(), QImage::Format_Indexed8);
        QCOMPARE(indexed.size(), image.size());
        QCOMPARE(indexed.dotsPerMeterX(), 11811);
        QCOMPARE(indexed.dotsPerMeterY(), 5906);
        QCOMPARE(indexed.colorTable(), imaging::pagePalette());
        QCOMPARE(indexed.pixel(2, 1), qRgb(255, 0, 153));
    }
};

QTEST_GUILESS_MAIN(TestPagePalette)
#include "tst_pagepalette.moc"
