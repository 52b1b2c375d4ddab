#include "ReportFixtures.h"
#include "exportar/Exportar.h"
#include "exportar/Main.h"
#include "exportar/PreviewQR.h"
#include "exportar/Report.h"
#include "platform/controls/ScriptedInteraction.h"
#include "platform/report/PagePrinter.h"
#include "platform/report/ReportFile.h"
#include "platform/report/preview/ReportPreview.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kWrongCaller = QStringLiteral("Execute este programa através do Kalvatro Aprumeta 3.0");

QStringList visibleWindows()
{
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) names << w->objectName();
    names.sort();
    return names;
}

} // namespace

class TestExportar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void launchToken_data();
    void launchToken();
    void tokenFromInstallationSettings();
    void cancellingFirstDialogLeavesMainForm();
    void opensReportAtStartUp();
    void damagedFileAtStartUpEndsTool();
    void abrirExameMissingFile();
    void abrirExameReplacesPagesAndTitle();
    void closingPreviewEndsTool();
    void salvarExportsLoadedPagesIn32Bits();

private:
    // Starts the tool with the token and shows MainForm, answering the first dialog with path.
    std::unique_ptr<ExportarParts> startWith(ScriptedInteraction& script, const QString& path);
    QTemporaryDir m_dir;
};

void TestExportar::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(visibleWindows().isEmpty());
}

std::unique_ptr<ExportarParts> TestExportar::startWith(ScriptedInteraction& script, const QString& path)
{
    script.answerFile({path, 0});
    auto parts = startExportar({QStringLiteral("Exportar"), QStringLiteral("KALVA")});
    if (!parts) return parts;
    parts->MainForm->show();
    // The show handler runs once the window is on the screen.
    for (int i = 0; i < 100 && script.shown().isEmpty(); ++i)
        QTest::qWait(10);
    QCoreApplication::processEvents();
    return parts;
}

void TestExportar::launchToken_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("starts");
    const QString exe = QStringLiteral("Exportar");
    QTest::newRow("no argument") << QStringList{exe} << false;
    QTest::newRow("empty argument") << QStringList{exe, QString()} << false;
    QTest::newRow("other letter case") << QStringList{exe, QStringLiteral("kalva")} << false;
    QTest::newRow("trailing characters") << QStringList{exe, QStringLiteral("KALVAX")} << false;
    QTest::newRow("trailing blank") << QStringList{exe, QStringLiteral("KALVA ")} << false;
    QTest::newRow("token") << QStringList{exe, QStringLiteral("KALVA")} << true;
    QTest::newRow("token and a second argument")
        << QStringList{exe, QStringLiteral("KALVA"), QStringLiteral("x")} << true;
}

void TestExportar::launchToken()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, starts);
    ScriptedInteraction script;
    const qsizetype windowsBefore = QApplication::topLevelWidgets().size();
    auto parts = startExportar(arguments);
    QCOMPARE(bool(parts), starts);
    // Qt's own dialogs speak Portuguese, as in the main program.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Procurar em:"));
    if (starts) {
        QVERIFY(script.shown().isEmpty());
        QVERIFY(parts->MainForm && parts->Rep && parts->FPreviewQR);
        QCOMPARE(parts->MainForm->windowTitle(), QStringLiteral("Exportar"));
        QVERIFY(!parts->FPreviewQR->isVisible());
    } else {
        QCOMPARE(script.messages(), QStringList{kWrongCaller});
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
    }
}

void TestExportar::tokenFromInstallationSettings()
{
    const QString ini = m_dir.filePath(QStringLiteral("aprumeta.ini"));
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Installation]\nLaunchToken=ZUMBA\n");
    }
    qputenv("APRUMETA_CONFIG", ini.toLocal8Bit());
    ScriptedInteraction script;
    QVERIFY(!startExportar({QStringLiteral("Exportar"), QStringLiteral("KALVA")}));
    QVERIFY(startExportar({QStringLiteral("Exportar"), QStringLiteral("ZUMBA")}));
    qunsetenv("APRUMETA_CONFIG");
}

void TestExportar::cancellingFirstDialogLeavesMainForm()
{
    ScriptedInteraction script;
    auto parts = startWith(script, QString());
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().first().kind, QStringLiteral("open"));
    QCOMPARE(script.shown().first().text, QStringLiteral("Arquivos QRP (*.qrp)"));
    QCOMPARE(visibleWindows(), QStringList{QStringLiteral("MainForm")});
    QSignalSpy closed(parts->MainForm.get(), &TMainForm::closed);
    parts->MainForm->close();
    QCOMPARE(closed.size(), 1);
    QCOMPARE(script.shown().size(), 1); // nothing else was asked
}

void TestExportar::opensReportAtStartUp()
{
    ScriptedInteraction script;
    auto parts = startWith(script, fixtures::writeSampleReport(m_dir.path(), 3));
    QVERIFY(script.messages().isEmpty());
    TFPreviewQR* preview = parts->FPreviewQR;
    QVERIFY(preview->isVisible());
    QCOMPARE(preview->windowTitle(), QStringLiteral("Exportar Laudo "));
    QCOMPARE(preview->Preview->pagePrinter(), parts->Rep->QRPrinter());
    QCOMPARE(preview->Preview->pageCount(), 3);
    QCOMPARE(preview->Preview->pageNumber(), 1);
    QCOMPARE(preview->Preview->zoom(), 100);
    QCOMPARE(preview->TBSave->text(), QStringLiteral("Salvar"));
    // Portuguese tips on the bar, and Qt's own dialogs and menus in Portuguese too.
    for (const QAction* a : {preview->TBSave, preview->TBPrint, preview->TBExit})
        QVERIFY2(!a->toolTip().isEmpty() && !a->toolTip().contains(QRegularExpression(
                                                QStringLiteral("\\b(Save|Print|Exit|Close)\\b"))),
                 qPrintable(a->toolTip()));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Paste"), QStringLiteral("C&olar"));
    QCOMPARE(preview->Button1->text(), QStringLiteral("Abrir Exame"));
    QCOMPARE(preview->Button1->size(), QSize(75, 22));
    QCOMPARE(parts->Rep->QRPrinter()->title(), QStringLiteral("Avaliação Postural Computadorizada"));
    preview->TBExit->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!parts->FPreviewQR);
    QVERIFY(!parts->MainForm->isVisible());
}

void TestExportar::damagedFileAtStartUpEndsTool()
{
    const QString bad = m_dir.filePath(QStringLiteral("bad.qrp"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("QRP? not at all");
    f.close();
    ScriptedInteraction script;
    auto parts = startWith(script, bad);
    QTRY_VERIFY(!parts->MainForm->isVisible());
    QCOMPARE(script.messages(),
             QStringList{QStringLiteral("Arquivo de relatório inválido ou danificado: ") + bad});
    QCOMPARE(script.shown().last().icon, Interaction::Icon::Error);
}

void TestExportar::abrirExameMissingFile()
{
    ScriptedInteraction script;
    auto parts = startWith(script, fixtures::writeSampleReport(m_dir.path(), 3));
    const QString missing = m_dir.filePath(QStringLiteral("nada.qrp"));
    script.answerFile({missing, 0});
    parts->FPreviewQR->Button1->click();
    QCOMPARE(script.shown().last().kind, QStringLiteral("message"));
    QCOMPARE(script.messages(), QStringList{QStringLiteral("Não foi possivel abrir o arquivo: ") + missing});
    QCOMPARE(script.shown().at(script.shown().size() - 2).text, QStringLiteral("Arquivos (*.qrp)"));
    QCOMPARE(parts->FPreviewQR->Preview->pageCount(), 3);
    parts->FPreviewQR->close();
}

void TestExportar::abrirExameReplacesPagesAndTitle()
{
    ScriptedInteraction script;
    auto parts = startWith(script, fixtures::writeSampleReport(m_dir.path(), 3));
    parts->FPreviewQR->Preview->setPageNumber(3);
    const QString untitled =
        fixtures::writeSampleReport(m_dir.path(), 12, QStringLiteral("sem titulo.qrp"), QString());
    script.answerFile({untitled, 0});
    parts->FPreviewQR->Button1->click();
    QVERIFY(script.messages().isEmpty());
    QCOMPARE(parts->FPreviewQR->Preview->pageCount(), 12);
    QCOMPARE(parts->FPreviewQR->Preview->pageNumber(), 1);
    QCOMPARE(parts->Rep->QRPrinter()->title(), untitled);

    // Cancelling the dialog changes nothing.
    parts->FPreviewQR->Button1->click();
    QCOMPARE(parts->FPreviewQR->Preview->pageCount(), 12);
    parts->FPreviewQR->close();
}

void TestExportar::closingPreviewEndsTool()
{
    ScriptedInteraction script;
    auto parts = startWith(script, fixtures::writeSampleReport(m_dir.path(), 1));
    QSignalSpy closed(parts->MainForm.get(), &TMainForm::closed);
    parts->FPreviewQR->close(); // the window's close box
    QCOMPARE(closed.size(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!parts->FPreviewQR);
}

void TestExportar::salvarExportsLoadedPagesIn32Bits()
{
    ScriptedInteraction script;
    auto parts = startWith(script, fixtures::writeSampleReport(m_dir.path(), 3));
    QTemporaryDir out;
    script.answerFile({out.filePath(QStringLiteral("laudo.bmp")), 3});
    parts->FPreviewQR->TBSave->trigger();
    QVERIFY(script.messages().isEmpty());
    QCOMPARE(QDir(out.path()).entryList(QDir::Files),
             (QStringList{"laudo00001.BMP", "laudo00002.BMP", "laudo00003.BMP"}));
    QFile f(out.filePath(QStringLiteral("laudo00002.BMP")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray header = f.read(30);
    QCOMPARE(int(uchar(header[28])), 32);
    parts->FPreviewQR->close();
}

QTEST_MAIN(TestExportar)
#include "tst_exportar.moc"
