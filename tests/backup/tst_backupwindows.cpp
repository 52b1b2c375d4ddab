// The backup window and dialog, driven as the user drives them, with scripted interaction.
#include "app/ErrorMessages.h"
#include "backup/FileCopyAnimation.h"
#include "backup/FrmBackup.h"
#include "backup/Principal.h"
#include "data/Tables.h"
#include "platform/controls/FolderBrowser.h"
#include "platform/controls/ScriptedInteraction.h"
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
    // from creation, shown or not.
    void principalWindow()
    {
        QTemporaryDir dir;
        InstallationSettings settings(dir.filePath(QStringLiteral("aprumeta.ini")));
        settings.setAlias({AliasConfig::Engine::Sqlite, dir.filePath(QStringLiteral("dados")), {}});
        TFrmPrincipal w(settings);
        QCOMPARE(w.windowTitle(), QStringLiteral("Manutenção de Segurança - BACKUP -"));
        QCOMPARE(w.BitBtn1->text(), QStringLiteral("Iniciar BackUp"));
        QCOMPARE(w.BitBtn1->geometry(), QRect(64, 264, 113, 25));
        QVERIFY(w.Timer1->isActive());
        QCOMPARE(w.Timer1->interval(), 1000);
        QCOMPARE(w.statusPanels[2]->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        QVERIFY(!w.statusPanels[1]->text().isEmpty());
        QVERIFY(w.statusPanels[0]->text().isEmpty());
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

    // Fresh: both lists at the process's folder, the progress panel hidden; "&Executar" at once
    // gives the equal-folders message and nothing else.
    void opensAtCurrentFolder()
    {
        TFrmBackup d{AliasConfig()};
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("Backup"));
        QCOMPARE(d.size(), QSize(380, 265));
        QCOMPARE(d.sourceFolder(), QDir::currentPath());
        QCOMPARE(d.destinationFolder(), QDir::currentPath());
        QVERIFY(!d.Panel->isVisible());
        QCOMPARE(d.Label4->text(), QStringLiteral("Origem: "));
        QCOMPARE(d.Label5->text(), QStringLiteral("Destino: "));
        QCOMPARE(d.BtExecutar->text(), QStringLiteral("&Executar"));
        QCOMPARE(d.BtSair->text(), QStringLiteral("&Sair"));
        QCOMPARE(d.Panel1->text(), QStringLiteral("Copiando Banco de Dados ..."));
        const QStringList before = filesIn(QDir::currentPath());
        d.BtExecutar->click();
        QCOMPARE(m_script->messages(), QStringList{kSameFolders});
        QCOMPARE(filesIn(QDir::currentPath()), before);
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

    // A folder without tables, or with only a "_" one: the panel comes and goes, success is said.
    void nothingToCopy_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::newRow("empty") << QStringList{};
        QTest::newRow("only _") << QStringList{"_trabalho.db"};
        QTest::newRow("other files") << QStringList{"notas.txt", "foto.jpg"};
    }
    void nothingToCopy()
    {
        QFETCH(QStringList, files);
        QTemporaryDir source, target;
        for (const QString& f : files) {
            QFile file(source.filePath(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        auto d = dialog(source.path(), target.path());
        d->BtExecutar->click();
        QCOMPARE(m_script->messages(), QStringList{kSuccess});
        QVERIFY(!d->Panel->isVisible());
        QVERIFY(filesIn(target.path()).isEmpty());
        if (files.contains(QStringLiteral("_trabalho.db")))
            QVERIFY(d->PanelCopiando->text().endsWith(QStringLiteral("_trabalho.db")));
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
