// Every window of both programs fits a 1366 x 768 laptop, the smallest screen clinics use: shown as
// the program shows it, it lies inside the room a task bar and a title bar leave, and its layout
// can shrink into that room, so no control is out of reach.
#include "platform/controls/GuardedApplication.h"
#include "platform/controls/ScreenFit.h"
#include "tools/screenshots/SampleInstallation.h"
#include "tools/screenshots/Shots.h"
#include "workspace/PanelAvaliacao.h"

#include <QScreen>
#include <QTemporaryFile>
#include <QTest>

namespace {

// 1366 x 768 less a 40-pixel task bar and a 30-pixel title bar.
const QSize kRoom(1366, 768 - 40 - 30);

// The least size a widget's layout and its own limits allow.
QSize leastSize(const QWidget* w)
{
    QSize least = w->minimumSizeHint();
    if (!least.isValid()) least = QSize(0, 0);
    return least.expandedTo(w->minimumSize());
}

QString describe(const QWidget* w, const QRect& r)
{
    return QStringLiteral("%1: %2 x %3 at (%4, %5)")
        .arg(w->objectName())
        .arg(r.width())
        .arg(r.height())
        .arg(r.x())
        .arg(r.y());
}

} // namespace

class TestWindowsFit : public QObject
{
    Q_OBJECT

    std::unique_ptr<SampleInstallation> m_sample;

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), kRoom);
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        setDesktopShots(true);
        m_sample = std::make_unique<SampleInstallation>();
    }
    void cleanupTestCase() { m_sample.reset(); }

    // A window, its frame included, goes inside the room: shrunk only when larger, moved in as little
    // as it takes.
    void fitIntoRoom_data()
    {
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QRect>("fitted");
        QTest::newRow("inside") << QRect(100, 100, 800, 500) << QRect(100, 100, 800, 500);
        QTest::newRow("too tall") << QRect(100, 34, 1200, 800) << QRect(100, 30, 1200, 694);
        QTest::newRow("too large, off the screen") << QRect(-50, -20, 1500, 900) << QRect(4, 30, 1358, 694);
        QTest::newRow("under the task bar") << QRect(200, 400, 600, 400) << QRect(200, 324, 600, 400);
        QTest::newRow("off the right") << QRect(1000, 100, 600, 300) << QRect(762, 100, 600, 300);
    }
    void fitIntoRoom()
    {
        QFETCH(QRect, place);
        QFETCH(QRect, fitted);
        // 1366 x 768 less the task bar; a frame of 4 pixels around and a title bar of 30.
        QCOMPARE(::fitIntoRoom(place, QMargins(4, 30, 4, 4), QRect(0, 0, 1366, 728)), fitted);
    }

    void windowFits_data()
    {
        QTest::addColumn<int>("shot");
        for (int i = 0; i < int(shots().size()); ++i)
            QTest::newRow(shots()[size_t(i)].name) << i;
    }
    void windowFits()
    {
        QFETCH(int, shot);
        m_sample->user().clear();
        std::shared_ptr<QWidget> window = shots()[size_t(shot)].make(*m_sample);
        QVERIFY(window);
        const QRect room = window->screen()->availableGeometry();
        QVERIFY2(room.contains(window->frameGeometry()),
                 qPrintable(describe(window.get(), window->frameGeometry())));
        // Parts that cover the window while they are shown count as the window.
        QList<const QWidget*> parts{window.get()};
        for (const PanelAvaliacao* panel : window->findChildren<PanelAvaliacao*>())
            parts << panel;
        for (const QWidget* part : parts) {
            const QSize least = leastSize(part);
            QVERIFY2(least.width() <= kRoom.width() && least.height() <= kRoom.height(),
                     qPrintable(describe(part, QRect(QPoint(), least))));
        }
        window->close();
        window.reset();
        settle();
    }
};

// The screen is the laptop's, whatever the machine running the test has.
int main(int argc, char** argv)
{
    QTemporaryFile screens(QDir::tempPath() + QStringLiteral("/screens-XXXXXX.json"));
    if (!screens.open()) return 1;
    screens.write(QStringLiteral(R"({"screens": [{"name": "Laptop", "x": 0, "y": 0, "width": %1, "height": %2,
                                     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                      .arg(kRoom.width())
                      .arg(kRoom.height())
                      .toUtf8());
    screens.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    GuardedApplication app(argc, argv);
    TestWindowsFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowsfit.moc"
