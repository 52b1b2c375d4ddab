#include "editor/EditorHarness.h"
#include "editor/ImageEditor.h"
#include "platform/controls/ScriptedInteraction.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

// The harness stands in for the workspace: a picture imported, drawn on, stored and shown again.
class TestEditorHarness : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<ScriptedInteraction> m_ui;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<EditorHarness> m_harness;

private Q_SLOTS:
    // Each test starts with a picture of 300 x 200 at 72 dpi just imported.
    void init()
    {
        m_ui = std::make_unique<ScriptedInteraction>();
        m_dir = std::make_unique<QTemporaryDir>();
        const QString picture = m_dir->filePath("foto.png");
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(QColor(200, 180, 160));
        image.setDotsPerMeterX(2835); // 72 dpi
        image.setDotsPerMeterY(2835);
        QVERIFY(image.save(picture));
        m_harness = std::make_unique<EditorHarness>();
        m_harness->resize(1000, 700);
        m_harness->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_harness.get()));
        m_harness->editor()->activate();
        m_harness->importPicture(picture);
    }
    void cleanup()
    {
        QVERIFY(m_ui->messages().isEmpty());
        m_harness.reset();
        m_dir.reset();
        m_ui.reset();
    }

    void importDrawStoreReload()
    {
        EditorHarness& harness = *m_harness;
        QVERIFY(!harness.editing()); // stored at once
        QCOMPARE(harness.zoomField(), QStringLiteral("Fit"));
        QVERIFY(QFile::exists(m_dir->filePath("foto.apf")));

        ImageView* view = harness.editor()->view();
        QTest::mouseClick(harness.editor()->findChild<QToolButton*>("SpeedButton17"),
                          Qt::LeftButton); // Regua
        QVERIFY(harness.editing());
        const QPoint a = view->toView({20, 100}).toPoint(), b = view->toView({200, 100}).toPoint();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, a);
        QTest::mouseMove(view->viewport(), b);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, b);
        QCOMPARE(harness.editor()->document()->count(), 1);
        const ObjectList drawn = harness.editor()->document()->objects();
        harness.post();
        QVERIFY(!harness.editing());

        harness.editor()->document()->setObjects({});
        harness.reload();
        QCOMPARE(harness.editor()->document()->objects(), drawn);
        QCOMPARE(harness.editor()->document()->dpiX(), 72.0);
        QCOMPARE(harness.editor()->document()->photo().image.size(), QSize(300, 200));
    }

    // The harness keeps a view's points in memory, beside the file: marking them leaves the record
    // alone, reloading the record shows them again, another view starts with none.
    void pointsKeptBesideTheFile()
    {
        EditorHarness& harness = *m_harness;
        QFile stored(m_dir->filePath("foto.apf"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray blob = stored.readAll();
        stored.close();

        ImageEditor* editor = harness.editor();
        QTest::mouseClick(editor->findChild<QToolButton*>("SpeedButtonPontos"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(editor->findChild<QLabel*>("LabelPonto")->text(), QStringLiteral("Clique na Glabela"));
        QTest::mouseClick(editor->view()->viewport(), Qt::LeftButton, {},
                          editor->view()->toView({150, 30}).toPoint());
        QCOMPARE(harness.points().points.size(), 1);
        QVERIFY(!harness.editing());
        harness.reload();
        QCOMPARE(editor->document()->pointLayer().points, harness.points().points);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), blob);

        harness.setViewName("Perfil Direito");
        QVERIFY(editor->document()->pointLayer().isEmpty());
        QCOMPARE(editor->findChild<QLabel*>("LabelPonto")->text(), QStringLiteral("Clique no Trágus"));
    }
};

QTEST_MAIN(TestEditorHarness)
#include "tst_editorharness.moc"
