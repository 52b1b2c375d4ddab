#include "platform/imaging/Resample.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using imaging::ResampleFilter;

namespace {

// One row of grey levels.
QImage row(const QList<int>& levels)
{
    QImage image(int(levels.size()), 1, QImage::Format_RGB32);
    for (int x = 0; x < levels.size(); ++x)
        image.setPixel(x, 0, qRgb(levels[x], levels[x], levels[x]));
    return image;
}

// Pixels given row by row.
QImage grid(const QList<QList<QRgb>>& rows)
{
    QImage image(int(rows[0].size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, rows[y][x]);
    return image;
}

QList<int> levelsOf(const QImage& image)
{
    QList<int> levels;
    for (int x = 0; x < image.width(); ++x)
        levels << qRed(image.pixel(x, 0));
    return levels;
}

// Smooth gradients, hard edges and a fine checkerboard: every kernel's weak spot shows somewhere.
QImage testPicture()
{
    QImage image(61, 47, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            int r = x * 255 / 60, g = y * 255 / 46, b = 128;
            if (x > 20 && x < 35 && y > 10 && y < 30) r = g = b = 255;
            if (x > 40 && y > 30) b = ((x + y) % 2) ? 0 : 255;
            image.setPixel(x, y, qRgb(r, g, b));
        }
    return image;
}

QString imageMagick()
{
    // The real convert, not a stand-in that may come earlier on the path.
    if (QFileInfo::exists(QStringLiteral("/usr/bin/convert"))) return QStringLiteral("/usr/bin/convert");
    return QStandardPaths::findExecutable(QStringLiteral("convert"));
}

} // namespace

class TestResample : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Two pixels 0 and 200 stretched to four: the output centres lie 0.25 and 0.75 pixels from the
    // source centres (1.25 from the far one), and the weights are normalised over the two pixels
    // that exist. Worked by hand from each kernel's formula.
    void handComputed_data()
    {
        QTest::addColumn<ResampleFilter>("filter");
        QTest::addColumn<QList<int>>("source");
        QTest::addColumn<QList<int>>("expected");
        const QList<int> two{0, 200};
        QTest::newRow("None") << ResampleFilter::None << two << QList<int>{0, 0, 200, 200};
        // (0.75, 0) (0.75, 0.25) ...
        QTest::newRow("Triangle") << ResampleFilter::Triangle << two << QList<int>{0, 50, 150, 200};
        // h(0.25) = 0.84375, h(0.75) = 0.15625: 31.25 and 168.75
        QTest::newRow("Hermite") << ResampleFilter::Hermite << two << QList<int>{0, 31, 169, 200};
        // b(0.25) = 0.6875, b(0.75) = 0.28125, b(1.25) = 0.03125: 8.70, 58.06, ...
        QTest::newRow("Bell") << ResampleFilter::Bell << two << QList<int>{9, 58, 142, 191};
        // s(0.25) = 0.61198, s(0.75) = 0.31510, s(1.25) = 0.07031: 20.61, 67.98, ...
        QTest::newRow("BSpline") << ResampleFilter::BSpline << two << QList<int>{21, 68, 132, 179};
        // L(0.25) = 0.89007, L(0.75) = 0.27019, L(1.25) = -0.13287: -35.1 (clipped), 46.57, 153.43, 235.1
        QTest::newRow("Lanczos3") << ResampleFilter::Lanczos3 << two << QList<int>{0, 47, 153, 235};
        // m(0.25) = 0.78212, m(0.75) = 0.25608, m(1.25) = -0.02344: -6.2 (clipped), 49.33, ...
        QTest::newRow("Mitchell") << ResampleFilter::Mitchell << two << QList<int>{0, 49, 151, 206};
        // Shrinking 4 to 2 doubles the support: distances 0.25, 0.25, 0.75, 1.25 give 0.75, 0.75,
        // 0.25, 0: (80 x 0.75 + 160 x 0.25) / 1.75 = 57.1 and (80 x 0.25 + 400 x 0.75) / 1.75 = 182.9.
        QTest::newRow("Triangle shrinking")
            << ResampleFilter::Triangle << QList<int>{0, 80, 160, 240} << QList<int>{57, 183};
    }
    void handComputed()
    {
        QFETCH(ResampleFilter, filter);
        QFETCH(QList<int>, source);
        QFETCH(QList<int>, expected);
        const QImage out = imaging::resample(row(source), QSize(int(expected.size()), 1), filter);
        QCOMPARE(out.size(), QSize(int(expected.size()), 1));
        QCOMPARE(levelsOf(out), expected);
    }

    // At 100 % every filter leaves the picture exactly as it is, smoothing ones included; and a flat
    // picture stays exactly flat at any size (the weights of each pixel add up to one).
    void identityAndFlatness_data()
    {
        QTest::addColumn<ResampleFilter>("filter");
        for (auto [name, f] : {std::pair{"None", ResampleFilter::None},
                               {"Triangle", ResampleFilter::Triangle},
                               {"Hermite", ResampleFilter::Hermite},
                               {"Bell", ResampleFilter::Bell},
                               {"BSpline", ResampleFilter::BSpline},
                               {"Lanczos3", ResampleFilter::Lanczos3},
                               {"Mitchell", ResampleFilter::Mitchell}})
            QTest::newRow(name) << f;
    }
    void identityAndFlatness()
    {
        QFETCH(ResampleFilter, filter);
        const QImage picture = testPicture();
        QCOMPARE(imaging::resample(picture, picture.size(), filter), picture);
        QImage flat(50, 40, QImage::Format_RGB32);
        flat.fill(qRgb(200, 17, 99));
        for (QSize size : {QSize(13, 7), QSize(171, 97), QSize(50, 99)}) {
            QImage expected(size, QImage::Format_RGB32);
            expected.fill(qRgb(200, 17, 99));
            QCOMPARE(imaging::resample(flat, size, filter), expected);
        }
    }

    // ImageMagick's resize of the same picture, as an independent reference: under a sixth of a level
    // apart on average, and at most 4 levels anywhere. The larger local differences sit at hard
    // edges, where a kernel's overshoot is clipped between the two passes and the two programs run
    // the passes in different orders.
    void matchesImageMagick_data()
    {
        QTest::addColumn<ResampleFilter>("filter");
        QTest::addColumn<QString>("magickFilter");
        QTest::addColumn<QSize>("size");
        const QList<std::tuple<const char*, ResampleFilter, QString>> filters = {
            {"Triangle", ResampleFilter::Triangle, "Triangle"},
            {"Hermite", ResampleFilter::Hermite, "Hermite"},
            {"BSpline", ResampleFilter::BSpline, "Spline"},
            {"Lanczos3", ResampleFilter::Lanczos3, "Lanczos"},
            {"Mitchell", ResampleFilter::Mitchell, "Mitchell"},
        };
        for (const auto& [name, f, magick] : filters) {
            QTest::addRow("%s shrinking", name) << f << magick << QSize(23, 19);
            QTest::addRow("%s enlarging", name) << f << magick << QSize(150, 101);
            QTest::addRow("%s wider, lower", name) << f << magick << QSize(97, 30);
        }
        QTest::addRow("None against sampling") << ResampleFilter::None << QString() << QSize(97, 30);
    }
    void matchesImageMagick()
    {
        QFETCH(ResampleFilter, filter);
        QFETCH(QString, magickFilter);
        QFETCH(QSize, size);
        const QString convert = imageMagick();
        if (convert.isEmpty()) QSKIP("ImageMagick's convert is not installed");
        QTemporaryDir dir;
        const QImage picture = testPicture();
        QVERIFY(picture.save(dir.filePath("in.ppm")));
        const QString geometry = QStringLiteral("%1x%2!").arg(size.width()).arg(size.height());
        QStringList args{dir.filePath("in.ppm")};
        if (magickFilter.isEmpty())
            args << "-sample" << geometry;
        else
            args << "-filter" << magickFilter << "-resize" << geometry;
        args << dir.filePath("out.ppm");
        QCOMPARE(QProcess::execute(convert, args), 0);
        const QImage reference = QImage(dir.filePath("out.ppm")).convertToFormat(QImage::Format_RGB32);
        const QImage ours = imaging::resample(picture, size, filter);
        QCOMPARE(reference.size(), size);
        QCOMPARE(ours.size(), size);
        int worst = 0;
        double total = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb a = ours.pixel(x, y), b = reference.pixel(x, y);
                for (int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
                    worst = std::max(worst, std::abs(d));
                    total += std::abs(d);
                }
            }
        const double mean = total / (3.0 * size.width() * size.height());
        QVERIFY2(worst <= 4 && mean < 0.15,
                 qPrintable(QStringLiteral("worst %1, mean %2").arg(worst).arg(mean)));
    }

    // Pictures with alpha are worked premultiplied: a transparent pixel lends no colour to its
    // neighbours. Nothing comes of a null picture or an empty size.
    void alphaAndEmptyInputs()
    {
        QImage image(2, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(255, 0, 0, 255));
        image.setPixel(1, 0, qRgba(0, 0, 255, 0));
        const QImage out = imaging::resample(image, QSize(4, 1), ResampleFilter::Triangle)
                               .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(out.pixel(1, 0), qRgba(255, 0, 0, 191));
        QVERIFY(imaging::resample(QImage(), QSize(3, 3), ResampleFilter::Bell).isNull());
        QVERIFY(imaging::resample(testPicture(), QSize(0, 3), ResampleFilter::Bell).isNull());
    }

    // Block averages rounded to nearest, each channel on its own; a block past the edge repeats the
    // last column or row; more halvings than one pass takes go in passes.
    void downsample_data()
    {
        QTest::addColumn<QImage>("source");
        QTest::addColumn<int>("halvings");
        QTest::addColumn<QImage>("expected");
        const QRgb magenta = qRgb(255, 0, 255), green = qRgb(0, 255, 0);
        QTest::newRow("channels apart")
            << grid({{magenta, green}, {green, magenta}}) << 1 << grid({{qRgb(128, 128, 128)}});
        QTest::newRow("half rounds up") << row({0, 1, 10, 20}) << 1 << row({1, 15});
        QTest::newRow("odd width") << row({10, 20, 30}) << 1 << row({15});
        QTest::newRow("smaller than a block") << row({40, 80}) << 2 << row({70});
        QList<int> ramp;
        for (int x = 0; x < 64; ++x)
            ramp << x * 4;
        QTest::newRow("six halvings") << row(ramp) << 6 << row({126});
        QTest::newRow("none") << row({3, 5}) << 0 << row({3, 5});
    }

    void downsample()
    {
        QFETCH(QImage, source);
        QFETCH(int, halvings);
        QFETCH(QImage, expected);
        const QImage out = imaging::downsample(source, halvings);
        QCOMPARE(out.size(), expected.size());
        QCOMPARE(out, expected);
        QVERIFY(imaging::downsample(QImage(), 1).isNull());
    }
};

QTEST_GUILESS_MAIN(TestResample)
#include "tst_resample.moc"
