// The application shell driven through its real windows on the offscreen platform.
#include "app/Help.h"
#include "app/Pictures.h"
#include "app/ShellServices.h"
#include "app/Sobre.h"
#include "app/Startup.h"
#include "app/Unittestecadastro.h"
#include "app/WindowTable.h"
#include "app/frmAdmin.h"
#include "data/InstallationSettings.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/ScriptedInteraction.h"
#include "platform/dataset/Database.h"
#include "tests/data/StoreFixture.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Ten characters in mixed case with digits, so that administrationAccess_data can derive near
// misses from it: the same letters in capitals, and the first nine characters only.
const QString kCode = QStringLiteral("Abc123xYz9");
const QString kChat = QStringLiteral("https://chat.example.test/aprumeta");
const QString kUpdates = QStringLiteral("https://www.example.test/atualizacoes");
// Compared word for word with the message shown on a refused code, so a change to the program's
// wording has to be repeated here.
const QString kDenied = QStringLiteral("Senha incorreta. Acesso restrito para administrador.");

// One installation for a test: a data store and the configuration file naming it.
struct Installation
{
    // The members are initialised in the order they are declared, so the folder exists before the
    // store is built. They are destroyed in reverse: the settings object goes first, then the
    // store, then the folder holding the configuration file.
    explicit Installation(const QString& engine = QStringLiteral("sqlite")) : store(engine)
    {
        configPath = dir.filePath(QStringLiteral("aprumeta.ini"));
        InstallationSettings s(configPath);
        s.setAlias(store.alias);
        s.setAccessCode(kCode);
        s.setValue(QStringLiteral("ChatPage"), kChat);
        s.setValue(QStringLiteral("UpdatePage"), kUpdates);
        s.setValue(QStringLiteral("WebSite"), QStringLiteral("www.exemplo.test"));
        s.setValue(QStringLiteral("Email"), QStringLiteral("contato@exemplo.test"));
        s.setValue(QStringLiteral("Telephone"), QStringLiteral("(21) 5555-1234"));
        // The values have to be on disk before the next line opens the same file through a second
        // object, because s itself lives until the end of the constructor.
        s.sync();
        settings = std::make_unique<InstallationSettings>(configPath);
    }
    QTemporaryDir dir;
    TestStore store;
    QString configPath;
    std::unique_ptr<InstallationSettings> settings;
};

// Fake export tool: writes its arguments next to itself.
QString writeFakeTool(const QString& folder, bool executable = true)
{
    // The name comes from the launcher itself, so the fake is found under whatever file name the
    // launcher looks for. The result is an empty string when the file cannot be opened for
    // writing, which the callers test with isEmpty().
    const QString path = QDir(folder).filePath(ExportToolLauncher::programFileName());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write("#!/bin/sh\necho \"$@\" > \"${0%/*}/ran.txt\"\n");
    f.close();
    // setPermissions() replaces the whole set, so leaving out ExeOwner gives a file that exists
    // but cannot be started, as the "not executable" row needs.
    QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
    if (executable) perms |= QFile::ExeOwner;
    f.setPermissions(perms);
    return path;
}

QString readAll(const QString& path)
{
    // A file that does not exist yet reads as an empty string instead of failing, which lets
    // exportTool() poll until the tool has written it. Trimming removes the line end added by
    // echo.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

} // namespace

// QTest::addColumn and QFETCH carry values as meta types. This lets a data column hold an optional
// string, in which "no value" stays distinct from "empty text".
Q_DECLARE_METATYPE(std::optional<QString>)

// Receives the addresses the program asks the desktop to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Emptied by TestShell::init(), so a test sees only the addresses opened during its own run.
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices finds this slot by the name "open" at run time. Renaming it still compiles,
    // but the addresses would no longer arrive here.
    void open(const QUrl& url) { urls << url; }
};

// Tests that build a Shell declare the installation first, then the ScriptedInteraction, then the
// Shell. Destruction runs the other way, so the shell goes while its settings and the script still
// exist. Answers and modal handlers are set before the action that needs them, and the script's
// record is checked afterwards.
class TestShell : public QObject
{
    Q_OBJECT

    int m_quits = 0;
    // Kept until the test object is destroyed, so whatever a test writes into it is seen by the
    // tests that follow. Tests that write data or damage files build an Installation of their own.
    std::unique_ptr<Installation> m_shared;
    // One installation for the tests that change nothing in it (creating one takes a while).
    Installation& shared()
    {
        // Built on first use, so a run limited to tests with their own installation does not pay
        // for this one.
        if (!m_shared) m_shared = std::make_unique<Installation>();
        return *m_shared;
    }
    // Filled by the handler set in initTestCase(). A test that removes that handler to see the
    // real help viewer has to set it again before it ends.
    QList<int> m_topics;
    // QDesktopServices keeps a plain pointer to this object, so cleanupTestCase() unregisters it
    // before the test object is destroyed.
    UrlRecorder m_urls;

private Q_SLOTS:
    void initTestCase()
    {
        // Quitting is counted instead of carried out. Otherwise the first test that closes the
        // program would end the whole run.
        setQuitHandler([this] { ++m_quits; });
        setHelpTopicHandler([this](int context) { m_topics << context; });
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "open");
        installHelpKey();
    }
    // Qt Test calls this before every test function and again before every data row, so the counts
    // and lists checked in a row belong to that row alone.
    void init()
    {
        m_quits = 0;
        m_topics.clear();
        m_urls.urls.clear();
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    void startUpCreatesWindowsInOrderAndInstallsTranslation()
    {
        Installation& inst = shared();
        ScriptedInteraction script;
        Shell shell(*inst.settings);
        // The order is part of what is checked: TForm2 comes first because it is the main window
        // that owns the others. The loop below skips it with mid(1).
        QCOMPARE(shell.creationOrder(),
                 (QStringList{"TForm2", "TFrmCadPacientes", "TFrmPrincipal", "TFrmConsPacientes",
                              "TFrmCadTipos", "TFrmSobre", "TAvaliadorArticular", "TfResize", "TfrmAdm"}));
        QCOMPARE(shell.mainWindow().windowTitle(), QStringLiteral("Kalvatro - Aprumeta"));
        // Every window created at start-up belongs to the main window and is hidden.
        for (const QString& name : shell.creationOrder().mid(1)) {
            QDialog* w = shell.mainWindow().window(name);
            QVERIFY2(w, qPrintable(name));
            QCOMPARE(w->parentWidget(), &shell.mainWindow());
            QVERIFY(!w->isVisible());
        }
        // The English text goes in and the Portuguese one comes out, which shows that the
        // translation is in place once a Shell has been built.
        reportError(QStringLiteral("Key violation."));
        QCOMPARE(script.messages(),
                 QStringList{QStringLiteral("Houve violação de Chave.  Registro já incluido.")});
    }

    void showingReadsEvaluatorName()
    {
        // Uses its own installation because the evaluator's name is written to the database below.
        Installation inst;
        ScriptedInteraction script;
        Shell shell(*inst.settings);
        shell.mainWindow().show();
        QCOMPARE(installationEvaluatorName(), QStringLiteral("CLÍNICA TESTE"));
        // The name is changed in the database while the window is hidden and must be the new one
        // after the next show(). A value read once at construction would fail the last comparison.
        shell.mainWindow().hide();
        setEvaluatorName(shell.database(), QStringLiteral("DRA. ANA"));
        shell.mainWindow().show();
        QCOMPARE(installationEvaluatorName(), QStringLiteral("DRA. ANA"));
        QVERIFY(script.messages().isEmpty());
    }

    void layoutFollowsDesignAndScales()
    {
        Installation& inst = shared();
        ScriptedInteraction script;
        Shell shell(*inst.settings);
        TForm2& w = shell.mainWindow();
        // The menu bar takes its height from the window, so it is added on top of 685. That leaves
        // the canvas at exactly 1200 x 685, the design size, where the scale is 1 and the
        // geometries below are the design coordinates unchanged.
        w.fitTo(QRect(0, 0, 1200, 685 + w.menuBar()->sizeHint().height()));
        w.show();
        QCOMPARE(w.canvas()->size(), QSize(1200, 685));
        QCOMPARE(w.Panel2->geometry(), QRect(96, 199, 265, 73));
        QCOMPARE(w.Panel5->geometry(), QRect(96, 463, 265, 73));
        QCOMPARE(w.PNGButton1->geometry(), QRect(24, 24, 644, 149));
        QCOMPARE(w.RxGIFAnimator1->geometry(), QRect(71, 40, 130, 121));
        QCOMPARE(w.RxLabel1->geometry(), QRect(200, 53, 411, 55));
        QCOMPARE(w.RxLabel1->font().pixelSize(), 47);
        QVERIFY(w.RxLabel1->font().bold());
        QCOMPARE(w.RxLabel4->font().pixelSize(), 20);
        QCOMPARE(w.Image2->size(), QSize(49, 49));
        QCOMPARE(w.Panel2->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(w.Panel2->autoFillBackground());
        QCOMPARE(w.Panel2->palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(w.RxGIFAnimator1->isAnimated());

        // The size given to fitTo() is that of the whole window with its frame, so the canvas ends
        // up smaller than this. The expected positions are therefore computed from the canvas as
        // measured, not from 1920 x 1080.
        w.fitTo(QRect(0, 0, 1920, 1080));
        QCOMPARE(w.frameGeometry().size(), QSize(1920, 1080));
        const QSize c = w.canvas()->size();
        // Each direction has its own factor. On a canvas 1920 wide, x is 96 * 1920 / 1200 = 153.6,
        // rounded to 154, while y follows the canvas height over 685.
        QCOMPARE(w.Panel2->geometry().topLeft(),
                 QPoint(qRound(96.0 * c.width() / 1200), qRound(199.0 * c.height() / 685)));
        // Only growth is required here; the exact pixel size is checked at the design size alone.
        QVERIFY(w.RxLabel1->font().pixelSize() > 47);
    }

    // Qt paints nothing behind an opaque picture: a pixel it leaves uncovered would show whatever
    // the screen held there before.
    void opaquePicturesCoverTheirWidget_data()
    {
        // Besides the design size, the rows use sizes that scale by fractions, such as 1366 / 1200
        // = 1.138 or so. Rounding then decides where the edge of a picture falls, and a missing
        // row or column of pixels would show up.
        QTest::addColumn<QSize>("screen");
        QTest::newRow("design size") << QSize(1200, 685);
        QTest::newRow("1366 x 768 laptop") << QSize(1366, 768);
        QTest::newRow("narrow 1024 x 600") << QSize(1024, 600);
        QTest::newRow("full HD") << QSize(1920, 1080);
    }
    void opaquePicturesCoverTheirWidget()
    {
        QFETCH(QSize, screen);
        Installation& inst = shared();
        ScriptedInteraction script;
        Shell shell(*inst.settings);
        TForm2& w = shell.mainWindow();
        w.fitTo(QRect(QPoint(0, 0), screen));
        w.show();
        // WA_OpaquePaintEvent is a widget's promise to Qt that it paints all of its own area. Only
        // pictures that make this promise are held to it; the others may let the background
        // through.
        const QList<PictureBox*> opaque = [&w] {
            QList<PictureBox*> found;
            for (PictureBox* p : w.findChildren<PictureBox*>())
                if (p->testAttribute(Qt::WA_OpaquePaintEvent)) found << p;
            return found;
        }();
        // Without this, an empty list would let the loop below pass without having looked at a
        // single picture.
        QVERIFY(opaque.contains(w.Image1));
        for (PictureBox* picture : opaque) {
            QImage image(picture->size(), QImage::Format_ARGB32_Premultiplied);
            // Starting from full transparency makes a gap measurable: an untouched pixel keeps
            // alpha 0, and one painted only in part stays below 255.
            image.fill(Qt::transparent);
            // The empty flags matter. By default render() also draws the window background and the
            // child widgets, either of which could fill a gap that the picture itself leaves.
            picture->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) != 255)
                        QFAIL(qPrintable(QStringLiteral("%1 leaves (%2, %3) uncovered")
                                             .arg(picture->pictureName())
                                             .arg(x)
                                             .arg(y)));
        }
    }

    void menuBarCaptions()
    {
        Installation& inst = shared();
        ScriptedInteraction script;
        Shell shell(*inst.settings);
        QStringList top;
        for (QAction* a : shell.mainWindow().menuBar()->actions())
            top << a->text();
        QCOMPARE(top, (QStringList{"&Arquivo", "Cadastrar", "Aprumeta", "Exportar Laudos", "Ajuda"}));
        // A disabled item adds an extra entry after its caption, so the comparisons below fail on
        // a disabled item as well as on a wrong caption or order.
        auto items = [](QMenu* m) {
            QStringList t;
            for (QAction* a : m->actions()) {
                t << a->text();
                if (!a->isEnabled()) t << QStringLiteral("(disabled)");
            }
            return t;
        };
        QCOMPARE(items(shell.mainWindow().Arquivo1), (QStringList{"BackUp", "&Fechar"}));
        QCOMPARE(items(shell.mainWindow().Cadastrar1), (QStringList{"Clientes", "Tipos de Contato"}));
        QCOMPARE(items(shell.mainWindow().Ajuda1), (QStringList{"Sobre", "Verificar Atualizações"}));
    }

    // Each way into each tile and each menu item: what it leads to.
    void entries_data()
    {
        // The row value is the object name that entries() looks up. Each tile has three rows, for
        // its panel, its label and its image, because a click reaches whichever of them lies under
        // the pointer and all three must lead to the same place.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("outcome"); // "url:<address>", "modal:<caption>", "quit"
        const QString backup = QStringLiteral("modal:Manutenção de Segurança - BACKUP -");
        for (const char* c : {"Panel4", "RxLabel6", "Image4"})
            QTest::newRow(c) << QString::fromLatin1(c) << backup;
        for (const char* c : {"Panel2", "RxLabel4", "Image2"})
            QTest::newRow(c) << QString::fromLatin1(c) << QStringLiteral("modal:Kalvatro - Aprumeta");
        for (const char* c : {"Panel3", "RxLabel5", "Image3"})
            QTest::newRow(c) << QString::fromLatin1(c) << QStringLiteral("modal:Cadastro de Clientes");
        for (const char* c : {"Panel5", "RxLabel7", "Image5"})
            QTest::newRow(c) << QString::fromLatin1(c) << QStringLiteral("url:") + kChat;
        QTest::newRow("BackUp1") << "BackUp1" << backup;
        QTest::newRow("Clientes1") << "Clientes1" << QStringLiteral("modal:Cadastro de Clientes");
        QTest::newRow("TiposdeContato1")
            << "TiposdeContato1" << QStringLiteral("modal:Cadastro de Tipos de Contatos");
        QTest::newRow("Aprumeta1") << "Aprumeta1" << QStringLiteral("modal:Kalvatro - Aprumeta");
        QTest::newRow("Sobre1") << "Sobre1"
                                << "modal:Kalvatro";
        QTest::newRow("VerificarAtualizaes1") << "VerificarAtualizaes1" << QStringLiteral("url:") + kUpdates;
        QTest::newRow("Fechar1") << "Fechar1"
                                 << "quit";
    }
    void entries()
    {
        QFETCH(QString, control);
        QFETCH(QString, outcome);
        Installation& inst = shared();
        ScriptedInteraction script;
        Shell shell(*inst.settings);
        TForm2& w = shell.mainWindow();
        w.show();
        // Every modal window is refused at once without being shown, so the call that opened it
        // returns and the test can go on. The script still records its caption.
        script.onModal([](QDialog&) { return int(QDialog::Rejected); });

        // Menu items are QAction objects and tile parts are widgets, so the type found under the
        // name decides between triggering and clicking. A name that matches neither stops the test
        // at the QVERIFY2.
        if (auto* action = w.findChild<QAction*>(control)) {
            action->trigger();
        } else {
            QWidget* target = w.findChild<QWidget*>(control);
            QVERIFY2(target, qPrintable(control));
            QTest::mouseClick(target, Qt::LeftButton);
        }

        QStringList modals;
        // Windows and message boxes share one record, so the modal ones are picked out here and
        // the messages are checked separately.
        for (const auto& s : script.shown())
            if (s.kind == QLatin1String("modal")) modals << s.caption;
        QStringList urls;
        for (const QUrl& u : m_urls.urls)
            urls << u.toString();

        // The prefix selects the checks and is then cut off: mid(4) drops "url:" and mid(6) drops
        // "modal:". The web and quit cases also require that nothing at all was shown.
        if (outcome.startsWith(QLatin1String("url:"))) {
            QCOMPARE(urls, QStringList{outcome.mid(4)});
            QVERIFY(script.shown().isEmpty());
        } else if (outcome.startsWith(QLatin1String("modal:"))) {
            QCOMPARE(modals, QStringList{outcome.mid(6)});
            QVERIFY(script.messages().isEmpty());
        } else {
            // Closing must ask to quit exactly once and must also hide the main window.
            QCOMPARE(m_quits, 1);
            QVERIFY(!w.isVisible());
            QVERIFY(script.shown().isEmpty());
        }
        if (outcome != QLatin1String("quit")) QCOMPARE(m_quits, 0);
    }

    // The tiles are reached with Tab and started with Enter or Space, as with a click.
    void tilesByKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void tilesByKeyboard()
    {
        QFETCH(int, key);
        Installation& inst = shared();
        ScriptedInteraction script;
        Shell shell(*inst.settings);
        TForm2& w = shell.mainWindow();
        w.show();
        // Qt gives keyboard focus only inside the active window. Until then focusWidget() can be
        // null, and the key clicks below would have no target.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        script.onModal([](QDialog&) { return int(QDialog::Rejected); });
        w.Panel2->setFocus(Qt::TabFocusReason);
        // Starting on Panel2, three Tab presses must visit Panel3, Panel4 and Panel5 in that
        // order, with no label or picture taking the focus in between.
        for (Tile* next : {w.Panel3, w.Panel4, w.Panel5}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(next));
        }
        // Two steps back from Panel5 pass Panel4 and end on Panel3, whose window is the one
        // expected at the end.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.Panel3));
        QTest::keyClick(w.Panel3, Qt::Key(key));
        // Exactly one window: a single key press must not start the tile twice.
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().first().caption, QString("Cadastro de Clientes"));
    }

    void administrationKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        // The combination has to match exactly. The rows add Alt or Meta, leave out one modifier
        // or both, or change the letter, and each of those must do nothing.
        QTest::newRow("Ctrl+Shift+I")
            << int(Qt::Key_I) << int(Qt::ControlModifier | Qt::ShiftModifier) << true;
        QTest::newRow("Ctrl+Alt+Shift+I")
            << int(Qt::Key_I) << int(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier) << false;
        QTest::newRow("Ctrl+I") << int(Qt::Key_I) << int(Qt::ControlModifier) << false;
        QTest::newRow("Shift+I") << int(Qt::Key_I) << int(Qt::ShiftModifier) << false;
        QTest::newRow("I") << int(Qt::Key_I) << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+Shift+J")
            << int(Qt::Key_J) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+Meta+Shift+I")
            << int(Qt::Key_I) << int(Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier) << false;
    }
    void administrationKey()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        Installation& inst = shared();
        ScriptedInteraction script;
        Shell shell(*inst.settings);
        shell.mainWindow().show();
        // The form is refused without being shown, so it is the only entry recorded. The question
        // for the code appears once the form is shown, as administrationAccess() does.
        script.onModal([](QDialog&) { return int(QDialog::Rejected); });
        // Only the release is sent, with no press before it, so the shortcut has to react when the
        // key comes up.
        QTest::keyRelease(&shell.mainWindow(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QList<ScriptedInteraction::Shown> shown = script.shown();
        if (opens) {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].kind, QStringLiteral("modal"));
            QCOMPARE(shown[0].caption, QStringLiteral("Administração"));
        } else {
            QVERIFY(shown.isEmpty());
        }
    }

    void administrationAccess_data()
    {
        QTest::addColumn<std::optional<QString>>("typed");
        QTest::addColumn<bool>("granted");
        // The typed text has to begin with the stored code, in the same letter case.
        // "Abc123xYz9extra" is accepted; "ABC123XYZ9" and the nine characters "Abc123xYz" are
        // refused.
        QTest::newRow("exact code") << std::optional<QString>(kCode) << true;
        QTest::newRow("code and more") << std::optional<QString>(kCode + QStringLiteral("extra")) << true;
        QTest::newRow("other letter case") << std::optional<QString>(kCode.toUpper()) << false;
        QTest::newRow("wrong") << std::optional<QString>(QStringLiteral("0123456789")) << false;
        QTest::newRow("first nine") << std::optional<QString>(kCode.left(9)) << false;
        QTest::newRow("empty") << std::optional<QString>(QString()) << false;
        // An optional without a value stands for the input box being cancelled, which must be
        // refused just as empty text is.
        QTest::newRow("cancelled") << std::optional<QString>() << false;
    }
    void administrationAccess()
    {
        QFETCH(std::optional<QString>, typed);
        QFETCH(bool, granted);
        Installation& inst = shared();
        ScriptedInteraction script;
        Shell shell(*inst.settings);
        shell.mainWindow().show();
        auto* adm = dynamic_cast<TfrmAdm*>(shell.mainWindow().window(QStringLiteral("TfrmAdm")));
        QVERIFY(adm);
        script.answerInput(typed);
        bool open = false, usable = false;
        // Showing the form sets off the question for the code, which the script answers with the
        // typed value. Pending events are then processed so that a form closing itself after a
        // refusal has done so before its state is read. The state is taken here because the hide()
        // below would change it.
        script.onModal([&](QDialog& d) {
            d.show();
            QCoreApplication::processEvents();
            open = d.isVisible();
            usable = adm->Button1->isEnabled();
            d.hide();
            return d.result();
        });
        QTest::keyRelease(&shell.mainWindow(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);

        const auto& shown = script.shown();
        // Entry 0 is the form itself and entry 1 the input box it opens, so at least two entries
        // must exist before shown[1] is read.
        QVERIFY(shown.size() >= 2);
        QCOMPARE(shown[1].kind, QStringLiteral("input"));
        QCOMPARE(shown[1].caption, QStringLiteral("Código"));
        QCOMPARE(shown[1].text, QStringLiteral("Digite a Senha de Acesso"));
        QCOMPARE(adm->accessGranted(), granted);
        QCOMPARE(usable, granted);
        QCOMPARE(open, granted);
        // A refusal, cancelling included, gives one message and one request to quit; a granted
        // code gives neither.
        QCOMPARE(script.messages(), granted ? QStringList() : QStringList{kDenied});
        QCOMPARE(m_quits, granted ? 0 : 1);
    }

    void deleteAllClients_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("sqlite ok") << "sqlite" << true;
        QTest::newRow("sqlite cancel") << "sqlite" << false;
        QTest::newRow("postgresql ok") << "postgresql" << true;
    }
    void deleteAllClients()
    {
        QFETCH(QString, engine);
        QFETCH(bool, confirm);
        // Stands before the Installation so that a row whose engine is unavailable is skipped
        // before a store is built on it.
        SKIP_UNAVAILABLE_ENGINE(engine);
        Installation inst(engine);
        ScriptedInteraction script;
        Shell shell(*inst.settings);
        Database& db = shell.database();
        int last = 0;
        for (const char* name : {"ANA", "BRUNO", "CARLA"}) {
            // The code is asked for anew before each insert, because it depends on the clients
            // already stored. After the loop, last holds the third client's code, needed for the
            // final check.
            last = nextClientCode(db);
            db.run(QStringLiteral("INSERT INTO \"Clientes.db\" (Codigo, Nome) VALUES (:c, :n)"),
                   {{QStringLiteral(":c"), last}, {QStringLiteral(":n"), QString::fromLatin1(name)}});
        }
        // One contact and one exam, attached to different clients, against three clients. The
        // question then has to use both plural and singular: "3 clientes, 1 exame e 1 contato".
        db.run(QStringLiteral(
            "INSERT INTO \"Contatos.db\" (CodCliente, CodTipo, Contato) VALUES (1, 1, '5555')"));
        db.run(
            QStringLiteral("INSERT INTO \"ControleAvaliacao.db\" (CodCliente, CodAvaliacao) VALUES (2, 1)"));
        auto count = [&db](const char* table) {
            QSqlQuery q =
                db.run(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QString::fromLatin1(table)));
            // -1 is no possible count, so a query that returns no row cannot be taken for an empty
            // table.
            return q.next() ? q.value(0).toInt() : -1;
        };

        auto* adm = dynamic_cast<TfrmAdm*>(shell.mainWindow().window(QStringLiteral("TfrmAdm")));
        // Both answers are prepared before the key is sent: the code for the input box that opens
        // with the form, then OK or Cancel for the question that the button asks.
        script.answerInput(kCode);
        script.answer(confirm ? Interaction::Answer::Ok : Interaction::Answer::Cancel);
        // The button is clicked while the form is open and the code has been accepted; the form is
        // hidden afterwards so that the modal call can return.
        script.onModal([&](QDialog& d) {
            d.show();
            QTest::mouseClick(adm->Button1, Qt::LeftButton);
            d.hide();
            return d.result();
        });
        QTest::keyRelease(&shell.mainWindow(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);

        // The question says what goes, and it all goes.
        const QString question =
            QStringLiteral("Tem certeza que deseja excluir todos os pacientes e seus registros?\n\n"
                           "Serão excluídos: 3 clientes, 1 exame e 1 contato.");
        QStringList expected{question};
        if (confirm) expected << QStringLiteral("Registros excluídos.");
        QCOMPARE(script.messages(), expected);
        const auto& shown = script.shown();
        // The comparison of the messages has already ended the test if the question was not asked,
        // so the search finds an entry and asked can be dereferenced.
        auto asked =
            std::find_if(shown.begin(), shown.end(), [&](const auto& s) { return s.text == question; });
        QCOMPARE(asked->icon, Interaction::Icon::Question);
        QCOMPARE(asked->buttons, Interaction::Buttons::OkCancel);
        QCOMPARE(count("Clientes.db"), confirm ? 0 : 3);
        QCOMPARE(count("Contatos.db"), confirm ? 0 : 1);
        QCOMPARE(count("ControleAvaliacao.db"), confirm ? 0 : 1);
        // Codes are not given out again after a deletion: with 3 as the last code used, the next
        // is 4 even though the table is empty. After Cancel it is 4 as well.
        QCOMPARE(nextClientCode(db), last + 1);
    }

    void exportTool_data()
    {
        QTest::addColumn<bool>("inOwnFolder");
        QTest::addColumn<bool>("onPath");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<QString>("ranIn"); // "own", "path" or "" (nothing started: one message)
        QTest::newRow("own folder") << true << false << true << "own";
        QTest::newRow("search path") << false << true << true << "path";
        QTest::newRow("own folder first") << true << true << true << "own";
        QTest::newRow("missing") << false << false << true << "";
        QTest::newRow("not executable") << true << false << false << "";
    }
    void exportTool()
    {
        QFETCH(bool, inOwnFolder);
        QFETCH(bool, onPath);
        QFETCH(bool, executable);
        QFETCH(QString, ranIn);
        Installation& inst = shared();
        ScriptedInteraction script;
        Shell shell(*inst.settings);
        QTemporaryDir own, path;
        if (inOwnFolder) QVERIFY(!writeFakeTool(own.path(), executable).isEmpty());
        if (onPath) QVERIFY(!writeFakeTool(path.path()).isEmpty());
        const QByteArray oldPath = qgetenv("PATH");
        // PATH is replaced, not extended, so a copy of the tool installed elsewhere on the machine
        // cannot be found. It is put back right after the trigger, before any check that could
        // leave the function early.
        qputenv("PATH", path.path().toLocal8Bit());
        shell.mainWindow().exportLauncher().setOwnFolder(own.path());
        shell.mainWindow().ExportarLaudos1->trigger();
        qputenv("PATH", oldPath);

        if (ranIn.isEmpty()) {
            QCOMPARE(script.messages(), QStringList{QStringLiteral("Erro ao executar o Programa")});
            // A tool started by mistake would write its file a moment later, so its absence proves
            // something only after a short wait.
            QTest::qWait(100);
            QVERIFY(!QFile::exists(own.filePath("ran.txt")));
        } else {
            QVERIFY(script.shown().isEmpty());
            const QString marker =
                (ranIn == QLatin1String("own") ? own : path).filePath(QStringLiteral("ran.txt"));
            // The tool runs as a separate process and writes when it gets there, so the file is
            // polled. Its content is the argument the program passed.
            QTRY_COMPARE(readAll(marker), QStringLiteral("KALVA"));
            const QString other =
                (ranIn == QLatin1String("own") ? path : own).filePath(QStringLiteral("ran.txt"));
            // Checked after the expected copy has written its file. In the "own folder first" row
            // both copies exist, and only the one in the own folder may have run.
            QVERIFY(!QFile::exists(other));
        }
    }

    void aboutBox()
    {
        Installation& inst = shared();
        ScriptedInteraction script;
        Shell shell(*inst.settings);
        shell.mainWindow().show();
        QStringList seen;
        // The window is opened twice to show that a second visit gives the same texts and the same
        // size, for instance without scaling it again.
        for (int round = 0; round < 2; ++round) {
            script.onModal([&](QDialog& d) {
                auto* about = dynamic_cast<TFrmSobre*>(&d);
                if (!about) return -1;
                d.show();
                QCoreApplication::processEvents();
                seen << d.windowTitle()
                     << QString::number(d.width()) + QLatin1Char('x') + QString::number(d.height())
                     << about->Label3->text() << about->Label7->text() << about->Label8->text();
                // The button must have the focus as soon as the window opens, so that Enter alone
                // closes it.
                if (d.focusWidget() != about->BitBtn1) return -2;
                QTest::keyClick(d.focusWidget(), Qt::Key_Return);
                return d.isVisible() ? -3 : d.result();
            });
            shell.mainWindow().Sobre1->trigger();
        }
        const QStringList once{"Kalvatro", "366x227", "www.exemplo.test", "contato@exemplo.test",
                               "(21) 5555-1234"};
        // Both rounds are compared in one go: five strings from each, ten in all.
        QCOMPARE(seen, once + once);
        QVERIFY(script.messages().isEmpty());
        QCOMPARE(shell.mainWindow().findChild<QLabel*>("Label2")->text(),
                 QStringLiteral("Aprumeta Versão 3.1"));
    }

    void helpKey()
    {
        Installation& inst = shared();
        ScriptedInteraction script;
        Shell shell(*inst.settings);
        shell.mainWindow().show();
        QTest::keyClick(&shell.mainWindow(), Qt::Key_F1);
        QCOMPARE(m_topics, QList<int>{200});

        QDialog withContext, without;
        setHelpContext(&withContext, 300);
        withContext.show();
        without.show();
        // The first dialog reports its own topic, 300. The second has none, and F1 there must
        // report nothing, so the list grows by one entry for two key presses.
        QTest::keyClick(&withContext, Qt::Key_F1);
        QTest::keyClick(&without, Qt::Key_F1);
        QCOMPARE(m_topics, (QList<int>{200, 300}));
        // A panel with a topic of its own answers for the widgets inside it; the rest of the window
        // keeps the window's.
        QWidget panel(&withContext);
        setHelpContext(&panel, 610);
        // These are local objects with parents, declared after them. C++ therefore destroys them
        // first and they leave their parent's list; in the other order the parent would try to
        // delete objects on the stack.
        QPushButton inPanel(&panel);
        QPushButton outside(&withContext);
        QTest::keyClick(&inPanel, Qt::Key_F1);
        QTest::keyClick(&outside, Qt::Key_F1);
        QCOMPARE(m_topics, (QList<int>{200, 300, 610, 300}));
        // Rows are addressed by position, so inserting or reordering entries in the window table
        // means adjusting these indexes.
        QCOMPARE(windowTable()[0].className, QStringLiteral("TFrmCadPacientes"));
        QCOMPARE(windowTable()[0].helpContext, 300);
        QCOMPARE(windowTable()[3].className, QStringLiteral("TFrmCadTipos"));
        QCOMPARE(windowTable()[3].helpContext, 500);
        QCOMPARE(windowTable()[5].className, QStringLiteral("TAvaliadorArticular"));
        QCOMPARE(windowTable()[5].helpContext, 600);
    }

    void helpViewerShowsInstalledTopics()
    {
        ScriptedInteraction script;
        // With no handler set, a topic opens in the real viewer window instead of being added to
        // m_topics.
        setHelpTopicHandler(nullptr);
        setHelpLocation(QStringLiteral(APRUMETA_HELP_DIR));
        for (int topic : {200, 300, 500, 600, 610, 620, 630, 640, 650, 660, 670, 680, 690, 800}) {
            QVERIFY(QFile::exists(helpTopicFile(topic)));
            showHelpTopic(topic);
            QWidget* viewer = nullptr;
            // The viewer is looked up by its object name among the top-level windows. Visibility
            // counts too, since a viewer closed in an earlier pass may still be listed until it is
            // deleted.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("HelpViewer") && w->isVisible()) viewer = w;
            QVERIFY(viewer);
            viewer->close();
        }
        // A folder that does not exist must lead to one message, not to an empty viewer.
        setHelpLocation(QStringLiteral("/nonexistent/help"));
        showHelpTopic(200);
        QCOMPARE(script.messages().size(), 1);
        setHelpTopicHandler([this](int context) { m_topics << context; });
    }

    // Where the help window goes, on a 1366 x 768 screen less a 40-pixel task bar.
    void helpViewerPlacement_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("expected");
        const QSize viewer(660, 590);
        // Preferred place: the left edge at the window's right edge, 100 + 400 = 500, and the tops
        // level. The viewer then ends at 1160, within 1366.
        QTest::newRow("room on the right") << QRect(100, 50, 400, 300) << viewer << QRect(500, 50, 660, 590);
        // On the right it would run from 1200 to 1860, past the screen, so it goes to the left:
        // 700 - 660 = 40.
        QTest::newRow("room on the left only")
            << QRect(700, 60, 500, 400) << viewer << QRect(40, 60, 660, 590);
        // With no room on either side it covers part of the window, flush with the right edge of
        // the screen: 1366 - 660 = 706.
        QTest::newRow("maximised window") << QRect(0, 0, 1366, 728) << viewer << QRect(706, 0, 660, 590);
        // Level with the window it would end at 500 + 590 = 1090, below the 728 available, so it
        // is lifted to 728 - 590 = 138.
        QTest::newRow("low window: lifted")
            << QRect(100, 500, 300, 200) << viewer << QRect(400, 138, 660, 590);
        QTest::newRow("above the screen: lowered")
            << QRect(100, -20, 300, 200) << viewer << QRect(400, 0, 660, 590);
        // An empty rectangle stands for "no window" and centres the viewer: (1366 - 660) / 2 = 353
        // and (728 - 590) / 2 = 69.
        QTest::newRow("no window") << QRect() << viewer << QRect(353, 69, 660, 590);
        // A viewer too large in both directions is cut down to the available area.
        QTest::newRow("larger than the screen")
            << QRect(0, 0, 500, 500) << QSize(1500, 900) << QRect(0, 0, 1366, 728);
    }
    void helpViewerPlacement()
    {
        QFETCH(QRect, anchor);
        QFETCH(QSize, size);
        QFETCH(QRect, expected);
        const QRect available(0, 0, 1366, 728);
        // The leading :: is needed because this test method has the same name as the function it
        // tests and would hide it.
        const QRect placed = ::helpViewerPlacement(anchor, size, available);
        QCOMPARE(placed, expected);
        QVERIFY(available.contains(placed));
    }

    // Opened by F1 in a dialog, the viewer appears beside it, on the screen, and Esc closes it.
    void helpViewerBesideItsWindowClosesWithEsc()
    {
        ScriptedInteraction script;
        setHelpTopicHandler(nullptr);
        setHelpLocation(QStringLiteral(APRUMETA_HELP_DIR));
        QDialog dialog;
        setHelpContext(&dialog, 800);
        // Qt applies a change of modality only when a window is next shown, so it is set before
        // show().
        dialog.setWindowModality(Qt::ApplicationModal);
        // Room for the viewer on its right, whatever the size of the test screen.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The dialog starts 10 pixels in and is the viewer's width plus 30 narrower than the
        // screen, which leaves 20 pixels to spare beside the viewer. On a very narrow screen the
        // width stays at 120.
        dialog.setGeometry(screen.left() + 10, screen.top() + 40,
                           std::max(120, screen.width() - kHelpViewerSize.width() - 30), 200);
        QPushButton inside(QStringLiteral("Executar"), &dialog);
        dialog.show();
        // Frame sizes are only reliable once the window is on the screen, and the comparisons
        // below use frameGeometry().
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        inside.setFocus();
        QTest::keyClick(&inside, Qt::Key_F1);
        QPointer<QWidget> viewer; // it is deleted when it closes
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("HelpViewer") && w->isVisible()) viewer = w;
        QVERIFY(viewer);
        QVERIFY2(screen.contains(viewer->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2").arg(viewer->x()).arg(viewer->y())));
        QVERIFY(!viewer->frameGeometry().intersects(dialog.frameGeometry()));
        QCOMPARE(viewer->frameGeometry().top(), dialog.frameGeometry().top());
        // Esc goes to the part of the viewer that has the focus, as it would from the keyboard, or
        // to the viewer itself if none has.
        QTest::keyClick(viewer->focusWidget() ? viewer->focusWidget() : viewer.data(), Qt::Key_Escape);
        // Either outcome counts as closed: the pointer has become null through deletion, or the
        // window is still there but hidden.
        QTRY_VERIFY(!viewer || !viewer->isVisible());
        // QDialog also closes on Esc, so this shows that the key stayed in the viewer and did not
        // reach the dialog.
        QVERIFY(dialog.isVisible());
        QVERIFY(script.messages().isEmpty());
        setHelpTopicHandler([this](int context) { m_topics << context; });
    }

    // Without a browser the two web entries say so and show the address, which can be copied.
    void webPageWithoutBrowser_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("address");
        QTest::newRow("Suporte Online") << "Panel5" << kChat;
        QTest::newRow("Verificar Atualizações") << "VerificarAtualizaes1" << kUpdates;
    }
    void webPageWithoutBrowser()
    {
        QFETCH(QString, control);
        QFETCH(QString, address);
        // Elsewhere, opening the address without the recorder in place could start a real browser
        // on the machine running the tests.
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("only the offscreen platform is sure to have no browser");
        Installation& inst = shared();
        ScriptedInteraction script;
        Shell shell(*inst.settings);
        TForm2& w = shell.mainWindow();
        w.show();
        // The recorder is taken away just for the one trigger and put back before the checks,
        // because a failing check returns at once and would leave later tests without it.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        if (auto* action = w.findChild<QAction*>(control))
            action->trigger();
        else
            QTest::mouseClick(w.findChild<QWidget*>(control), Qt::LeftButton);
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "open");
        QCOMPARE(script.messages().size(), 1);
        const QString text = script.messages().first();
        QVERIFY2(text.startsWith(QStringLiteral("Não foi possível abrir o navegador")), qPrintable(text));
        // The address on a line of its own, to be selected whole.
        QVERIFY2(text.split(QLatin1Char('\n')).contains(address), qPrintable(text));
        QCOMPARE(script.shown().first().icon, Interaction::Icon::Warning);
        // An empty address is refused with false and a message of its own, which raises the count
        // from one to two.
        QVERIFY(!openWebPage(QString()));
        QCOMPARE(script.messages().size(), 2);
    }

    void startUpFailure_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::newRow("no alias") << "alias";
        QTest::newRow("no data directory") << "directory";
        QTest::newRow("table missing") << "table";
    }
    void startUpFailure()
    {
        QFETCH(QString, broken);
        // Each row damages the installation, so it cannot be the shared one.
        Installation inst;
        if (broken == QLatin1String("alias")) {
            // The key is removed through plain QSettings. The object's destructor at the end of
            // this block writes the change to disk, before the program reads the file.
            QSettings raw(inst.configPath, QSettings::IniFormat);
            raw.remove(kAliasName);
        } else if (broken == QLatin1String("directory")) {
            QVERIFY(QDir(inst.store.directory()).removeRecursively());
        } else {
            QVERIFY(QFile::remove(QDir(inst.store.directory()).filePath(QStringLiteral("Admin.db"))));
        }
        ScriptedInteraction script;
        // The variable points the program at the damaged configuration. It is removed right after
        // the run, before any check can return, so that later tests do not inherit it.
        qputenv("APRUMETA_CONFIG", inst.configPath.toLocal8Bit());
        const int code = runMainProgram(*qApp);
        qunsetenv("APRUMETA_CONFIG");
        // A failed start has to return code 1 after exactly one error message and must leave no
        // window on the screen.
        QCOMPARE(code, 1);
        QCOMPARE(script.messages().size(), 1);
        QCOMPARE(script.shown()[0].icon, Interaction::Icon::Error);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }

    void startUpPaintsMainWindow()
    {
        Installation& inst = shared();
        ScriptedInteraction script;
        qputenv("APRUMETA_CONFIG", inst.configPath.toLocal8Bit());
        // Makes the program end by itself once the main window has been painted; otherwise its
        // event loop would keep this call from returning.
        qputenv("APRUMETA_QUIT_AFTER_PAINT", "1");
        const int code = runMainProgram(*qApp);
        qunsetenv("APRUMETA_QUIT_AFTER_PAINT");
        qunsetenv("APRUMETA_CONFIG");
        // Code 0 together with an empty message list means the start got as far as painting with
        // nothing to report.
        QCOMPARE(code, 0);
        QVERIFY(script.messages().isEmpty());
        QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("Aprumeta 3.1"));
    }
};

// The classes with Q_OBJECT are defined in this source file and not in a header, so the generated
// .moc file has to be included after them; without it the program does not link.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
