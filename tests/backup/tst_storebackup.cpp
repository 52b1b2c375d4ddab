// Backups of the data store: complete copies, consistent while another process writes, never a
// damaged table under a real name when refused or killed; restores across engines that replace
// everything or nothing.
#include "BackupFixture.h"
#include "LoadWriter.h"
#include "data/StoreSchema.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

using namespace backupfixture;

namespace {

// The worker is looked for in the directory of the test binary, so both have to be built into the
// same place. Its first argument picks what it does: write, post-photo, crash-mid-write, backup or
// restore. Work that has to be killed, or done by another process, goes through it.
QString workerPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/backup_worker");
}

// The disk filling up, for root too: writes past `bytes` fail with EFBIG while it lasts.
class FileSizeLimit
{
public:
    // The limit belongs to the whole process, so every file the test writes meets it while the
    // object lives, the store's own files included. Keep the scope down to the one call under
    // test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Only the soft limit is lowered. The hard limit stays as it was, which lets the
        // destructor raise the soft one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        // Going past the limit raises SIGXFSZ, whose default action ends the process. Ignored, the
        // signal lets the write return EFBIG, which the code under test can then report as an
        // ordinary error.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        // The limit goes before the handler: in the other order, a write made between the two
        // calls could still exceed the limit and end the process.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    // A copy would put the old limit and handler back a second time, at a moment of its own.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
};

// A file renamed over another brings its own inode number, so the same number before and after
// tells that the file was not replaced, which equal bytes alone could not show. The result is 0
// when the path cannot be read.
ino_t inode(const QString& path)
{
    // The word struct is needed because stat also names the function called below, and the empty
    // braces zero the whole structure.
    struct stat s
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &s) == 0 ? s.st_ino : 0;
}

// QVERIFY in a helper returns from the helper only: the failure is recorded and the calling test
// carries on to its next line. Empty bytes leave a file of length zero, since Truncate drops
// whatever was there.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Works on the closed file by its name. The division rounds down, so 20480 bytes become 10240 and
// 5 bytes become 2.
void truncateToHalf(const QString& path)
{
    QFile f(path);
    QVERIFY(f.resize(f.size() / 2));
}

// The workstation writing in the load tests, and what it has reported committed so far.
class Writer
{
public:
    // Returns without waiting for the process to come up; a failure to start shows later, when
    // waitFor finds it not running. The stop file must not exist yet, because its appearance is
    // the signal to end.
    Writer(const QString& directory, const QString& stopFile) : m_stopFile(stopFile)
    {
        m_process.start(workerPath(), {QStringLiteral("write"), directory, stopFile});
    }
    // Reached with the process still running when a check fails and the test returns early.
    // Declare the Writer after the temporary folders it uses, so that it is destroyed, and the
    // process ended, before they are removed.
    ~Writer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    int committed()
    {
        // The test runs no event loop, so this wait is what moves the worker's output into the
        // buffer. It gives up after 20 ms, and the last complete line read wins: after 7, 8 and 9
        // the result is 9. A line still being written stays for the next call, and with nothing
        // new the earlier number is returned.
        m_process.waitForReadyRead(20);
        while (m_process.canReadLine())
            m_last = m_process.readLine().trimmed().toInt();
        return m_last;
    }
    // Asks again until the step is reported. It gives up after 60 seconds, or at once when the
    // process is no longer running, and errors() then has its explanation. A worker that reached
    // the step before ending still counts as success, because the number is looked at first.
    bool waitFor(int step)
    {
        QDeadlineTimer deadline(60000);
        while (committed() < step)
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) return false;
        return true;
    }
    // Stops after the step in hand; every step committed has then been reported.
    int stop()
    {
        // Opening for writing creates the file, and the temporary closes it at the end of the
        // statement. Nothing has to be in it.
        QFile(m_stopFile).open(QIODevice::WriteOnly);
        m_process.waitForFinished(60000);
        // The last lines may still be in the buffer when the process ends. Without this read the
        // result could lie below a step that a copy rightly holds.
        committed();
        return m_last;
    }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    QString m_stopFile;
    int m_last = 0;
};

// The last step a copy of the load store holds, after checking it is exactly what the writer had
// committed at that step: clients 1..n, and the photographs of the steps the writer keeps, each
// intact. -1 and a failure when not.
int committedStepOf(const QString& folder, const QString& table)
{
    sqlite3* db = nullptr;
    // Opened read-only so that looking at a copy cannot create the table file or write rows into
    // it.
    sqlite3_open_v2(QFile::encodeName(QDir(folder).filePath(table)).constData(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    // Closes the connection on every way out. Each statement is finalized before its return,
    // because sqlite3_close refuses a connection that still has one open.
    auto guard = qScopeGuard([&] { sqlite3_close(db); });
    sqlite3_stmt* s = nullptr;
    if (table == QLatin1String("Clientes.db")) {
        sqlite3_prepare_v2(db, "SELECT Codigo, Nome FROM Clientes ORDER BY Codigo", -1, &s, nullptr);
        // Counts the rows and is at the same time the code expected next. Codes 1, 2, 4 fail at
        // the third row, where step is 3 and the code is 4; an empty table gives 0.
        int step = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++step;
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
            if (sqlite3_column_int(s, 0) != step || name != loadwriter::clientName(step)) {
                sqlite3_finalize(s);
                // QFAIL would expand to a return without a value, which does not compile in a
                // function returning int. Calling qFail directly records the failure without
                // leaving the caller, so the caller has to ask currentTestFailed() itself.
                QTest::qFail(qPrintable(QStringLiteral("client %1 missing from the copy").arg(step)),
                             __FILE__, __LINE__);
                return -1;
            }
        }
        sqlite3_finalize(s);
        return step;
    }
    // The order matters: the check below works out each row's step and view from its position
    // alone.
    sqlite3_prepare_v2(db, "SELECT Controle, Name, Codigo, Photo FROM IMAGES ORDER BY Controle, Name", -1, &s,
                       nullptr);
    QList<std::tuple<int, int, int, QByteArray>> rows;
    while (sqlite3_step(s) == SQLITE_ROW)
        rows << std::tuple(
            sqlite3_column_int(s, 0), sqlite3_column_int(s, 1), sqlite3_column_int(s, 2),
            QByteArray(static_cast<const char*>(sqlite3_column_blob(s, 3)), sqlite3_column_bytes(s, 3)));
    sqlite3_finalize(s);
    // No photographs at all is step 0, a state from before the first step, and not a failure.
    if (rows.isEmpty()) return 0;
    const int last = std::get<0>(rows.last());
    const int first = loadwriter::firstPhotoStep(last);
    // The count is checked first, so that the positions below cover each step from first to last
    // exactly once. A step saved with only some of its views is caught here.
    if (rows.size() != (last - first + 1) * loadwriter::kViews) {
        QTest::qFail(
            qPrintable(
                QStringLiteral("%1 photographs for steps %2 to %3").arg(rows.size()).arg(first).arg(last)),
            __FILE__, __LINE__);
        return -1;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Division gives the step and remainder the view. Were kViews 6, row 8 would have to be
        // view 2 of step first + 1.
        const int step = first + int(i) / loadwriter::kViews, view = int(i) % loadwriter::kViews;
        const auto& [controle, name, codigo, photo] = rows[i];
        // The client code has to equal the step as well, and the bytes are compared in full with
        // the picture made again from step and view, so a page from another moment inside a
        // photograph is noticed.
        if (controle != step || name != view || codigo != step || photo != loadwriter::photo(step, view)) {
            QTest::qFail(
                qPrintable(
                    QStringLiteral("photograph %1 of step %2 is not the one committed").arg(view).arg(step)),
                __FILE__, __LINE__);
            return -1;
        }
    }
    return last;
}

// Copies plain files only, without subfolders or hidden entries. QFile::copy does not overwrite,
// so the destination must hold none of these names yet. The files are read as bytes with no lock
// taken, so use it only on a folder nobody is writing to.
void copyFolder(const QString& from, const QString& to)
{
    QVERIFY(QDir().mkpath(to));
    for (const QString& name : QDir(from).entryList(QDir::Files))
        QVERIFY(QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)));
}

// Saves an exam the way a workstation does, each step committed on its own: its number in
// ControleAvaliacao.db, then its six photographs. A workstation that does not wait: false when the
// store was busy and nothing was saved.
bool saveExam(const QString& folder)
{
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a wrong path is an error and not a new empty table. No busy
    // timeout is set on the connection, so a statement that meets a lock returns at once.
    sqlite3_open_v2(
        QFile::encodeName(QDir(folder).filePath(QStringLiteral("ControleAvaliacao.db"))).constData(), &db,
        SQLITE_OPEN_READWRITE, nullptr);
    auto guard = qScopeGuard([&] { sqlite3_close(db); });
    const QByteArray attach =
        "ATTACH '" + QFile::encodeName(QDir(folder).filePath(QStringLiteral("IMAGES.DB"))) + "' AS img";
    if (sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    if (sqlite3_exec(
            db, "INSERT INTO ControleAvaliacao (CodCliente, CodAvaliacao, Data) VALUES (1, 1, '2024-05-01')",
            nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    // The row id SQLite has just given the exam becomes the Controle of its photographs, which is
    // the link that photographsOfUnknownExams checks in a backup.
    const QByteArray photos = "INSERT INTO img.IMAGES (Name, Codigo, Controle, Photo) VALUES ('Perfil', 1, " +
                              QByteArray::number(sqlite3_last_insert_rowid(db)) + ", randomblob(4096))";
    for (int view = 0; view < 6; ++view)
        if (sqlite3_exec(db, photos.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    return true;
}

// The exam numbers a backup's photographs carry that its ControleAvaliacao.db never handed out.
QList<qint64> photographsOfUnknownExams(const QString& folder)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(QDir(folder).filePath(QStringLiteral("IMAGES.DB"))).constData(), &db,
                    SQLITE_OPEN_READONLY, nullptr);
    auto guard = qScopeGuard([&] { sqlite3_close(db); });
    const QByteArray attach =
        "ATTACH '" + QFile::encodeName(QDir(folder).filePath(QStringLiteral("ControleAvaliacao.db"))) +
        "' AS ca";
    sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    // A number is unknown when no exam row has it, or when it lies above the counter that SQLite
    // keeps in sqlite_sequence. With exams 1 to 4 and the counter at 4, photographs of exam 5 are
    // returned. The counter matters because the next exam's number comes from it and not from the
    // rows.
    sqlite3_prepare_v2(db,
                       "SELECT DISTINCT Controle FROM IMAGES WHERE Controle NOT IN (SELECT Controle FROM "
                       "ca.ControleAvaliacao) OR Controle > (SELECT seq FROM ca.sqlite_sequence WHERE name = "
                       "'ControleAvaliacao')",
                       -1, &s, nullptr);
    QList<qint64> unknown;
    while (sqlite3_step(s) == SQLITE_ROW)
        unknown << sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return unknown;
}

// Accepts names such as .IMAGES.DB.partial and .IMAGES.DB.partial-journal, which a killed copy may
// leave behind. Any other hidden entry in a backup folder is unexpected.
bool isLeftoverOfACopy(const QString& name)
{
    static const QRegularExpression partial(QStringLiteral("^\\..+\\.partial(-journal)?$"));
    return partial.match(name).hasMatch();
}

} // namespace

// Each test slot with a twin ending in _data runs once for every row the twin adds. The sample,
// its backup and the old store are shared by all tests and made only once, so a test that changes
// or damages one works on a copy: sampleCopy, oldStore or copyFolder.
class TestStoreBackup : public QObject
{
    Q_OBJECT

    // Made once: a store with exams and its backup, and a store with other rows for restores to
    // replace (embedded stores made by copying its files).
    std::unique_ptr<TestStore> m_sample;
    QTemporaryDir m_work; // the sample's backup, and the folders restores keep beside it
    QString m_sampleBackup;
    std::unique_ptr<TestStore> m_oldModel;

    std::unique_ptr<TestStore> oldStore(const QString& engine)
    {
        // A server's rows do not live in files that could be copied, so its store is filled anew
        // for each call. The embedded one is copied from m_oldModel, which holds the same rows.
        if (engine != QLatin1String("sqlite")) {
            auto store = std::make_unique<TestStore>(engine);
            fillStore(*store->open(), QStringLiteral("ANTIGO"), 1, 0);
            return store;
        }
        auto store = std::make_unique<TestStore>(engine, false);
        copyFolder(m_oldModel->directory(), store->directory());
        return store;
    }
    // An embedded store of its own with the sample's rows.
    std::unique_ptr<TestStore> sampleCopy()
    {
        // copyFolder fails on names that already exist, so the new store's directory must not hold
        // these table files before the copy.
        auto store = std::make_unique<TestStore>(QStringLiteral("sqlite"), false);
        copyFolder(m_sample->directory(), store->directory());
        return store;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_sample = std::make_unique<TestStore>(QStringLiteral("sqlite"));
        // Four exams of six photographs at 64 KiB each come to about 1.5 MiB. The tests that limit
        // file size count on this: their limits of 256 and 512 KiB are reached inside IMAGES.DB.
        fillStore(*m_sample->open(), QStringLiteral("ORIGEM"), 4, 0, 64 * 1024);
        m_sampleBackup = m_work.filePath(QStringLiteral("backup"));
        // Taken after the filling and never refreshed: restores from this backup are compared with
        // m_sample, so the rows of the two must stay the same.
        backupFolder(m_sample->directory(), m_sampleBackup);
        m_oldModel = std::make_unique<TestStore>(QStringLiteral("sqlite"));
        fillStore(*m_oldModel->open(), QStringLiteral("ANTIGO"), 1, 0);
    }
    void cleanupTestCase()
    {
        m_sample.reset();
        m_oldModel.reset();
    }

    void tableFilesAreTheDbFilesInAnyLetterCase()
    {
        QTemporaryDir dir;
        for (const char* name : {"IMAGES.DB", "Controle.DB", "Clientes.db", "Tipos.Db", "_x.db", "notas.txt",
                                 "Clientes.db.bak", ".oculto.db", ".Clientes.db.partial"})
            writeFile(dir.filePath(QLatin1String(name)), "x");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pasta.db")));
        // Hidden files, other endings and the folder named like a table are left out. The order
        // ignores case: folded to lower case, the underscore (95) comes before c (99), so _x.db is
        // first, while a case-sensitive order would put it last.
        QCOMPARE(storebackup::tableFiles(dir.path()),
                 QStringList({"_x.db", "Clientes.db", "Controle.DB", "IMAGES.DB", "Tipos.Db"}));
    }

    void everyTableIsCopiedWithItsRowsAndIndexes()
    {
        auto copy = sampleCopy();
        const TestStore& store = *copy;
        QTemporaryDir destination;
        QStringList expected;
        for (const TableDef& t : aprumetaTables())
            expected << t.fileName;
        // Sorted the way tableFiles sorts, since the two lists are compared position by position.
        expected.sort(Qt::CaseInsensitive);

        // The first run writes into an empty folder and the second over the tables of the first.
        // The changes between them are one row more and six rows fewer, so a table left over from
        // the first run would differ from its source.
        for (int run = 0; run < 2; ++run) {
            if (run == 1) { // the second backup replaces every table of the first
                auto db = store.open();
                insertRow(*db, QStringLiteral("Clientes"),
                          {{QStringLiteral("Codigo"), 99}, {QStringLiteral("Nome"), QStringLiteral("NOVO")}});
                db->run(QStringLiteral("DELETE FROM IMAGES WHERE Controle = 1"));
            }
            backupFolder(store.directory(), destination.path());
            QCOMPARE(storebackup::tableFiles(destination.path()), expected);
            QCOMPARE(hiddenEntries(destination.path()), QStringList());
            for (const QString& name : expected) {
                const Dump source = fileContents(QDir(store.directory()).filePath(name));
                const Dump copy = fileContents(destination.filePath(name));
                QVERIFY2(difference(source, copy).isEmpty(),
                         qPrintable(name + ": " + difference(source, copy)));
            }
        }
        // The comparison saw what matters: the unique index of the client code, the name index, photos.
        const Dump clients = fileContents(destination.filePath(QStringLiteral("Clientes.db")));
        QCOMPARE(clients[QStringLiteral("sqlite_master")].size(),
                 4); // table, unique key, name index, counter
        // The 24 clients of the sample and the one with code 99. In the same way the 24
        // photographs, less the six of exam 1, give the 18 expected below.
        QCOMPARE(clients[QStringLiteral("Clientes")].size(), 25);
        QCOMPARE(
            fileContents(destination.filePath(QStringLiteral("IMAGES.DB")))[QStringLiteral("IMAGES")].size(),
            18);
        // The earlier comparisons read file by file; this one opens the backup folder as a store
        // and reads it the way the program reads its data.
        QCOMPARE(storeRows(sqliteAlias(destination.path())), storeRows(store.alias));
    }

    void tablesCopiedTogetherAreOneMoment()
    {
        // An exam saved while the backup is between ControleAvaliacao.db and IMAGES.DB: a copy holding
        // its photographs but not its number would, once restored, give that number to the next exam,
        // and these photographs with it.
        auto copy = sampleCopy();
        const QString source = copy->directory();
        QTemporaryDir destination;
        bool savedDuringBackup = false;
        // The callback runs in the backup's own thread as it comes to each table.
        // ControleAvaliacao.db sorts before IMAGES.DB, so the exam is saved at exactly the point
        // where a table-by-table copy would already have the old counter but not yet the
        // photographs.
        storebackup::copyTableFiles(source, storebackup::tableFiles(source), destination.path(),
                                    [&](const QString& table) {
                                        if (table == QLatin1String("IMAGES.DB"))
                                            savedDuringBackup = saveExam(source);
                                    });
        QCOMPARE(photographsOfUnknownExams(destination.path()), QList<qint64>());
        // The workstation kept waiting was only delayed.
        if (!savedDuringBackup) QVERIFY(saveExam(source));
    }

    void aPhotographPostedWhileItsTableIsCopiedIsSaved()
    {
        // The copy of IMAGES.DB made to last longer than a workstation waits for the store (15 s):
        // the photograph posted meanwhile is saved at once, and the backup, ending after it, holds it.
        auto store = sampleCopy();
        QTemporaryDir destination;
        QProcess post;
        bool finished = false;
        storebackup::copyTableFiles(
            store->directory(), storebackup::tableFiles(store->directory()), destination.path(),
            [&](const QString& table) {
                // The backup stands still inside this callback until the worker has ended. A store
                // locked for the whole backup would therefore make the worker run into its own 15
                // seconds, and the 40 seconds allowed here leave room for it to report that
                // itself.
                if (table != QLatin1String("IMAGES.DB")) return;
                post.start(workerPath(), {QStringLiteral("post-photo"), store->directory()});
                finished = post.waitForFinished(40000);
            });
        // finished is tested first, because the exit code means something only once the process
        // has ended.
        QVERIFY2(finished && post.exitCode() == 0, post.readAllStandardError().constData());
        QCOMPARE(post.readAllStandardOutput().trimmed(), QByteArray("posted"));
        const Dump copied = fileContents(destination.filePath(QStringLiteral("IMAGES.DB")));
        // Four exams of six photographs and the one just posted: 25. A copy fixed at the state
        // before the callback would hold 24.
        QCOMPARE(copied[QStringLiteral("IMAGES")].size(), 4 * 6 + 1);
        QVERIFY(
            difference(fileContents(QDir(store->directory()).filePath(QStringLiteral("IMAGES.DB"))), copied)
                .isEmpty());
    }

    void aDestinationThatRefusesTheCopyKeepsTheEarlierOne_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("folder without write permission") << QStringLiteral("read-only");
        QTest::newRow("disk full") << QStringLiteral("full");
    }
    void aDestinationThatRefusesTheCopyKeepsTheEarlierOne()
    {
        QFETCH(QString, obstacle);
        // The two geteuid results lead to different coverage: under root the read-only row is
        // skipped, because the folder would accept the copy and no error would come.
        if (obstacle == QLatin1String("read-only") && ::geteuid() == 0)
            QSKIP("permissions do not stop root; the disk full case covers it");
        auto store = sampleCopy();
        const QString images = QDir(store->directory()).filePath(QStringLiteral("IMAGES.DB"));
        QTemporaryDir destination;
        storebackup::copyTableFile(images, destination.path());
        const QByteArray earlier = fileBytes(destination.filePath(QStringLiteral("IMAGES.DB")));
        // The source has to differ from the earlier copy. Otherwise a copy that wrongly went
        // through could leave equal rows behind, and the comparison of bytes below would say
        // little.
        insertRow(*store->open(), QStringLiteral("IMAGES"),
                  {{QStringLiteral("Controle"), 9}, {QStringLiteral("Photo"), randomBytes(128 * 1024, 9)}});

        QString error;
        if (obstacle == QLatin1String("read-only")) {
            // Creating a file needs write permission on its folder, so this stops a new copy at
            // its first step while the earlier one can still be read.
            QFile::setPermissions(destination.path(), QFile::ReadOwner | QFile::ExeOwner);
            error = errorOf([&] { storebackup::copyTableFile(images, destination.path()); });
            // Write permission comes back before the checks, which may return early; QTemporaryDir
            // could not empty the folder without it. errorOf hands the failure back as text, so
            // this line is reached when the copy is refused.
            QFile::setPermissions(destination.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else {
            // The table is about 1.5 MiB, so the write fails partway through the copy and not at
            // its start. The object ends with this block, so the limit no longer holds when the
            // results are read.
            FileSizeLimit limit(256 * 1024);
            error = errorOf([&] { storebackup::copyTableFile(images, destination.path()); });
        }
        // The message must name the table the user knows and not the temporary file the copy was
        // being written to.
        QVERIFY2(error.contains(QLatin1String("IMAGES.DB")) && !error.contains(QLatin1String("partial")),
                 qPrintable(error));
        QCOMPARE(fileBytes(destination.filePath(QStringLiteral("IMAGES.DB"))), earlier);
        QCOMPARE(hiddenEntries(destination.path()), QStringList());
    }

    void aDamagedSourceIsRefusedNamingIt_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("cut in half") << QStringLiteral("truncated");
        QTest::newRow("random bytes") << QStringLiteral("garbage");
        QTest::newRow("empty file") << QStringLiteral("empty");
        QTest::newRow("a text file") << QStringLiteral("text");
        QTest::newRow("a page overwritten") << QStringLiteral("page");
    }
    void aDamagedSourceIsRefusedNamingIt()
    {
        QFETCH(QString, damage);
        QTemporaryDir source, destination;
        const QString images = source.filePath(QStringLiteral("IMAGES.DB"));
        QVERIFY(QFile::copy(QDir(m_sample->directory()).filePath(QStringLiteral("IMAGES.DB")), images));
        // A good copy is made first, so that the refusal can be shown to leave it byte for byte as
        // it was.
        storebackup::copyTableFile(images, destination.path());
        const QByteArray earlier = fileBytes(destination.filePath(QStringLiteral("IMAGES.DB")));

        if (damage == QLatin1String("truncated")) {
            truncateToHalf(images);
        } else if (damage == QLatin1String("garbage")) {
            writeFile(images, randomBytes(64 * 1024, 7));
        } else if (damage == QLatin1String("empty")) {
            // SQLite opens a file of length zero as a valid database without tables and reports no
            // error, so this case has to be refused by looking at what the file contains.
            writeFile(images, {});
        } else if (damage == QLatin1String("text")) {
            writeFile(images, "IMAGES\nnão é uma tabela\n");
        } else {
            QFile f(images);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Dividing and multiplying by 4096 rounds down to a multiple of 4096: a file of
            // 1576960 bytes has its middle at 788480, and the write starts at 786432. The file
            // keeps its size and its header, so only a check that reads beyond the beginning can
            // notice.
            f.seek(f.size() / 2 / 4096 * 4096);
            f.write(QByteArray(4096, '\xff'));
        }
        const QString error = errorOf([&] { storebackup::copyTableFile(images, destination.path()); });
        QVERIFY2(error.contains(QLatin1String("IMAGES.DB")) && !error.contains(QLatin1String("partial")),
                 qPrintable(error));
        QCOMPARE(fileBytes(destination.filePath(QStringLiteral("IMAGES.DB"))), earlier);
        QCOMPARE(hiddenEntries(destination.path()), QStringList());
    }

    void copyingOntoTheSourceItselfIsRefused_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the same folder") << QStringLiteral("same");
        QTest::newRow("the folder by another spelling") << QStringLiteral("dots");
        QTest::newRow("a link to the folder") << QStringLiteral("link");
    }
    void copyingOntoTheSourceItselfIsRefused()
    {
        // Other workstations keep writing into the file they have open: a copy renamed over it would
        // take their later writes out of the store.
        QFETCH(QString, how);
        auto copy = sampleCopy();
        const TestStore& store = *copy;
        const QString clients = QDir(store.directory()).filePath(QStringLiteral("Clientes.db"));
        QString destination = store.directory();
        QTemporaryDir elsewhere;
        if (how == QLatin1String("dots")) {
            // This spelling leads back to the same folder only while the store's directory is
            // itself called data. It shows that comparing the two paths as text is not enough.
            destination += QStringLiteral("/../data/.");
        } else if (how == QLatin1String("link")) {
            destination = elsewhere.filePath(QStringLiteral("link"));
            QVERIFY(QFile::link(store.directory(), destination));
        }
        // The inode shows that no other file was renamed over the table, and the bytes that the
        // table was not rewritten in place.
        const ino_t before = inode(clients);
        const QByteArray bytes = fileBytes(clients);
        const QString error = errorOf([&] { storebackup::copyTableFile(clients, destination); });
        QVERIFY2(error.contains(QLatin1String("Clientes.db")), qPrintable(error));
        QCOMPARE(inode(clients), before);
        QCOMPARE(fileBytes(clients), bytes);
        QCOMPARE(hiddenEntries(store.directory()), QStringList());
    }

    void aCrashedWritersUnfinishedChangeIsNotCopied()
    {
        // A workstation that died in the middle of a transaction leaves its journal beside the table;
        // the copy holds the rows as they were before that transaction.
        auto copy = sampleCopy();
        const TestStore& store = *copy;
        {
            // The inner block ends this connection's life before the worker opens the same table.
            auto db = store.open();
            // One transaction for the 2000 rows with codes 100 to 2099, which makes a single
            // commit of them.
            db->transaction([&] {
                for (int i = 100; i < 2100; ++i)
                    insertRow(*db, QStringLiteral("Clientes"),
                              {{QStringLiteral("Codigo"), i},
                               {QStringLiteral("Nome"), QStringLiteral("CLIENTE %1").arg(i)}});
            });
        }
        const QString clients = QDir(store.directory()).filePath(QStringLiteral("Clientes.db"));
        // Read before the worker touches the table: this is the state the unfinished transaction
        // has to be undone to.
        const Dump committed = fileContents(clients);

        QProcess writer;
        writer.start(workerPath(), {QStringLiteral("crash-mid-write"), store.directory()});
        // The kill must not come before the worker says that its change is under way, or there
        // would be nothing to undo.
        QVERIFY(writer.waitForReadyRead(30000));
        QCOMPARE(writer.readLine().trimmed(), QByteArray("dirty"));
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished(10000));
        // QFileInfo gives size 0 for a file that does not exist, so this covers both an absent and
        // an empty journal. Without a journal the test would pass without having tried anything.
        QVERIFY2(QFileInfo(clients + QStringLiteral("-journal")).size() > 0, "the writer left no journal");

        QTemporaryDir destination;
        // The table file may already hold changed pages, whose old content is only in the journal.
        // A copy of the bytes alone would carry them along; the right rows come out only when the
        // journal is taken into account.
        storebackup::copyTableFile(clients, destination.path());
        const Dump copied = fileContents(destination.filePath(QStringLiteral("Clientes.db")));
        QVERIFY2(difference(committed, copied).isEmpty(), qPrintable(difference(committed, copied)));
    }

    void copiesWhileAnotherProcessWritesHoldCommittedStates_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("ten backups") << false;
        QTest::newRow("backups killed in the middle of a table") << true;
    }
    void copiesWhileAnotherProcessWritesHoldCommittedStates()
    {
        QFETCH(bool, killed);
        TestStore store(QStringLiteral("sqlite"));
        QTemporaryDir work;
        const QString destination = work.filePath(QStringLiteral("backup"));
        Writer writer(store.directory(), work.filePath(QStringLiteral("stop")));
        // The backups wait until the writer has committed kPhotoSteps steps. If it ends or stalls
        // before that, its error output becomes the failure message.
        QVERIFY2(writer.waitFor(loadwriter::kPhotoSteps), qPrintable(writer.errors()));
        const int startedAt = writer.committed();
        // An earlier good copy of every table, which an interrupted backup must leave in place.
        backupFolder(store.directory(), destination);

        QList<int> copied; // the steps the copies held, checked against the writer's last at the end
        bool killedMidTable = false;
        for (int round = 0; round < (killed ? 6 : 10); ++round) {
            // Read before the backup starts, which makes it a lower bound for what the backup
            // holds. A commit whose report has not been read yet only makes the bound lower, so
            // the delay cannot cause a false failure.
            const int before = writer.committed();
            if (!killed) {
                backupFolder(store.directory(), destination);
            } else {
                QProcess backup;
                backup.start(workerPath(), {QStringLiteral("backup"), store.directory(), destination});
                QByteArray line;
                // The worker announces each table as it comes to it. Lines already received are
                // used up before waiting again, and a worker that ends early fails the wait and
                // shows its error output.
                while (line != "start IMAGES.DB") {
                    if (!backup.canReadLine())
                        QVERIFY2(backup.waitForReadyRead(30000), backup.readAllStandardError().constData());
                    else
                        line = backup.readLine().trimmed();
                }
                // The six rounds wait 0, 8, 16, 24, 32 and 40 ms, so that the kills land at
                // different points of the copy on machines of different speed.
                QThread::msleep(unsigned(round) * 8);
                ::kill(pid_t(backup.processId()), SIGKILL);
                QVERIFY(backup.waitForFinished(10000));
                // This name is still there only when the kill came before the copy was finished.
                // One such round is enough, and the last line of the test insists on it.
                killedMidTable |=
                    QFileInfo::exists(QDir(destination).filePath(QStringLiteral(".IMAGES.DB.partial")));
            }

            for (const QString& name : hiddenEntries(destination))
                QVERIFY2(isLeftoverOfACopy(name), qPrintable(name));
            // tableFiles passes over hidden names, so leftovers do not count and the number has to
            // match the schema's tables exactly, after a kill too.
            QCOMPARE(storebackup::tableFiles(destination).size(), aprumetaTables().size());
            for (const QString& name : storebackup::tableFiles(destination))
                storebackup::checkTableFile(QDir(destination).filePath(name));
            QVERIFY(openDataStore(sqliteAlias(destination))); // every table there, as the program opens them
            for (const QString& table : {QStringLiteral("Clientes.db"), QStringLiteral("IMAGES.DB")}) {
                const int step = committedStepOf(destination, table);
                // committedStepOf only records its failure, so the test has to leave here itself
                // before using the -1.
                if (QTest::currentTestFailed()) return;
                // A finished backup holds at least what was committed when it started.
                if (!killed)
                    QVERIFY2(step >= before,
                             qPrintable(QStringLiteral("%1: %2 < %3").arg(table).arg(step).arg(before)));
                // An upper bound cannot be checked yet: the copy may hold a step whose report is
                // still on its way from the writer.
                copied << step;
            }
        }
        // Stopping comes first, because only the number after the writer's end is a true upper
        // limit for what the copies may hold.
        const int last = writer.stop();
        // Without progress during the backups the copies would have met no concurrent writes, and
        // the other checks would prove nothing about them.
        QVERIFY2(last > startedAt + 1, "the writer made no progress during the backups");
        for (int step : copied)
            QVERIFY2(step <= last, qPrintable(QStringLiteral("step %1 was never committed").arg(step)));
        if (killed) QVERIFY2(killedMidTable, "no kill landed while IMAGES.DB was being copied");
    }

    void restoreCarriesEveryRowAcrossEngines_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("newStore");
        QTest::addColumn<int>("deletedExams");
        const QString sqlite = QStringLiteral("sqlite"), pg = QStringLiteral("postgresql");
        QTest::newRow("sqlite to sqlite") << sqlite << sqlite << false << 1;
        QTest::newRow("postgresql to a new sqlite store") << pg << sqlite << true << 1;
        QTest::newRow("sqlite to postgresql") << sqlite << pg << false << 1;
        QTest::newRow("postgresql to postgresql") << pg << pg << false << 1;
        // With all four exams deleted no row tells how far the numbers had gone. The next exam
        // gets number 5 only if the restore carries the counter itself and does not work it out
        // from the rows.
        QTest::newRow("postgresql to sqlite, every exam deleted") << pg << sqlite << false << 4;
        QTest::newRow("sqlite to postgresql, every exam deleted") << sqlite << pg << false << 4;
    }
    void restoreCarriesEveryRowAcrossEngines()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, newStore);
        QFETCH(int, deletedExams);
        // Skips come before any store is made, since a TestStore of an engine that is not
        // available could not be used.
        SKIP_UNAVAILABLE_ENGINE(from);
        SKIP_UNAVAILABLE_ENGINE(to);
        TestStore source(from);
        fillStore(*source.open(), QStringLiteral("ORIGEM"), 4, deletedExams);
        QTemporaryDir work;
        const QString backup = work.filePath(QStringLiteral("backup"));
        QVERIFY(QDir().mkpath(backup));
        backupStore(source, backup);

        auto target = newStore ? std::make_unique<TestStore>(to, false) : oldStore(to);
        // A new store has no earlier rows to compare with, so this stays empty and the comparison
        // with the kept copy is left out below.
        const Dump replaced = newStore ? Dump() : storeRows(target->alias);
        QStringList started;
        const QString kept = storebackup::restoreStore(backup, target->alias, aprumetaTables(),
                                                       [&](const QString& table) { started << table; });
        QStringList expected;
        for (const TableDef& t : aprumetaTables())
            expected << t.fileName;
        // The tables are restored in the order of the schema, not in alphabetical order, and each
        // is announced once. The tests that kill a restore rely on these announcements to choose
        // their moment.
        QCOMPARE(started, expected);
        const Dump before = storeRows(source.alias), after = storeRows(target->alias);
        QVERIFY2(difference(before, after).isEmpty(), qPrintable(difference(before, after)));
        if (to == QLatin1String("sqlite")) QCOMPARE(hiddenEntries(target->directory()), QStringList());
        // The store as it was is kept beside it (an embedded store) or beside the backup (a server).
        QCOMPARE(QFileInfo(kept).absolutePath(),
                 QFileInfo(to == QLatin1String("sqlite") ? target->directory() : backup).absolutePath());
        QVERIFY2(
            QFileInfo(kept).fileName().contains(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))),
            qPrintable(kept));
        // The kept store is opened as an embedded one whatever the target's engine: a server's old
        // rows are also kept as table files.
        if (!newStore)
            QVERIFY2(difference(replaced, storeRows(sqliteAlias(kept))).isEmpty(),
                     qPrintable(difference(replaced, storeRows(sqliteAlias(kept)))));

        // The next exam takes a number no exam of the source ever had.
        auto db = target->open();
        insertRow(*db, QStringLiteral("ControleAvaliacao"), {{QStringLiteral("CodCliente"), 1}});
        QSqlQuery next = db->run(QStringLiteral("SELECT max(%1) FROM %2")
                                     .arg(db->quoted(QStringLiteral("Controle")),
                                          db->quoted(QStringLiteral("ControleAvaliacao"))));
        QVERIFY(next.next());
        // Four exams were made, numbers 1 to 4, so the next is 5 whether one or all of them were
        // deleted. A lower number would attach a new exam to whatever still carries the old one.
        QCOMPARE(next.value(0).toInt(), 5);
    }

    // A backup made before the store carried a version, or points, restores into this one with every
    // photograph as it was and no points; one made by a later version is refused before anything changes.
    void backupsOfOtherVersions_data()
    {
        QTest::addColumn<QString>("to");
        QTest::newRow("to sqlite") << QStringLiteral("sqlite");
        QTest::newRow("to postgresql") << QStringLiteral("postgresql");
    }
    void backupsOfOtherVersions()
    {
        QFETCH(QString, to);
        SKIP_UNAVAILABLE_ENGINE(to);
        QTemporaryDir work;
        const QString backup = work.filePath(QStringLiteral("backup"));
        const QString fixture = QStringLiteral(APRUMETA_STORE_FIXTURES) + QStringLiteral("/store-v1-sqlite");
        copyFolder(fixture, backup);
        // Read through a copy of its own: opening a store upgrades it.
        copyFolder(fixture, work.filePath(QStringLiteral("read")));
        const Dump old = storeRows(sqliteAlias(work.filePath(QStringLiteral("read"))));

        auto target = oldStore(to);
        storebackup::restoreStore(backup, target->alias, aprumetaTables());
        const Dump restored = storeRows(target->alias);
        // The rows are compared as this program sees them after its upgrade, on both sides, so
        // differences between the stored formats do not count.
        QVERIFY2(difference(old, restored).isEmpty(), qPrintable(difference(old, restored)));
        auto db = target->open();
        QSqlQuery points =
            db->run(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IS NOT NULL")
                        .arg(db->quoted(QStringLiteral("IMAGES")), db->quoted(QLatin1String(kPointsColumn))));
        QVERIFY(points.next());
        QCOMPARE(points.value(0).toInt(), 0);
        db.reset();

        // A version one above the current one in a single table file has to be enough to refuse
        // the whole backup, although the other files still carry their old version.
        sqliteExec(QDir(backup).filePath(QStringLiteral("Clientes.db")),
                   QStringLiteral("PRAGMA user_version = %1").arg(kStoreVersion + 1));
        const QString error =
            errorOf([&] { storebackup::restoreStore(backup, target->alias, aprumetaTables()); });
        QVERIFY2(error.contains(QStringLiteral("versão mais nova do Aprumeta")), qPrintable(error));
        // The target keeps the rows of the first restore, so the refusal came without a table
        // being replaced.
        QVERIFY2(difference(restored, storeRows(target->alias)).isEmpty(),
                 qPrintable(difference(restored, storeRows(target->alias))));
    }

    void aRestoreIsRefusedWhileARowIsHeld_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("onThisStore");
        for (const char* engine : {"sqlite", "postgresql"}) {
            QTest::addRow("%s, a row held on this store", engine) << QString::fromLatin1(engine) << true;
            QTest::addRow("%s, a row held on another store", engine) << QString::fromLatin1(engine) << false;
        }
    }
    void aRestoreIsRefusedWhileARowIsHeld()
    {
        QFETCH(QString, engine);
        QFETCH(bool, onThisStore);
        SKIP_UNAVAILABLE_ENGINE(engine);
        const QString backup = m_sampleBackup;
        auto target = oldStore(engine);
        // A second store of the same engine. A lock held there must not count as use of the
        // target, which would happen if locks were told apart by table and row alone.
        TestStore other(engine);
        const Dump before = storeRows(target->alias);

        auto holder = (onThisStore ? *target : other).open();
        const TableDef& clients = holder->table(QStringLiteral("Clientes.db"));
        // What is held is a row lock, as for a record someone is editing, and it stays until
        // unlockRow or the end of the holder.
        QVERIFY(holder->tryLockRow(clients, 1));
        const QString error =
            errorOf([&] { storebackup::restoreStore(backup, target->alias, aprumetaTables()); });
        if (onThisStore) {
            QVERIFY2(error.contains(QLatin1String("em uso")), qPrintable(error));
            QVERIFY2(difference(before, storeRows(target->alias)).isEmpty(),
                     qPrintable(difference(before, storeRows(target->alias))));
            if (engine == QLatin1String("sqlite"))
                QCOMPARE(hiddenEntries(target->directory()), QStringList());
            // The holder's connection stays open while the restore is tried again. The second
            // attempt goes through, so it was the held row and not the open connection that
            // stopped the first.
            holder->unlockRow(clients, 1);
            storebackup::restoreStore(backup, target->alias, aprumetaTables());
        } else {
            QCOMPARE(error, QString());
        }
        // Both cases end with the sample's rows in the target: here after the lock was given back,
        // there at the first attempt.
        QVERIFY(difference(storeRows(m_sample->alias), storeRows(target->alias)).isEmpty());
    }

    void aBadBackupIsRefusedBeforeAnythingChanges_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("damage");
        // The name the error has to contain, so that the user learns which file of the backup to
        // look at. For the absent folder it is the folder's own name.
        QTest::addColumn<QString>("named");
        const QString sqlite = QStringLiteral("sqlite");
        QTest::newRow("a table missing") << sqlite << "missing"
                                         << "IMAGES.DB";
        QTest::newRow("a table damaged") << sqlite << "damaged"
                                         << "Clientes.db";
        QTest::newRow("a table cut short") << sqlite << "truncated"
                                           << "IMAGES.DB";
        QTest::newRow("a table without a column") << sqlite << "column"
                                                  << "Contatos.db";
        QTest::newRow("a file holding another table") << sqlite << "other"
                                                      << "Tipos.db";
        QTest::newRow("no such folder") << sqlite << "folder"
                                        << "nenhuma";
        // Carried into the store, these would run or be read there.
        QTest::newRow("a table with a trigger") << sqlite << "trigger"
                                                << "Clientes.db";
        QTest::newRow("a file with a view") << sqlite << "view"
                                            << "Tipos.db";
        QTest::newRow("a file with another table") << sqlite << "extra"
                                                   << "IMAGES.DB";
        // The backup is checked before either engine is touched; the server store shows it stays so.
        QTest::newRow("postgresql, a table missing") << "postgresql"
                                                     << "missing"
                                                     << "IMAGES.DB";
        QTest::newRow("postgresql, a table damaged") << "postgresql"
                                                     << "damaged"
                                                     << "Clientes.db";
    }
    void aBadBackupIsRefusedBeforeAnythingChanges()
    {
        QFETCH(QString, engine);
        QFETCH(QString, damage);
        QFETCH(QString, named);
        SKIP_UNAVAILABLE_ENGINE(engine);
        QTemporaryDir work;
        QString backup = work.filePath(QStringLiteral("backup"));
        copyFolder(m_sampleBackup, backup);
        const QDir folder(backup);
        if (damage == QLatin1String("missing")) {
            QVERIFY(QFile::remove(folder.filePath(QStringLiteral("IMAGES.DB"))));
        } else if (damage == QLatin1String("damaged")) {
            QFile f(folder.filePath(QStringLiteral("Clientes.db")));
            QVERIFY(f.open(QIODevice::ReadWrite));
            // With pages of 4096 bytes this is the second page. The first, with the header and the
            // schema, stays whole, so the file still opens as a database and the damage shows only
            // when the pages are read.
            f.seek(4096);
            f.write(QByteArray(4096, '\xff'));
        } else if (damage == QLatin1String("truncated")) {
            truncateToHalf(folder.filePath(QStringLiteral("IMAGES.DB")));
        } else if (damage == QLatin1String("column")) {
            // The table is made again as a sound file with a row in it, but without one column. A
            // check of the file's integrity passes it; only a comparison with the schema does not.
            QVERIFY(QFile::remove(folder.filePath(QStringLiteral("Contatos.db"))));
            sqliteExec(folder.filePath(QStringLiteral("Contatos.db")),
                       QStringLiteral("CREATE TABLE Contatos (_rid INTEGER PRIMARY KEY, CodCliente INTEGER, "
                                      "CodTipo INTEGER); INSERT INTO Contatos VALUES (1, 1, 1);"));
        } else if (damage == QLatin1String("other")) {
            QVERIFY(QFile::remove(folder.filePath(QStringLiteral("Tipos.db"))));
            // A sound database under the wrong name: the file opens and is intact, but the table
            // expected in Tipos.db is not there.
            QVERIFY(QFile::copy(folder.filePath(QStringLiteral("Admin.db")),
                                folder.filePath(QStringLiteral("Tipos.db"))));
        } else if (damage == QLatin1String("trigger")) {
            // Creating a trigger does not run it, so the rows are still those of a good backup and
            // only the list of objects in the file differs. In a store it would empty the client
            // table at the next insert.
            sqliteExec(folder.filePath(QStringLiteral("Clientes.db")),
                       QStringLiteral(
                           "CREATE TRIGGER apaga AFTER INSERT ON Clientes BEGIN DELETE FROM Clientes; END"));
        } else if (damage == QLatin1String("view")) {
            sqliteExec(folder.filePath(QStringLiteral("Tipos.db")),
                       QStringLiteral("CREATE VIEW todos AS SELECT 1"));
        } else if (damage == QLatin1String("extra")) {
            // The expected table is complete here too. The refusal has to come from the additional
            // one, not from something lacking.
            sqliteExec(folder.filePath(QStringLiteral("IMAGES.DB")),
                       QStringLiteral("CREATE TABLE Extra (x); INSERT INTO Extra VALUES (1)"));
        } else {
            backup = work.filePath(QStringLiteral("nenhuma"));
        }

        auto target = oldStore(engine);
        // Read before the attempt, since a refused restore must leave exactly these rows, on the
        // server as well as in the files.
        const Dump before = storeRows(target->alias);
        const QString error =
            errorOf([&] { storebackup::restoreStore(backup, target->alias, aprumetaTables()); });
        QVERIFY2(error.contains(named), qPrintable(error));
        QVERIFY2(difference(before, storeRows(target->alias)).isEmpty(),
                 qPrintable(difference(before, storeRows(target->alias))));
        if (engine == QLatin1String("sqlite")) QCOMPARE(hiddenEntries(target->directory()), QStringList());
    }

    void aRestoreKilledHalfWayIsUndoneWhenTheStoreIsOpened_data()
    {
        QTest::addColumn<QString>("killedAt");
        // The value is the table whose announcement triggers the kill, while the row's name tells
        // what has been restored by then.
        QTest::newRow("after ControleAvaliacao.db") << QStringLiteral("IMAGES.DB");
        QTest::newRow("after the photographs") << QStringLiteral("FaceVentral.db");
        QTest::newRow("at the last table") << QStringLiteral("Contador.db");
    }
    void aRestoreKilledHalfWayIsUndoneWhenTheStoreIsOpened()
    {
        // The store has six exams; the backup four, with photographs large enough to reach the table
        // file before the restore ends. Were the backup's exam counter in place beside the store's
        // photographs, the next exam would take number 5 and the photographs of the old exam 5.
        QFETCH(QString, killedAt);
        TestStore source(QStringLiteral("sqlite"));
        // Four exams of six photographs at 512 KiB each make about 12 MiB.
        fillStore(*source.open(), QStringLiteral("BACKUP"), 4, 0, 512 * 1024);
        QTemporaryDir work;
        const QString backup = work.filePath(QStringLiteral("backup"));
        backupFolder(source.directory(), backup);
        TestStore store(QStringLiteral("sqlite"));
        fillStore(*store.open(), QStringLiteral("LOJA"), 6, 0);
        const Dump before = storeRows(store.alias);

        QProcess restore;
        restore.start(workerPath(), {QStringLiteral("restore"), backup, store.directory()});
        QByteArray line;
        // Reads announcements until the chosen table comes up. If the worker ends before that, the
        // wait fails and its error output is shown.
        while (line != "start " + killedAt.toUtf8()) {
            if (!restore.canReadLine())
                QVERIFY2(restore.waitForReadyRead(30000), restore.readAllStandardError().constData());
            else
                line = restore.readLine().trimmed();
        }
        ::kill(pid_t(restore.processId()), SIGKILL);
        QVERIFY(restore.waitForFinished(10000));

        // The restore is undone, or was whole if the kill came after its end.
        const Dump after = storeRows(store.alias);
        // Reading the rows opens the store, and it is this opening that has to undo the broken
        // restore. Either all tables are the old ones or all are the backup's; any mixture differs
        // from both.
        QVERIFY2(difference(before, after).isEmpty() || difference(storeRows(source.alias), after).isEmpty(),
                 qPrintable(difference(before, after)));
        // A new exam, as a workstation saves it: its number, then its six photographs.
        auto db = store.open();
        insertRow(*db, QStringLiteral("ControleAvaliacao"), {{QStringLiteral("CodCliente"), 1}});
        QSqlQuery last = db->run(QStringLiteral("SELECT max(%1) FROM %2")
                                     .arg(db->quoted(QStringLiteral("Controle")),
                                          db->quoted(QStringLiteral("ControleAvaliacao"))));
        QVERIFY(last.next());
        const int exam = last.value(0).toInt();
        // An undone restore leaves six exams, so the new one is 7; a completed one leaves four, so
        // it is 5. Any other number means that the counter and the rows do not belong together.
        QVERIFY(exam == 7 || exam == 5);
        for (const QString& view : viewNames())
            insertRow(*db, QStringLiteral("IMAGES"),
                      {{QStringLiteral("Name"), view},
                       {QStringLiteral("Codigo"), 1},
                       {QStringLiteral("Controle"), exam},
                       {QStringLiteral("Photo"), randomBytes(1024, 1)}});
        QSqlQuery photos =
            db->run(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = %3")
                        .arg(db->quoted(QStringLiteral("IMAGES")), db->quoted(QStringLiteral("Controle")))
                        .arg(exam));
        QVERIFY(photos.next());
        // Only the six photographs just saved may carry the number. With the backup's counter
        // beside the store's old photographs, the new exam 5 would find six more already there,
        // and the count would be 12.
        QCOMPARE(photos.value(0).toInt(), 6);
    }

    void aRestoreFailingHalfWayLeavesTheStoreAsItWas_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite, the disk fills at the photographs") << QStringLiteral("sqlite");
        QTest::newRow("postgresql, the server refuses a photograph's row") << QStringLiteral("postgresql");
    }
    void aRestoreFailingHalfWayLeavesTheStoreAsItWas()
    {
        QFETCH(QString, engine);
        SKIP_UNAVAILABLE_ENGINE(engine);
        QTemporaryDir work;
        const QString backup = work.filePath(QStringLiteral("backup"));
        copyFolder(m_sampleBackup, backup);
        auto target = oldStore(engine);
        const Dump before = storeRows(target->alias);

        QString error;
        QStringList started;
        // Records how far the restore got, which tells a failure in the middle from a refusal
        // before the first table.
        const auto starting = [&](const QString& table) { started << table; };
        if (engine == QLatin1String("sqlite")) {
            FileSizeLimit limit(512 * 1024); // every table of the store fits, the backup's photographs do not
            error = errorOf(
                [&] { storebackup::restoreStore(backup, target->alias, aprumetaTables(), starting); });
        } else {
            // A name too long for the server's column, which the embedded file does not limit.
            sqliteExec(
                QDir(backup).filePath(QStringLiteral("IMAGES.DB")),
                QStringLiteral("UPDATE IMAGES SET Name = '%1' WHERE _rid = (SELECT max(_rid) FROM IMAGES)")
                    .arg(QString(40, QLatin1Char('x'))));
            // Only the row with the highest _rid was changed, so the server can have accepted the
            // photographs before it. Those and the tables already replaced have to be taken back
            // together.
            error = errorOf(
                [&] { storebackup::restoreStore(backup, target->alias, aprumetaTables(), starting); });
        }
        QVERIFY2(!error.isEmpty(), "the restore did not fail");
        // The failure must come after IMAGES.DB was begun. Had the backup been refused by the
        // checks beforehand, an unchanged store would say nothing about undoing a restore.
        QVERIFY2(started.contains(QStringLiteral("IMAGES.DB")), qPrintable(started.join(QLatin1Char(','))));
        QVERIFY2(difference(before, storeRows(target->alias)).isEmpty(),
                 qPrintable(difference(before, storeRows(target->alias))));
        if (engine == QLatin1String("sqlite")) QCOMPARE(hiddenEntries(target->directory()), QStringList());
    }
};

// Creates a QCoreApplication without a display, which is enough here and is what workerPath asks
// for its directory. The moc include after it is needed because the class with Q_OBJECT is defined
// in a source file.
QTEST_GUILESS_MAIN(TestStoreBackup)
#include "tst_storebackup.moc"
