// The administration access code's hash: the library's form for new values, and the values earlier
// versions wrote still verifying (reference made with Python's hashlib.pbkdf2_hmac).
#include "data/InstallationSettings.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kLegacy = QStringLiteral(
    "pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0ODw==$qEqdyA41BFde3lZxW7Dsu+i0ZsugUIb3E4vn5gfg3mo=");
}

class TestSecrets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void verify_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        const QString fresh = hashSecret(QStringLiteral("Clinica#01"));
        QTest::newRow("new, right") << fresh << "Clinica#01" << true;
        QTest::newRow("new, wrong") << fresh << "clinica#01" << false;
        QTest::newRow("new, empty") << fresh << "" << false;
        QTest::newRow("earlier, right") << kLegacy << "Clinica#01" << true;
        QTest::newRow("earlier, wrong") << kLegacy << "Clinica#02" << false;
        QTest::newRow("earlier, damaged hash")
            << QString(kLegacy).replace(QStringLiteral("qEqd"), QStringLiteral("qEqe")) << "Clinica#01"
            << false;
        QTest::newRow("earlier, short hash") << "pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0ODw==$qEqd"
                                             << "Clinica#01" << false;
        QTest::newRow("earlier, no iterations") << "pbkdf2-sha256$0$AAEC$qEqd"
                                                << "Clinica#01" << false;
        QTest::newRow("plain text") << "Clinica#01"
                                    << "Clinica#01" << false;
        QTest::newRow("empty") << ""
                               << "" << false;
    }
    void verify()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QCOMPARE(verifySecret(typed, stored), accepted);
    }

    // New values are the library's salted strings: never the code, never twice the same.
    void newValues()
    {
        const QString a = hashSecret(QStringLiteral("Clinica#01"));
        const QString b = hashSecret(QStringLiteral("Clinica#01"));
        QVERIFY(a.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(a != b);
        QVERIFY(!a.contains(QLatin1String("Clinica")));
    }

    // Setting the code again replaces an earlier value with the new form; the first ten characters count.
    void settingUpgrades()
    {
        QTemporaryDir dir;
        InstallationSettings settings(dir.filePath(QStringLiteral("aprumeta.ini")));
        settings.setValue(QStringLiteral("AccessCode"), kLegacy);
        QVERIFY(settings.checkAccessCode(QStringLiteral("Clinica#01")));
        settings.setAccessCode(QStringLiteral("Clinica#01"));
        settings.sync();
        QSettings raw(settings.path(), QSettings::IniFormat);
        QVERIFY(raw.value(QStringLiteral("Installation/AccessCode"))
                    .toString()
                    .startsWith(QLatin1String("$argon2id$")));
        QVERIFY(settings.checkAccessCode(QStringLiteral("Clinica#01 e mais")));
        QVERIFY(!settings.checkAccessCode(QStringLiteral("Clinica#0")));
    }
};

QTEST_MAIN(TestSecrets)
#include "tst_secrets.moc"
