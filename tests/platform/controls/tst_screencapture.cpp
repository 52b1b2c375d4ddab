// The selection step of the screen capture: the full-screen overlay over a picture of the screen.
// Input goes through the window system, so a modal window in the way would block it.
#include "platform/controls/ScreenCapture.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QtTest>

namespace {

using Step = std::function<void(QWidget& overlay)>;

QWidget* overlay()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("CaptureOverlay") && w->isVisible()) return w;
    return nullptr;
}

} // namespace

class TestScreenCapture : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void select_data()
    {
        QTest::addColumn<Step>("drive");
        QTest::addColumn<QRect>("chosen"); // empty: cancelled
        const QRect area(QPoint(30, 40), QPoint(129, 89));
        QTest::newRow("drag and release") << Step([area](QWidget& o) {
            QTest::mousePress(o.windowHandle(), Qt::LeftButton, {}, area.bottomRight() + QPoint(1, 1));
            QTest::mouseMove(o.windowHandle(), area.center());
            QTest::mouseRelease(o.windowHandle(), Qt::LeftButton, {}, area.topLeft());
        }) << area;
        QTest::newRow("Enter while dragging") << Step([area](QWidget& o) {
            QTest::mousePress(o.windowHandle(), Qt::LeftButton, {}, area.topLeft());
            QTest::mouseMove(o.windowHandle(), area.bottomRight() + QPoint(1, 1));
            QTest::keyClick(o.windowHandle(), Qt::Key_Return);
        }) << area;
        // Where the window system keeps the overlay smaller than the screen, the picture is drawn
        // squeezed into it: the rectangle chooses what is drawn under it.
        QTest::newRow("overlay half the screen's size") << Step([area](QWidget& o) {
            o.resize(o.width() / 2, o.height() / 2);
            QTest::mousePress(o.windowHandle(), Qt::LeftButton, {}, area.topLeft() / 2);
            QTest::mouseMove(o.windowHandle(), area.center() / 2);
            QTest::mouseRelease(o.windowHandle(), Qt::LeftButton, {},
                                (area.bottomRight() + QPoint(1, 1)) / 2);
        }) << area;
        QTest::newRow("Esc") << Step([area](QWidget& o) {
            QTest::mousePress(o.windowHandle(), Qt::LeftButton, {}, area.topLeft());
            QTest::mouseMove(o.windowHandle(), area.bottomRight());
            QTest::keyClick(o.windowHandle(), Qt::Key_Escape);
        }) << QRect();
        // A click chooses nothing, and Enter without a rectangle does not confirm.
        QTest::newRow("click, Enter, then Esc") << Step([](QWidget& o) {
            QTest::mouseClick(o.windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));
            QTest::keyClick(o.windowHandle(), Qt::Key_Return);
            QVERIFY(o.isVisible());
            QTest::keyClick(o.windowHandle(), Qt::Key_Escape);
        }) << QRect();
    }
    void select()
    {
        QFETCH(Step, drive);
        QFETCH(QRect, chosen);
        QScreen* screen = QGuiApplication::primaryScreen();
        QImage shot(screen->geometry().size(), QImage::Format_RGB32);
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                shot.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        // The capture is taken from a window shown modally, as the workspace is.
        QDialog modal;
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        bool driven = false;
        QTimer::singleShot(0, [&] {
            QWidget* o = overlay();
            QVERIFY(o);
            QCOMPARE(o->geometry(), screen->geometry());
            drive(*o);
            driven = true;
        });
        // Should the input never arrive, the overlay is closed directly, so the test fails, not hangs.
        QTimer::singleShot(3000, [] {
            if (QWidget* o = overlay()) QTest::keyClick(o, Qt::Key_Escape);
        });
        const std::optional<QImage> result = selectScreenRectangle({{screen, QPixmap::fromImage(shot)}});
        QVERIFY(driven);
        QVERIFY(!overlay());
        if (chosen.isEmpty()) {
            QVERIFY(!result);
        } else {
            QVERIFY(result);
            QCOMPARE(*result, shot.copy(chosen));
        }
    }
};

QTEST_MAIN(TestScreenCapture)
#include "tst_screencapture.moc"
