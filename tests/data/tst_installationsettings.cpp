// Which configuration file the programs use, and the system-wide template the package installs.
#include "core/AppError.h"
#include "data/InstallationSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <qplatformdefs.h>
#include <sys/stat.h>

class TestInstallationSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choosePath_data()
    {
        QTest::addColumn<bool>("environment");
        QTest::addColumn<bool>("userFile");
        QTest::addColumn<QString>("systemFile"); // none, template (as installed), alias
        QTest::addColumn<QString>("chosen");
        QTest::newRow("environment first") << true << true << "alias"
                                           << "environment";
        QTest::newRow("user file before system file") << false << true << "alias"
                                                      << "user";
        QTest::newRow("system file with the alias") << false << false << "alias"
                                                    << "system";
        QTest::newRow("installed template") << false << false << "template"
                                            << "user";
        QTest::newRow("nothing yet") << false << false << "none"
                                     << "user";
    }
    void choosePath()
    {
        QFETCH(bool, environment);
        QFETCH(bool, userFile);
        QFETCH(QString, systemFile);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        const QString env = environment ? dir.filePath("env.ini") : QString();
        const QString user = dir.filePath("user.ini");
        const QString system = dir.filePath("system.ini");
        if (userFile) {
            QFile f(user);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        if (systemFile != QLatin1String("none")) {
            QVERIFY(QFile::copy(QStringLiteral(APRUMETA_CONFIG_TEMPLATE), system));
            QFile::setPermissions(system, QFile::ReadOwner | QFile::WriteOwner);
        }
        if (systemFile == QLatin1String("alias")) {
            InstallationSettings s(system);
            s.setAlias({AliasConfig::Engine::Sqlite, dir.filePath("dados"), {}});
            s.sync();
        }
        const QString expected = chosen == QLatin1String("environment") ? env
                                 : chosen == QLatin1String("user")      ? user
                                                                        : system;
        QCOMPARE(InstallationSettings::choosePath(env, user, system), expected);
    }

    // The file holds the access code's hash: the owner's only, whether new or written by an older
    // version with the usual 0644.
    void fileIsTheOwnersOnly_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file in a new folder") << false;
        QTest::newRow("file of an older version") << true;
    }
    void fileIsTheOwnersOnly()
    {
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString folder = dir.filePath("config/aprumeta");
        const QString file = folder + "/aprumeta.ini";
        const mode_t oldMask = ::umask(022);
        if (existing) {
            QVERIFY(QDir().mkpath(folder));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Installation]\nLaunchToken=KALVA\n");
            f.close();
            QFile::setPermissions(file,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        {
            InstallationSettings s(file);
            s.setAccessCode("0123456789");
            s.sync();
        }
        ::umask(oldMask);
        QT_STATBUF st;
        QCOMPARE(QT_STAT(QFile::encodeName(file).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QCOMPARE(QT_STAT(QFile::encodeName(folder).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(existing ? 0755 : 0700));
        QVERIFY(InstallationSettings(file).checkAccessCode("0123456789"));
    }

    // Every line of the template is a comment: an example left uncommented would configure every
    // workstation of the clinic with it.
    void templateConfiguresNothing()
    {
        QSettings raw(QStringLiteral(APRUMETA_CONFIG_TEMPLATE), QSettings::IniFormat);
        QCOMPARE(raw.status(), QSettings::NoError);
        QCOMPARE(raw.allKeys(), QStringList());
    }

    // The first start on a new installation says how to create the store.
    void missingAliasSaysHowToCreateIt()
    {
        QTemporaryDir dir;
        const InstallationSettings settings(dir.filePath("aprumeta.ini"));
        try {
            settings.alias();
            QFAIL("no error for a missing alias");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains("aprumeta-setup create --sqlite"), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestInstallationSettings)
#include "tst_installationsettings.moc"
