#include "platform/imaging/Adjustments.h"

#include <QPainter>
#include <QtTest>

namespace adj = imaging::adjust;
Q_DECLARE_METATYPE(adj::Adjustment)

namespace {

QImage filled(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A black picture with a white rectangle.
QImage block(QSize size, QRect white)
{
    QImage image = filled(size, qRgb(0, 0, 0));
    QPainter(&image).fillRect(white, Qt::white);
    return image;
}

QImage halves(int left, int right)
{
    QImage image = filled(QSize(8, 4), qRgb(left, left, left));
    QPainter(&image).fillRect(QRect(4, 0, 4, 4), QColor(right, right, right));
    return image;
}

QImage gradient(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), (x * y) % 256));
    return image;
}

QImage checkerboard(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

// Each pixel placed where a picture's own pixels say: `map(x, y)` of the result reads `source`.
template <typename Map> QImage remapped(const QImage& source, QSize size, Map map)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QPoint from = map(x, y);
            image.setPixel(x, y, source.pixel(from));
        }
    return image;
}

adj::UserFilter kernel(int size, QList<int> values, int divisor, int bias)
{
    adj::UserFilter f;
    f.size = size;
    for (int i = 0; i < values.size(); ++i)
        f.kernel[size_t(i)] = values[i];
    f.divisor = divisor;
    f.bias = bias;
    return f;
}

} // namespace

class TestAdjustments : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // What each adjustment makes of a small picture, worked out from its definition; `tolerance` in
    // levels where an 8-bit colour model rounds.
    void adjustments_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QVariant>("adjustment");
        QTest::addColumn<QImage>("expected");
        QTest::addColumn<int>("tolerance");
        const auto row = [](const char* name, const QImage& in, adj::Adjustment a, const QImage& out,
                            int tol = 0) {
            QTest::newRow(name) << in << QVariant::fromValue(a) << out << tol;
        };
        const QSize small(6, 5);
        const QImage grey100 = filled(small, qRgb(100, 100, 100));
        row("brightness +50", grey100, adj::ContrastBrightness{0, 50}, filled(small, qRgb(150, 150, 150)));
        // (100 - 127.5) x 1.5 + 127.5 = 86.25
        row("contrast +50", grey100, adj::ContrastBrightness{50, 0}, filled(small, qRgb(86, 86, 86)));
        row("contrast -100 is flat grey", gradient(small), adj::ContrastBrightness{-100, 0},
            filled(small, qRgb(128, 128, 128)));
        row("levels per channel, clipped", grey100, adj::Rgb{10, -20, 300},
            filled(small, qRgb(110, 80, 255)));
        row("hue +120 turns red to green", filled(small, qRgb(255, 0, 0)), adj::Hsv{120, 0, 0},
            filled(small, qRgb(0, 255, 0)), 3);
        row("saturation -100 is grey at the value", filled(small, qRgb(200, 100, 50)), adj::Hsv{0, -100, 0},
            filled(small, qRgb(200, 200, 200)), 1);
        row("lightness -100 is black", gradient(small), adj::Hsl{0, 0, -100}, filled(small, qRgb(0, 0, 0)));
        row("lightness +100 is white", gradient(small), adj::Hsl{0, 0, 100},
            filled(small, qRgb(255, 255, 255)));
        row("neutral amounts leave every pixel", gradient(small), adj::Hsl{0, 0, 0}, gradient(small));
        row("equalized luminance spreads two levels", halves(100, 120), adj::Equalize{false}, halves(0, 255));
        row("equalized channels spread two levels", halves(100, 120), adj::Equalize{true}, halves(0, 255));
        row("equalizing one level changes nothing", grey100, adj::Equalize{false}, grey100);
        row("low pass keeps a flat picture", grey100, adj::Frequency{false, 10}, grey100);
        row("high pass keeps the mean of a flat picture", grey100, adj::Frequency{true, 10}, grey100);
        // 7 x 11 is transformed as 8 x 12, the margin mirrored.
        row("low pass of an awkward size", filled(QSize(7, 11), qRgb(30, 60, 90)), adj::Frequency{false, 10},
            filled(QSize(7, 11), qRgb(30, 60, 90)));
        // The finest pattern lies at the highest frequency: a low pass leaves its mean.
        row("low pass smooths a checkerboard", checkerboard(QSize(16, 16)), adj::Frequency{false, 20},
            filled(QSize(16, 16), qRgb(128, 128, 128)), 2);
        // A white pixel spread over its 3 x 3 neighbourhood: 255 / 9 = 28.3, plus the bias.
        row(
            "box kernel with divisor and bias", block(QSize(5, 5), QRect(2, 2, 1, 1)),
            kernel(3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 10),
            [] {
                QImage e = filled(QSize(5, 5), qRgb(10, 10, 10));
                QPainter(&e).fillRect(QRect(1, 1, 3, 3), QColor(38, 38, 38));
                return e;
            }(),
            0);
        row("5 x 5 kernel shifts by two", gradient(QSize(7, 5)),
            kernel(5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 0),
            remapped(gradient(QSize(7, 5)), QSize(7, 5),
                     [](int x, int y) { return QPoint(std::min(x + 2, 6), y); }));
        row("erosion", block(QSize(9, 9), QRect(2, 2, 5, 5)),
            adj::Morphology{adj::Morphology::Operation::Erode, 3}, block(QSize(9, 9), QRect(3, 3, 3, 3)));
        row("dilation", block(QSize(9, 9), QRect(2, 2, 5, 5)),
            adj::Morphology{adj::Morphology::Operation::Dilate, 3}, block(QSize(9, 9), QRect(1, 1, 7, 7)));
        row("opening removes a speck", block(QSize(9, 9), QRect(4, 4, 1, 1)),
            adj::Morphology{adj::Morphology::Operation::Open, 3}, filled(QSize(9, 9), qRgb(0, 0, 0)));
        row(
            "closing fills a hole",
            [] {
                QImage i = filled(QSize(9, 9), qRgb(255, 255, 255));
                i.setPixel(4, 4, qRgb(0, 0, 0));
                return i;
            }(),
            adj::Morphology{adj::Morphology::Operation::Close, 3}, filled(QSize(9, 9), qRgb(255, 255, 255)));
        // Large pictures are worked in bands of rows: a shape across a band's edge comes out whole.
        row("erosion across the bands", block(QSize(20, 600), QRect(5, 240, 10, 300)),
            adj::Morphology{adj::Morphology::Operation::Open, 5},
            block(QSize(20, 600), QRect(5, 240, 10, 300)));
        row("erosion of a tall bar", block(QSize(20, 600), QRect(5, 240, 10, 300)),
            adj::Morphology{adj::Morphology::Operation::Erode, 5},
            block(QSize(20, 600), QRect(7, 242, 6, 296)));
        row("quarter turn", gradient(QSize(5, 3)), adj::RotateFlip{90, false, false},
            remapped(gradient(QSize(5, 3)), QSize(3, 5), [](int x, int y) { return QPoint(4 - y, x); }));
        row("half turn keeps the size", gradient(QSize(5, 3)), adj::RotateFlip{180, false, false},
            remapped(gradient(QSize(5, 3)), QSize(5, 3), [](int x, int y) { return QPoint(4 - x, 2 - y); }));
        row("mirrored both ways", gradient(QSize(5, 3)), adj::RotateFlip{0, true, true},
            remapped(gradient(QSize(5, 3)), QSize(5, 3), [](int x, int y) { return QPoint(4 - x, 2 - y); }));
        // Rows shifted by 2 x sin(90 + y x 90) pixels: +2, 0, -2, 0, ...; the edge repeats.
        row("horizontal wave", gradient(QSize(8, 4)), adj::Wave{2, 4, 90, true},
            remapped(gradient(QSize(8, 4)), QSize(8, 4),
                     [](int x, int y) {
                         const int shift[] = {2, 0, -2, 0};
                         return QPoint(std::clamp(x + shift[y], 0, 7), y);
                     }),
            1);
        row("a lens of refraction 1 leaves the picture", gradient(small), adj::Lens{1.0, 80},
            gradient(small));
        // With refraction 2 a point at distance d inside the lens (radius R = 20.5) shows what lay at
        // d x d / R; the lens interpolates where this takes the nearest pixel.
        const QImage ramps = [] {
            QImage i(41, 41, QImage::Format_RGB32);
            for (int y = 0; y < 41; ++y)
                for (int x = 0; x < 41; ++x)
                    i.setPixel(x, y, qRgb(x * 6, y * 6, 128));
            return i;
        }();
        row("a lens magnifies its middle", ramps, adj::Lens{2.0, 100},
            remapped(ramps, QSize(41, 41),
                     [](int x, int y) {
                         const double dx = x - 20, dy = y - 20, d = std::hypot(dx, dy);
                         if (d >= 20.5 || d == 0) return QPoint(x, y);
                         return QPoint(int(std::lround(20 + dx * d / 20.5)),
                                       int(std::lround(20 + dy * d / 20.5)));
                     }),
            4);
    }
    void adjustments()
    {
        QFETCH(QImage, picture);
        QFETCH(QVariant, adjustment);
        QFETCH(QImage, expected);
        QFETCH(int, tolerance);
        const QImage out = adj::apply(picture, adjustment.value<adj::Adjustment>());
        QCOMPARE(out.size(), expected.size());
        QCOMPARE(out.format(), QImage::Format_RGB32);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const QRgb a = out.pixel(x, y), b = expected.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
                if (d > tolerance || qAlpha(a) != 255)
                    QFAIL(qPrintable(
                        QStringLiteral("pixel %1, %2: %3 for %4").arg(x).arg(y).arg(a, 8, 16).arg(b, 8, 16)));
            }
    }

    // A turn of a selection keeps its size; other turns keep the picture's size with white corners.
    void turnsKeepingTheSize()
    {
        const QImage picture = gradient(QSize(6, 4));
        QCOMPARE(adj::apply(picture, adj::RotateFlip{90, false, false}, true).size(), QSize(6, 4));
        const QImage turned =
            adj::apply(filled(QSize(21, 21), qRgb(0, 0, 0)), adj::RotateFlip{45, false, false});
        QCOMPARE(turned.size(), QSize(21, 21));
        QCOMPARE(turned.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(turned.pixel(10, 10), qRgb(0, 0, 0));
    }

    // The preview works on a scaled copy: an effect measured in pixels, shown at half size, must
    // look like the full result shown at half size.
    void scaledPreviewLooksLikeTheResult()
    {
        const adj::Wave full{8, 40, 0, true};
        const auto half = std::get<adj::Wave>(adj::scaled(full, 0.5));
        QCOMPARE(half.amplitude, 4.0);
        QCOMPARE(half.wavelength, 20.0);
        QCOMPARE(std::get<adj::Morphology>(adj::scaled(adj::Morphology{{}, 9}, 0.25)).size, 3);
        QCOMPARE(std::get<adj::Frequency>(adj::scaled(adj::Frequency{false, 10}, 0.5)).cutoff, 20.0);
        QVERIFY(adj::apply(QImage(), adj::ContrastBrightness{0, 10}).isNull());
    }

    // A failed adjustment says why instead of leaving the user to guess.
    void failureSaysWhy()
    {
        QString problem;
        // A structuring element of a million pixels square: no memory holds it.
        const QImage out = adj::apply(filled(QSize(8, 8), qRgb(10, 20, 30)),
                                      adj::Morphology{{}, (1 << 20) + 1}, false, &problem);
        QVERIFY(out.isNull());
        QVERIFY2(!problem.isEmpty(), "the cause was swallowed");
    }
};

QTEST_GUILESS_MAIN(TestAdjustments)
#include "tst_adjustments.moc"
