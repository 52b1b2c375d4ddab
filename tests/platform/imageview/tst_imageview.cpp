#include "platform/imageview/BackgroundWork.h"
#include "platform/imageview/ImageView.h"
#include "platform/imageview/PhotoRenderer.h"

#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QtTest>

namespace {

const QColor kLeft(40, 90, 160), kRight(230, 200, 30);

// Two halves in flat colours, with a ruler across, stored as a blob.
QByteArray storedPhoto()
{
    Photo p;
    p.image = QImage(640, 480, QImage::Format_RGB32);
    p.image.fill(kLeft);
    QPainter(&p.image).fillRect(QRect(320, 0, 320, 480), kRight);
    p.dpiX = p.dpiY = 150;
    ObjectBlock block;
    VectorObject ruler;
    ruler.kind = ObjectKind::Ruler;
    ruler.points = {QPointF(10, 10), QPointF(610, 10), QPointF()};
    block.objects << ruler;
    return encodePhotoBlob(p, block);
}

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

// A view of 200 x 150 with the photo loaded as when a record is opened, at Fit.
void open(ImageView& view, const QByteArray& blob)
{
    view.resize(200, 150);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.viewport()->size(), QSize(200, 150));
    view.document()->load(decodePhotoBlob(blob, PhotoPixels::Deferred));
    view.fit();
}

QImage painted(ImageView& view)
{
    QImage target(view.viewport()->size(), QImage::Format_RGB32);
    QPainter painter(&target);
    view.paintContent(painter, target.rect());
    return target;
}

} // namespace

class TestImageView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A picture made without a window shows what the view shows, photo and objects, at any zoom.
    void pictureWithoutWindowMatchesTheView_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("reduced") << 25.0;
        QTest::newRow("a pixel a pixel") << 100.0;
        QTest::newRow("enlarged") << 150.0;
    }
    void pictureWithoutWindowMatchesTheView()
    {
        QFETCH(double, zoom);
        const QByteArray blob = storedPhoto();
        ImageView view;
        open(view, blob);
        view.setZoom(zoom);
        // Room for the photo whole at every zoom of the table, as the comparison gives it.
        view.resize(1000, 760);
        QCoreApplication::processEvents();
        view.setZoom(zoom);
        const QImage shown = painted(view);
        const QImage made = renderPhotoBlob(blob, zoom, shown.size());
        QCOMPARE(made.size(), shown.size());
        QCOMPARE(made.convertToFormat(QImage::Format_RGB32), shown);
    }

    // A photo opened at Fit is shown from pixels the decoder reduced; its geometry, measures and
    // what is saved still come from the full photo.
    void openAtFitKeepsTheFullPhoto()
    {
        const QByteArray blob = storedPhoto();
        ImageView view;
        open(view, blob);
        QCOMPARE(view.zoom(), 31.25);
        const QImage shown = painted(view);
        QVERIFY(!view.document()->photoDecoded());
        QVERIFY(near(shown.pixelColor(50, 75), kLeft));
        QVERIFY(near(shown.pixelColor(150, 75), kRight));
        QCOMPARE(view.toImage(QPointF(200, 150)), QPointF(640, 480));
        QCOMPARE(view.objectValue(view.document()->object(0)), 600.0);

        const QByteArray saved = view.document()->blob();
        QCOMPARE(decodePhotoBlob(saved).photo.image.size(), QSize(640, 480));
        VectorDocument atOnce;
        atOnce.load(decodePhotoBlob(blob));
        QCOMPARE(saved, atOnce.blob());
    }

    // Work run with "Cancelar" reports its progress and stops when the user cancels; the window that
    // started it stays usable meanwhile.
    void cancellableWorkStops()
    {
        QWidget parent;
        parent.show();
        int shownPercent = -1;
        QTimer::singleShot(300, [&shownPercent] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<QProgressDialog*>(w); progress && progress->isVisible()) {
                    shownPercent = progress->value();
                    QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
                }
        });
        const bool finished = runCancellable(&parent, QStringLiteral("Trabalhando..."),
                                             [](const std::function<bool(int)>& progress) {
                                                 for (int i = 0; i < 20000; ++i) {
                                                     if (!progress(42)) return false;
                                                     QThread::msleep(1);
                                                 }
                                                 return true;
                                             });
        QVERIFY(!finished);
        QCOMPARE(shownPercent, 42);
        QVERIFY(runCancellable(&parent, QStringLiteral("Trabalhando..."),
                               [](const std::function<bool(int)>& progress) { return progress(100); }));
    }

    // At Fit the photo stays whole when the view's size changes (a bar shown under it); a zoom set
    // afterwards stays as set.
    void fitFollowsTheViewSize()
    {
        ImageView view;
        open(view, storedPhoto()); // 640 x 480 in 200 x 150
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.resize(200, 100);
        QCoreApplication::processEvents();
        QVERIFY2(view.zoom() * 480 / 100 <= view.viewport()->height() + 1e-6,
                 qPrintable(QStringLiteral("%1 %2").arg(view.zoom()).arg(view.viewport()->height())));
        QVERIFY(view.zoom() < 31.25);
        view.setZoom(50);
        view.resize(200, 150);
        QCoreApplication::processEvents();
        QCOMPARE(view.zoom(), 50.0);
    }

    // Zooming in beyond what the reduction holds decodes the full photo; at every zoom the part of
    // the photo under the view is what is drawn there.
    void zoomingInDecodesTheFullPhoto_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("decoded");
        QTest::newRow("a quarter") << 25.0 << false;
        QTest::newRow("half") << 50.0 << false;
        QTest::newRow("over half") << 60.0 << true;
        QTest::newRow("100 %") << 100.0 << true;
        QTest::newRow("400 %") << 400.0 << true;
    }
    void zoomingInDecodesTheFullPhoto()
    {
        QFETCH(double, zoom);
        QFETCH(bool, decoded);
        ImageView view;
        open(view, storedPhoto());
        painted(view);
        view.setZoom(zoom);
        const QImage shown = painted(view);
        QCOMPARE(view.document()->photoDecoded(), decoded);
        // The centre of the view is the centre of the photo, where its halves meet.
        QVERIFY(near(shown.pixelColor(90, 75), kLeft));
        QVERIFY(near(shown.pixelColor(110, 75), kRight));
    }

    // The points and references stay out of the blob, go when another photo is loaded, and their
    // undo steps are told apart from the objects' (which put the photo record into editing).
    void pointsBesideTheBlob()
    {
        VectorDocument doc;
        doc.load(decodePhotoBlob(storedPhoto()));
        const QByteArray without = doc.blob();
        QSignalSpy edited(&doc, &VectorDocument::edited);
        QSignalSpy pointsEdited(&doc, &VectorDocument::pointsEdited);
        doc.placePoint("Glabela", {320, 40});
        QVERIFY(!doc.setReference(Reference::Floor, QLineF(10, 470, 20, 300))); // nearer the vertical
        QVERIFY(doc.setReference(Reference::Floor, QLineF(10, 470, 630, 470)));
        QCOMPARE(pointsEdited.size(), 2);
        QCOMPARE(edited.size(), 0);
        QCOMPARE(doc.blob(), without);
        doc.undo();
        QVERIFY(!doc.pointLayer().floor);
        QCOMPARE(pointsEdited.size(), 3);
        QCOMPARE(edited.size(), 0);
        doc.redo();
        QCOMPARE(doc.pointLayer().points.size(), 1);
        QVERIFY(doc.pointLayer().floor);
        // Other points shown: nothing undoes back to these.
        doc.setPointLayer({{{"C7", QPointF(300, 80)}}, {}, {}, {}});
        QVERIFY(!doc.canUndo());
        doc.placePoint("Tragus", {330, 60});
        doc.load(decodePhotoBlob(storedPhoto()));
        QVERIFY(doc.pointLayer().isEmpty());
        QVERIFY(!doc.canUndo());
    }
};

QTEST_MAIN(TestImageView)
#include "tst_imageview.moc"
