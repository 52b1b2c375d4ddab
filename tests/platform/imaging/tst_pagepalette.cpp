#include "platform/imaging/PagePalette.h"

#include <QFont>
#include <QPainter>
#include <QSet>
#include <QtTest>

namespace {

// A page with text, a rule and a table, anti-aliased: black and grey on white.
QImage textPage(int width, int height)
{
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(13);
    p.setFont(font);
    for (int y = 20; y < height - 10; y += 18)
        p.drawText(QPointF(10, y), QStringLiteral("Avaliação postural: inclinação da cabeça à direita"));
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    p.drawLine(QPointF(5, 5.5), QPointF(width - 5, 8.5));
    p.drawEllipse(QRectF(width / 2.0, height / 2.0, 40.3, 30.7));
    return page;
}

// Exactly n colours in columns.
QImage columns(int n)
{
    QImage image(n, 8, QImage::Format_RGB888);
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < image.height(); ++y)
            image.setPixel(x, y, qRgb(x, (x * 7) % 256, 255 - x));
    return image;
}

// Smooth colour with sensor noise, more colours than any palette holds.
void paintPhotograph(QImage& page, const QRect& area, quint32 seed)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = int(seed >> 24) % 9 - 4;
            const double u = double(x - area.left()) / area.width(),
                         v = double(y - area.top()) / area.height();
            page.setPixel(x, y,
                          qRgb(qBound(0, int(235 - 80 * v) + noise, 255),
                               qBound(0, int(195 - 90 * v * u) + noise, 255),
                               qBound(0, int(170 - 60 * u) + noise, 255)));
        }
}

QSet<QRgb> coloursOf(const QImage& image)
{
    QSet<QRgb> set;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            set.insert(image.pixel(x, y));
    return set;
}

// Checks what every indexed image must be: Indexed8 of the source's size, no more than 256
// colours, every index inside the table.
bool wellFormed(const QImage& indexed, const QImage& source)
{
    if (indexed.format() != QImage::Format_Indexed8 || indexed.size() != source.size()) return false;
    const int colours = int(indexed.colorTable().size());
    if (colours < 1 || colours > 256) return false;
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x)
            if (indexed.constScanLine(y)[x] >= colours) return false;
    return true;
}

} // namespace

class TestPagePalette : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A page of no more than 256 colours comes back exactly: a palette of just its colours.
    void fewColoursAreKept_data()
    {
        QTest::addColumn<QImage>("image");
        QImage paper(30, 20, QImage::Format_RGB32);
        paper.fill(Qt::white);
        QTest::newRow("paper alone") << paper;
        QTest::newRow("one pixel") << columns(1);
        QTest::newRow("anti-aliased text on paper") << textPage(400, 300);
        QTest::newRow("256 colours") << columns(256);
    }
    void fewColoursAreKept()
    {
        QFETCH(QImage, image);
        const QImage indexed = imaging::toPagePalette(image);
        QVERIFY(wellFormed(indexed, image));
        QCOMPARE(indexed.colorTable().size(), coloursOf(image).size());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (indexed.pixel(x, y) != image.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("%1,%2 changed").arg(x).arg(y)));
    }

    // Beside a photograph, paper, text strokes and rules keep their exact colours: no dithering
    // noise around the picture or on the text, though the photograph needs most of the palette.
    void flatColoursStayExact()
    {
        QImage page = textPage(500, 700);
        const QRect photo(60, 150, 300, 400);
        paintPhotograph(page, photo, 99);
        {
            QPainter p(&page);
            p.setPen(QPen(Qt::red, 2));
            p.drawLine(210, 140, 210, 560); // a plumb line across the photograph
        }
        QVERIFY(coloursOf(page).size() > 1000);
        const QImage indexed = imaging::toPagePalette(page);
        QVERIFY(wellFormed(indexed, page));
        QCOMPARE(indexed.colorTable().size(), 256);
        const QList<QRgb> flat = {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(90, 90, 90), qRgb(255, 0, 0)};
        int checked = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                if (!flat.contains(page.pixel(x, y))) continue;
                ++checked;
                if (indexed.pixel(x, y) != page.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("%1,%2 changed").arg(x).arg(y)));
            }
        QVERIFY(checked > page.width() * page.height() / 2);
    }

    // A photograph keeps its colours where the eye averages them: the mean of every 4 x 4 block
    // stays close, and no block drifts in hue as a nearest-colour mapping of a smooth tone does.
    void photographKeepsItsColours_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("meanError"); // the undithered palette gives 1.6
        QTest::newRow("a page's photograph") << QSize(320, 400) << 1.0;
        QTest::newRow("one column") << QSize(1, 400) << 3.0; // the dithering's margins
        QTest::newRow("one row") << QSize(400, 1) << 3.0;
    }
    void photographKeepsItsColours()
    {
        QFETCH(QSize, size);
        QFETCH(double, meanError);
        QImage image(size, QImage::Format_RGB888);
        paintPhotograph(image, image.rect(), 5);
        const QImage indexed = imaging::toPagePalette(image);
        QVERIFY(wellFormed(indexed, image));
        double total = 0, worst = 0;
        int blocks = 0;
        for (int by = 0; by < size.height(); by += 4)
            for (int bx = 0; bx < size.width(); bx += 4) {
                const QRect block = QRect(bx, by, 4, 4) & image.rect();
                double d[3] = {};
                for (int y = block.top(); y <= block.bottom(); ++y)
                    for (int x = block.left(); x <= block.right(); ++x) {
                        const QRgb a = image.pixel(x, y), b = indexed.pixel(x, y);
                        d[0] += qRed(a) - qRed(b);
                        d[1] += qGreen(a) - qGreen(b);
                        d[2] += qBlue(a) - qBlue(b);
                    }
                const double n = block.width() * block.height();
                const double e = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / n;
                total += e;
                worst = std::max(worst, e);
                ++blocks;
            }
        QVERIFY2(total / blocks <= meanError && worst <= 8,
                 qPrintable(QStringLiteral("mean %1, worst %2").arg(total / blocks).arg(worst)));
    }

    // An indexed copy keeps size and resolution; alpha is dropped; the same raster gives the same
    // picture every time.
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
        QCOMPARE(indexed.pixel(2, 1), qRgb(250, 5, 128));

        QImage photo(200, 150, QImage::Format_RGB888);
        paintPhotograph(photo, photo.rect(), 17);
        QCOMPARE(imaging::toPagePalette(photo), imaging::toPagePalette(photo));
    }
};

QTEST_MAIN(TestPagePalette)
#include "tst_pagepalette.moc"
