// The backup window and dialog, driven as the user drives them, with scripted interaction.
#include "app/ErrorMessages.h"
#include "backup/FileCopyAnimation.h"
#include "backup/FrmBackup.h"
#include "backup/Principal.h"
#include "backup/StoreBackup.h"
#include "data/Tables.h"
#include "platform/controls/FolderBrowser.h"
#include "platform/controls/ScriptedInteraction.h"
#include "platform/controls/WidgetsOnFirstShow.h"
#include "platform/dataset/Database.h"
#include "platform/dataset/Table.h"
#include "tests/data/StoreFixture.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <optional>

namespace {

const QString kSuccess = QStringLiteral("Backup realizado com sucesso.");
const QString kSameFolders = QStringLiteral("Diretorios de Destino e Origem devem ser diferentes !!");

// What a backup left in a folder, hidden files included (the lock file that opening a copy makes
// is not the backup's).
QStringList filesIn(const QString& dir)
{
    QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    files.removeAll(QLatin1String(kRowLockFileName));
    return files;
}

QString clientName(const QString& directory, int row = 0)
{
    auto db = Database::openSqlite(directory, {aprumetaTables()[0]});
    Table t(*db, aprumetaTables()[0].fileName);
    t.open();
    t.setRecNo(row);
    return t.isEmpty() ? QString() : t.fieldByName(QStringLiteral("Nome")).asString();
}

void addClient(Database& db, const QString& name)
{
    Table t(db, QStringLiteral("Clientes.db"));
    t.open();
    t.append();
    t.fieldByName(QStringLiteral("Codigo")).setValue(t.recordCount() + 100);
    t.fieldByName(QStringLiteral("Nome")).setValue(name);
    t.post();
}

} // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

class TestBackupWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedInteraction> m_script;

    // The dialog on `source` and `destination`, as the user would have chosen them.
    std::unique_ptr<TFrmBackup> dialog(const QString& source, const QString& destination,
                                       AliasConfig store = AliasConfig())
    {
        auto d = std::make_unique<TFrmBackup>(store);
        d->DirectoryListBox1->setDirectory(source);
        d->DirectoryListBox2->setDirectory(destination);
        d->show();
        return d;
    }

private Q_SLOTS:
    void initTestCase()
    {
        installErrorTranslation();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    void init() { m_script = std::make_unique<ScriptedInteraction>(); }
    void cleanup() { m_script.reset(); }

    // The window: its caption, its button, and the status bar's level, time and date; the clock runs
    // from creation, shown or not. Made as the program's start-up makes it, the status bar comes with
    // the first showing, already with the time.
    void principalWindow_data()
    {
        QTest::addColumn<bool>("widgetsOnFirstShow");
        QTest::newRow("made whole") << false;
        QTest::newRow("widgets on first show") << true;
    }
    void principalWindow()
    {
        QFETCH(bool, widgetsOnFirstShow);
        QTemporaryDir dir;
        InstallationSettings settings(dir.filePath(QStringLiteral("aprumeta.ini")));
        settings.setAlias({AliasConfig::Engine::Sqlite, dir.filePath(QStringLiteral("dados")), {}});
        std::optional<WidgetsOnFirstShow> later;
        if (widgetsOnFirstShow) later.emplace();
        TFrmPrincipal w(settings);
        later.reset();
        QVERIFY(w.Timer1->isActive());
        if (widgetsOnFirstShow) {
            QVERIFY(w.statusPanels.isEmpty() && !w.BitBtn1);
            w.Timer1Timer(); // a tick while hidden
            w.show();
        }
        QCOMPARE(w.windowTitle(), QStringLiteral("Manutenção de Segurança - BACKUP -"));
        QCOMPARE(w.BitBtn1->text(), QStringLiteral("Iniciar BackUp"));
        QCOMPARE(w.BitBtn1->geometry(), QRect(64, 264, 113, 25));
        QCOMPARE(w.Timer1->interval(), 1000);
        QCOMPARE(w.statusPanels[2]->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        QVERIFY(!w.statusPanels[1]->text().isEmpty());
        // The level is written when the window is shown.
        QCOMPARE(w.statusPanels[0]->text().isEmpty(), !widgetsOnFirstShow);
        w.show();
        QCOMPARE(w.statusPanels[0]->text(), QStringLiteral("Nível - 0"));
        // At the window's own size the level, the time and the date are in view.
        QCoreApplication::processEvents();
        for (QLabel* panel : w.statusPanels)
            QVERIFY(w.rect().contains(QRect(panel->mapTo(&w, QPoint(0, 0)), panel->size())));
        // "Iniciar BackUp" opens a fresh dialog on the installation's store.
        QStringList captions;
        m_script->onModal([&](QDialog& d) {
            captions << d.windowTitle();
            return int(QDialog::Rejected);
        });
        w.BitBtn1->click();
        QCOMPARE(captions, QStringList{QStringLiteral("Backup")});
    }

    // "Restaurar Backup": a folder is chosen and the question answered; only "Restaurar" changes the
    // store, which then holds the backup's rows, and the message names the folder beside it that
    // keeps the rows it had.
    void restoreAsksAndKeepsTheStoreItReplaces_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void restoreAsksAndKeepsTheStoreItReplaces()
    {
        QFETCH(bool, confirmed);
        TestStore store(QStringLiteral("sqlite")), other(QStringLiteral("sqlite"));
        addClient(*store.open(), QStringLiteral("ANTES"));
        addClient(*other.open(), QStringLiteral("DO BACKUP"));
        QTemporaryDir work;
        const QString backup = work.filePath(QStringLiteral("backup"));
        QVERIFY(QDir().mkpath(backup));
        storebackup::copyTableFiles(other.directory(), storebackup::tableFiles(other.directory()), backup);
        InstallationSettings settings(work.filePath(QStringLiteral("aprumeta.ini")));
        settings.setAlias(store.alias);
        TFrmPrincipal w(settings);
        QCOMPARE(w.BtRestaurar->text(), QStringLiteral("Restaurar Backup"));

        m_script->answerDirectory(backup);
        m_script->answer(confirmed ? Interaction::Answer::Ok : Interaction::Answer::Cancel);
        w.BtRestaurar->click();
        const auto shown = m_script->shown();
        QCOMPARE(shown.value(0).kind, QStringLiteral("directory"));
        QVERIFY2(shown.value(1).text.contains(QDir::toNativeSeparators(backup)),
                 qPrintable(shown.value(1).text));
        QCOMPARE(shown.value(1).choices, (QStringList{"Restaurar", "Cancelar"}));
        const QStringList beside =
            QDir(QFileInfo(store.directory()).absolutePath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (!confirmed) {
            QCOMPARE(shown.size(), 2);
            QCOMPARE(clientName(store.directory()), QStringLiteral("ANTES"));
            QCOMPARE(beside, QStringList{QStringLiteral("data")});
            return;
        }
        QCOMPARE(shown.size(), 3);
        QCOMPARE(clientName(store.directory()), QStringLiteral("DO BACKUP"));
        QCOMPARE(beside.size(), 2);
        const QString kept =
            QFileInfo(store.directory())
                .absoluteDir()
                .filePath(beside.value(0) == QLatin1String("data") ? beside.value(1) : beside.value(0));
        QVERIFY2(shown.value(2).text.contains(QDir::toNativeSeparators(kept)),
                 qPrintable(shown.value(2).text));
        QCOMPARE(clientName(kept), QStringLiteral("ANTES"));
    }

    // Fresh: the source at the installation's store, the destination at the process's folder, the
    // progress panel hidden; the same folder on both sides gives the equal-folders message and nothing
    // else.
    void opensAtTheConfiguredStore()
    {
        TestStore store(QStringLiteral("sqlite"));
        TFrmBackup d{store.alias};
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("Backup"));
        QCOMPARE(d.size(), QSize(380, 297));
        QCOMPARE(d.sourceFolder(), store.directory());
        QCOMPARE(d.destinationFolder(), QDir::currentPath());
        QVERIFY(!d.Panel->isVisible());
        QCOMPARE(d.Label4->text(), QStringLiteral("Origem: "));
        QCOMPARE(d.Label5->text(), QStringLiteral("Destino: "));
        QCOMPARE(d.BtExecutar->text(), QStringLiteral("&Executar"));
        QCOMPARE(d.BtSair->text(), QStringLiteral("&Sair"));
        QCOMPARE(d.Panel1->text(), QStringLiteral("Copiando Banco de Dados ..."));
        QCOMPARE(d.EditDestino->text(), QDir::toNativeSeparators(QDir::currentPath()));
        // Every control inside the window.
        for (QWidget* w : d.findChildren<QWidget*>())
            if (w->isVisible()) QVERIFY2(d.rect().contains(w->geometry()), qPrintable(w->objectName()));
        d.DirectoryListBox2->setDirectory(store.directory());
        const QStringList before = filesIn(store.directory());
        d.BtExecutar->click();
        QCOMPARE(m_script->messages(), QStringList{kSameFolders});
        QCOMPARE(filesIn(store.directory()), before);
        d.BtSair->click();
        QVERIFY(!d.isVisible());
    }

    // The folder list walks the tree; the path labels follow, shortened to fit.
    void folderLists()
    {
        QTemporaryDir root;
        const QString deep = root.filePath(QStringLiteral("uma pasta com nome bem comprido/outra/dados"));
        QVERIFY(QDir().mkpath(deep));
        TFrmBackup d{AliasConfig()};
        d.show();
        d.DirectoryListBox2->setDirectory(root.path());
        // The subfolder is listed below the path; a double click opens it.
        QListWidgetItem* child = d.DirectoryListBox2->item(d.DirectoryListBox2->count() - 1);
        QVERIFY(child->text().trimmed() == QStringLiteral("uma pasta com nome bem comprido"));
        d.DirectoryListBox2->setCurrentItem(child);
        QTest::keyClick(d.DirectoryListBox2, Qt::Key_Return);
        QCOMPARE(d.destinationFolder(), root.filePath(QStringLiteral("uma pasta com nome bem comprido")));
        d.DirectoryListBox2->setDirectory(deep);
        QVERIFY(d.Label2->text().contains(QChar(0x2026)));
        QVERIFY(d.Label2->fontMetrics().horizontalAdvance(d.Label2->text()) <= d.Label2->width());
        QCOMPARE(d.Label2->toolTip(), QDir::toNativeSeparators(deep));
        QCOMPARE(d.DriveComboBox2->currentData().toString(), d.DriveComboBox2->driveOf(deep));
    }

    // A path typed or pasted into a path box and confirmed with Enter: an existing folder opens, a
    // missing destination is created when the user agrees, anything else is refused with the reason.
    void typedPath_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed"); // relative to a fresh folder holding "existe/" and "arquivo.txt"
        QTest::addColumn<bool>("asked");    // whether creating the folder was offered
        QTest::addColumn<int>("answer");    // to that question
        QTest::addColumn<QString>("expected"); // the folder the list shows afterwards, relative
        QTest::addColumn<QString>("refusal");  // the start of the message that refuses the path
        const int yes = int(Interaction::Answer::Yes), no = int(Interaction::Answer::No);
        QTest::newRow("existing folder") << "destino"
                                         << "existe" << false << yes << "existe"
                                         << "";
        QTest::newRow("trailing separator, spaces") << "destino"
                                                    << "  existe/ " << false << yes << "existe"
                                                    << "";
        QTest::newRow("relative to the list") << "destino"
                                              << "existe/../existe/sub" << true << yes << "existe/sub"
                                              << "";
        QTest::newRow("missing, created") << "destino"
                                          << "novo/backup" << true << yes << "novo/backup"
                                          << "";
        QTest::newRow("missing, not created") << "destino"
                                              << "novo" << true << no << "."
                                              << "";
        QTest::newRow("a file") << "destino"
                                << "arquivo.txt" << false << yes << "."
                                << "O caminho não é de uma pasta";
        QTest::newRow("cannot be created") << "destino"
                                           << "arquivo.txt/sub" << true << yes << "."
                                           << "Não foi possível criar a pasta";
        QTest::newRow("source existing") << "origem"
                                         << "existe" << false << yes << "existe"
                                         << "";
        QTest::newRow("source missing") << "origem"
                                        << "novo" << false << yes << "."
                                        << "A pasta não existe";
    }
    void typedPath()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(bool, asked);
        QFETCH(int, answer);
        QFETCH(QString, expected);
        QFETCH(QString, refusal);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("existe")));
        QFile file(root.filePath(QStringLiteral("arquivo.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        auto d = dialog(root.path(), root.path());
        const bool source = box == QLatin1String("origem");
        FolderPathEdit* edit = source ? d->EditOrigem : d->EditDestino;
        DirectoryListBox* list = source ? d->DirectoryListBox1 : d->DirectoryListBox2;
        m_script->answer(Interaction::Answer(answer));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QDir::toNativeSeparators(typed));
        QTest::keyClick(edit, Qt::Key_Return);

        const QString folder = QDir::cleanPath(root.filePath(expected));
        QCOMPARE(list->directory(), folder);
        QStringList messages = m_script->messages();
        if (asked) {
            QVERIFY(!messages.isEmpty() &&
                    messages.takeFirst().startsWith(QStringLiteral("A pasta não existe")));
            QCOMPARE(m_script->shown().first().buttons, Interaction::Buttons::YesNo);
        }
        QCOMPARE(messages.size(), refusal.isEmpty() ? 0 : 1);
        if (!refusal.isEmpty()) QVERIFY2(messages[0].startsWith(refusal), qPrintable(messages[0]));
        QCOMPARE(QFileInfo::exists(root.filePath(QStringLiteral("novo"))),
                 expected.startsWith(QStringLiteral("novo")));
        // A refused path stays in the box to be corrected; an opened one shows as the list's folder.
        QCOMPARE(edit->text(), QDir::toNativeSeparators(folder == root.path() ? typed : folder));
    }

    // A path typed without Enter is the one "&Executar" uses: a missing destination is created
    // first; if the user does not want it, nothing is copied.
    void executarUsesTypedPath_data()
    {
        QTest::addColumn<bool>("create");
        QTest::newRow("created") << true;
        QTest::newRow("declined") << false;
    }
    void executarUsesTypedPath()
    {
        QFETCH(bool, create);
        TestStore source(QStringLiteral("sqlite"));
        QTemporaryDir root;
        auto d = dialog(source.directory(), root.path());
        const QString typed = root.filePath(QStringLiteral("backup/hoje"));
        d->EditDestino->setText(QDir::toNativeSeparators(typed));
        m_script->answer(create ? Interaction::Answer::Yes : Interaction::Answer::No);
        d->BtExecutar->click();
        if (create) {
            QCOMPARE(d->destinationFolder(), typed);
            QCOMPARE(m_script->messages().last(), kSuccess);
        } else {
            QCOMPARE(d->destinationFolder(), root.path());
            QVERIFY(!QFileInfo::exists(typed));
            QVERIFY(!m_script->messages().contains(kSuccess));
            QVERIFY(filesIn(root.path()).isEmpty());
        }
    }

    // "Nova pasta" makes a folder inside the destination's and opens it; a name that would reach
    // anywhere else is refused.
    void newFolder_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<QString>("expected"); // the destination afterwards, relative
        QTest::addColumn<bool>("refused");
        QTest::newRow("new") << std::optional<QString>(QStringLiteral(" Backup março ")) << "Backup março"
                             << false;
        QTest::newRow("already there")
            << std::optional<QString>(QStringLiteral("existe")) << "existe" << false;
        QTest::newRow("cancelled") << std::optional<QString>() << "." << false;
        QTest::newRow("empty") << std::optional<QString>(QString()) << "." << true;
        QTest::newRow("parent") << std::optional<QString>(QStringLiteral("../fora")) << "." << true;
        QTest::newRow("dot dot") << std::optional<QString>(QStringLiteral("..")) << "." << true;
        QTest::newRow("nested") << std::optional<QString>(QStringLiteral("a/b")) << "." << true;
        QTest::newRow("backslash") << std::optional<QString>(QStringLiteral("a\\b")) << "." << true;
    }
    void newFolder()
    {
        QFETCH(std::optional<QString>, name);
        QFETCH(QString, expected);
        QFETCH(bool, refused);
        QTemporaryDir parent;
        const QString root = parent.filePath(QStringLiteral("destino"));
        QVERIFY(QDir().mkpath(QDir(root).filePath(QStringLiteral("existe"))));
        auto d = dialog(QDir::currentPath(), root);
        m_script->answerInput(name);
        d->BtNovaPasta->click();
        QCOMPARE(m_script->shown().first().kind, QStringLiteral("input"));
        QCOMPARE(m_script->shown().first().caption, QStringLiteral("Nova pasta"));
        QCOMPARE(d->destinationFolder(), QDir::cleanPath(QDir(root).filePath(expected)));
        QCOMPARE(m_script->messages().size(), refused ? 1 : 0);
        // Nothing was made outside the destination folder.
        QCOMPARE(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("destino")});
        QStringList inside = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        inside.removeAll(QStringLiteral("existe"));
        QCOMPARE(inside, expected == QStringLiteral("Backup março") ? QStringList{expected} : QStringList{});
    }

    // A store's folder copied: every table but the "_" ones, success said; a second run replaces the
    // copies with fresh ones.
    void copiesEveryTable()
    {
        TestStore store(QStringLiteral("sqlite"));
        QTemporaryDir target;
        {
            auto db = store.open();
            addClient(*db, QStringLiteral("ANA SOUZA"));
        }
        QFile scratch(QDir(store.directory()).filePath(QStringLiteral("_scratch.db")));
        QVERIFY(scratch.open(QIODevice::WriteOnly));
        scratch.write("not a table");
        scratch.close();

        auto d = dialog(store.directory(), target.path());
        d->BtExecutar->click();
        QCOMPARE(m_script->messages(), QStringList{kSuccess});
        QVERIFY(!d->Panel->isVisible());
        QVERIFY(!d->Animate1->isRunning());
        QVERIFY(d->BtExecutar->isEnabled());
        QStringList expected;
        for (const TableDef& t : aprumetaTables())
            expected << t.fileName;
        expected.sort(Qt::CaseInsensitive);
        QCOMPARE(filesIn(target.path()), expected);
        QVERIFY(expected.contains(QStringLiteral("IMAGES.DB")) &&
                expected.contains(QStringLiteral("Controle.DB")));
        QCOMPARE(clientName(target.path()), QStringLiteral("ANA SOUZA"));
        // The last table shown is the last copied.
        QVERIFY2(d->PanelDestino->text().endsWith(QStringLiteral("TiposAvaliacao.db")),
                 qPrintable(d->PanelDestino->text()));

        {
            auto db = store.open();
            Table t(*db, QStringLiteral("Clientes.db"));
            t.open();
            t.edit();
            t.fieldByName(QStringLiteral("Nome")).setValue(QStringLiteral("ANA SOUZA LIMA"));
            t.post();
        }
        m_script->clear();
        d->BtExecutar->click();
        QCOMPARE(m_script->messages(), QStringList{kSuccess});
        QCOMPARE(clientName(target.path()), QStringLiteral("ANA SOUZA LIMA"));
        QCOMPARE(filesIn(target.path()), expected);
    }

    // A source folder that is not a store (no tables, other files, a store missing a table) is refused
    // before anything is copied, saying so.
    void aSourceThatIsNotAStoreIsRefused_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::newRow("empty") << QStringList{};
        QTest::newRow("only _") << QStringList{"_trabalho.db"};
        QTest::newRow("other files") << QStringList{"notas.txt", "foto.jpg"};
        QTest::newRow("a store without Contador.db") << QStringList{"store"};
    }
    void aSourceThatIsNotAStoreIsRefused()
    {
        QFETCH(QStringList, files);
        TestStore store(QStringLiteral("sqlite"), files == QStringList{"store"});
        QTemporaryDir target;
        QVERIFY(QDir().mkpath(store.directory()));
        if (files == QStringList{"store"})
            QVERIFY(QFile::remove(QDir(store.directory()).filePath(QStringLiteral("Contador.db"))));
        else
            for (const QString& f : files) {
                QFile file(QDir(store.directory()).filePath(f));
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        const QStringList sourceBefore = filesIn(store.directory());
        auto d = dialog(store.directory(), target.path());
        d->BtExecutar->click();
        QCOMPARE(m_script->messages().size(), 1);
        QVERIFY2(m_script->messages().first().contains(QStringLiteral("não é um banco de dados do Aprumeta")),
                 qPrintable(m_script->messages().first()));
        QVERIFY(!m_script->messages().contains(kSuccess));
        QVERIFY(!d->Panel->isVisible());
        QVERIFY(d->BtExecutar->isEnabled());
        QVERIFY(
            QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        QCOMPARE(filesIn(store.directory()), sourceBefore);
    }

    // A table that cannot be put in place stops the backup there: the tables before it stay, no
    // partial file is left, the panel goes and the error is told.
    void failureStopsAtTable()
    {
        TestStore store(QStringLiteral("sqlite"));
        QTemporaryDir target;
        // A folder where the client table's copy must go.
        QVERIFY(QDir().mkpath(target.filePath(QStringLiteral("Clientes.db"))));
        auto d = dialog(store.directory(), target.path());
        d->BtExecutar->click();
        QCOMPARE(m_script->messages().size(), 1);
        QVERIFY2(m_script->messages().first().contains(QStringLiteral("Clientes.db"), Qt::CaseInsensitive),
                 qPrintable(m_script->messages().first()));
        QVERIFY(!d->Panel->isVisible());
        QVERIFY(d->BtExecutar->isEnabled());
        // Sorted by name: Admin.db and Avaliador.db came first and stay.
        QCOMPARE(filesIn(target.path()), (QStringList{"Admin.db", "Avaliador.db"}));
    }

    // A server store: its tables come from the server, as table files of the embedded layout.
    void serverStore()
    {
        SKIP_UNAVAILABLE_ENGINE(QStringLiteral("postgresql"));
        TestStore store(QStringLiteral("postgresql"));
        {
            auto db = store.open();
            addClient(*db, QStringLiteral("BRUNO LIMA"));
        }
        QTemporaryDir target;
        AliasConfig withPassword = store.alias;
        withPassword.connection += QStringLiteral(" password='s3gr3d0 x'");
        auto shownWith = dialog(QDir::currentPath(), target.path(), withPassword);
        QVERIFY2(!shownWith->Label1->toolTip().contains(QStringLiteral("s3gr3d0")),
                 qPrintable(shownWith->Label1->toolTip()));
        QVERIFY(shownWith->Label1->toolTip().contains(QStringLiteral("password=***")));
        auto d = dialog(QDir::currentPath(), target.path(), store.alias);
        QVERIFY(!d->DirectoryListBox1->isEnabled());
        QVERIFY(d->Label1->text().startsWith(QStringLiteral("Servidor:")));
        d->BtExecutar->click();
        QCOMPARE(m_script->messages(), QStringList{kSuccess});
        QCOMPARE(filesIn(target.path()).size(), aprumetaTables().size());
        QCOMPARE(clientName(target.path()), QStringLiteral("BRUNO LIMA"));
    }
};

QTEST_MAIN(TestBackupWindows)
#include "tst_backupwindows.moc"
