// A full disk during a save: the error reaches the user, the record stays in editing and every file
// written in one piece keeps its old content. The full disk is a child process of this program whose
// file size limit (RLIMIT_FSIZE, SIGXFSZ ignored) makes every write past it fail with EFBIG.
#include "ReportFixtures.h"
#include "core/AppError.h"
#include "data/DataStore.h"
#include "data/InstallationSettings.h"
#include "exportar/PageImages.h"
#include "exportar/metafile/Metafile.h"
#include "platform/dataset/Database.h"
#include "platform/dataset/Table.h"
#include "platform/report/ReportFile.h"
#include "platform/report/ReportPdf.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

namespace {

constexpr rlim_t kRoom = 64 * 1024; // bytes any file may reach in the child

// A report too large for the room left: one page with a photograph-sized picture.
Report largeReport()
{
    Report r = fixtures::sampleReport(2);
    QImage noise(600, 600, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x ^ y) % 256));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "BMP");
    r.pages[0].items.push_back(ImageItem{QRectF(10, 10, 150, 150), png});
    return r;
}

// The child: one output written under the limit. Prints what happened; exit 0 when the failure was
// reported as it must be.
int runChild(const QString& output, const QString& path)
{
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{kRoom, kRoom};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    QTextStream out(stdout);
    try {
        if (output == QLatin1String("post")) {
            AliasConfig alias;
            alias.directory = path;
            auto db = openDataStore(alias);
            Table photos(*db, QStringLiteral("IMAGES.DB"));
            photos.open();
            photos.first();
            photos.edit();
            photos.fieldByName(QStringLiteral("Photo")).setValue(QByteArray(int(kRoom) * 2, 'x'));
            try {
                photos.post();
            } catch (const AppError& e) {
                out << (photos.isEditing() ? "editing " : "browse ") << e.message() << "\n";
                return photos.isEditing() ? 0 : 1;
            }
        } else if (output == QLatin1String("report")) {
            reportfile::save(path, largeReport());
        } else if (output == QLatin1String("pdf")) {
            report::writeReportPdf(largeReport(), path);
        } else if (output == QLatin1String("page image")) {
            pageimages::writeFile(path, QByteArray(int(kRoom) * 2, 'p'));
        } else if (output == QLatin1String("metafile")) {
            metafile::saveEnhanced(path, largeReport().pages[0]);
        } else if (output == QLatin1String("settings")) {
            InstallationSettings settings(path);
            settings.setValue(QStringLiteral("Notes"), QString(int(kRoom) * 2, QLatin1Char('n')));
            settings.sync();
        }
    } catch (const AppError& e) {
        out << "error " << e.message() << "\n";
        return 0;
    }
    out << "no error\n";
    return 1;
}

QByteArray runInChild(const QString& output, const QString& path, int* exitCode)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), output, path});
    if (!child.waitForFinished(120000)) return "timed out";
    *exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    return child.readAllStandardOutput() + child.readAllStandardError();
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int rounds()
{
    return std::max(1, qEnvironmentVariableIntValue("APRUMETA_SOAK_ROUNDS") / 10);
}

} // namespace

class TestDiskFull : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void postKeepsTheRecordInEditing()
    {
        QTemporaryDir dir;
        AliasConfig alias;
        alias.directory = dir.filePath(QStringLiteral("dados"));
        createDataStore(alias, QStringLiteral("CLÍNICA TESTE"));
        {
            auto db = openDataStore(alias);
            Table photos(*db, QStringLiteral("IMAGES.DB"));
            photos.open();
            photos.append();
            photos.fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("Perfil Direito"));
            photos.fieldByName(QStringLiteral("Codigo")).setValue(1);
            photos.fieldByName(QStringLiteral("Photo")).setValue(QByteArray("antes"));
            photos.post();
        }
        for (int round = 0; round < rounds(); ++round) {
            int code = -1;
            const QByteArray said = runInChild(QStringLiteral("post"), alias.directory, &code);
            QVERIFY2(code == 0 && said.startsWith("editing "), said.constData());
            auto db = openDataStore(alias);
            Table photos(*db, QStringLiteral("IMAGES.DB"));
            photos.open();
            QCOMPARE(photos.recordCount(), 1);
            photos.first();
            QCOMPARE(photos.fieldByName(QStringLiteral("Photo")).asBytes(), QByteArray("antes"));
        }
    }

    void fileOutputsKeepTheOldFile_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("name");
        QTest::newRow("report file") << "report"
                                     << "laudo.qrp";
        QTest::newRow("report PDF") << "pdf"
                                    << "laudo.pdf";
        QTest::newRow("page image") << "page image"
                                    << "rel00001.JPG";
        QTest::newRow("enhanced metafile") << "metafile"
                                           << "rel00001.EMF";
        QTest::newRow("installation settings") << "settings"
                                               << "aprumeta.ini";
    }
    void fileOutputsKeepTheOldFile()
    {
        QFETCH(QString, output);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const QByteArray old = "[Installation]\nLaunchToken=KALVA\n";
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        for (int round = 0; round < rounds(); ++round) {
            int code = -1;
            const QByteArray said = runInChild(output, path, &code);
            QVERIFY2(code == 0 && said.startsWith("error "), said.constData());
            QCOMPARE(contents(path), old);
        }
        // Nothing half-written is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }
};

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0) {
        QGuiApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QGuiApplication app(argc, argv);
    TestDiskFull test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_diskfull.moc"
