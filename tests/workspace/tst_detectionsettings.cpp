// What "Detectar" looks for, kept per workstation: a round trip through the settings file, settings
// that cannot be read, refusals, and the "Ajustes da Detecção" window that edits them.
#include "core/AppError.h"
#include "data/InstallationSettings.h"
#include "platform/controls/ScriptedInteraction.h"
#include "workspace/DetectionPreferences.h"
#include "workspace/DetectionSettingsDialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Checks reading, refusing and editing the detection settings against a real ini file in a
// temporary directory that the test object owns. store() puts raw text under the file's keys, and
// the checks then open a fresh InstallationSettings on the same path, so the compared values have
// passed through the file. Qt Test calls cleanup() after each test function and data row, which
// removes the file so that no row inherits keys from the one before. The window test also goes
// through a refused save before an accepted one, on the same dialog.
class TestDetectionSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("aprumeta.ini")); }
    void store(const QHash<QString, QString>& values) const
    {
        InstallationSettings settings(path());
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
        // Written out here because the tests read the values back through another
        // InstallationSettings object opened on the same path.
        settings.sync();
    }

private Q_SLOTS:
    // This locale writes decimals with a comma, yet the rows below accept "2.5" and turn down
    // "5,0": numbers in the file take a dot whatever the locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanup() { QFile::remove(path()); }

    // A value missing or unreadable takes its default: a slip in the file never stops a detection.
    void readingTheFile_data()
    {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("smallest");
        QTest::addColumn<QString>("largest");
        QTest::addColumn<int>("wantColour");
        QTest::addColumn<double>("wantGrid");
        QTest::addColumn<double>("wantSmallest");
        QTest::addColumn<double>("wantLargest");
        // The four keys are present but empty here, since store() writes them anyway; empty text
        // takes the same defaults: white, no grid, 8 to 30 mm.
        QTest::newRow("nothing set") << ""
                                     << ""
                                     << ""
                                     << "" << int(analysis::MarkerColour::White) << 0.0 << 8.0 << 30.0;
        QTest::newRow("all set") << "orange"
                                 << "5"
                                 << "10"
                                 << "25" << int(analysis::MarkerColour::Orange) << 5.0 << 10.0 << 25.0;
        QTest::newRow("automatic, half centimetres")
            << "auto"
            << "2.5"
            << ""
            << "" << int(analysis::MarkerColour::Automatic) << 2.5 << 8.0 << 30.0;
        QTest::newRow("unknown colour, grid in pt_BR")
            << "roxo"
            << "5,0"
            << ""
            << "" << int(analysis::MarkerColour::White) << 0.0 << 8.0 << 30.0;
        // Blue is kept although the grid is refused: a bad value costs its own setting and not the
        // others.
        QTest::newRow("negative grid") << "blue"
                                       << "-5"
                                       << ""
                                       << "" << int(analysis::MarkerColour::Blue) << 0.0 << 8.0 << 30.0;
        // Both bounds are readable, but 30 is above 10, so the pair falls back together to 8 and
        // 30 and is not swapped to 10 and 30.
        QTest::newRow("range upside down")
            << "green"
            << ""
            << "30"
            << "10" << int(analysis::MarkerColour::Green) << 0.0 << 8.0 << 30.0;
    }
    void readingTheFile()
    {
        QFETCH(QString, colour);
        QFETCH(QString, grid);
        QFETCH(QString, smallest);
        QFETCH(QString, largest);
        store({{"MarkerColour", colour},
               {"GridCm", grid},
               {"MarkerMinMm", smallest},
               {"MarkerMaxMm", largest}});
        const analysis::DetectionSettings read = detection::read(InstallationSettings(path()));
        QTEST(int(read.markerColour), "wantColour");
        QTEST(read.gridCm, "wantGrid");
        QTEST(read.minMarkerMm, "wantSmallest");
        QTEST(read.maxMarkerMm, "wantLargest");
    }

    void refusals()
    {
        InstallationSettings settings(path());
        analysis::DetectionSettings bad;
        bad.gridCm = -1;
        QVERIFY_THROWS_EXCEPTION(AppError, detection::write(settings, bad));
        // Back to the defaults, so that the negative grid cannot be what causes the second
        // refusal.
        bad = {};
        bad.minMarkerMm = 20;
        // Equal bounds are refused too: the smallest diameter must lie strictly below the largest.
        bad.maxMarkerMm = 20;
        QVERIFY_THROWS_EXCEPTION(AppError, detection::write(settings, bad));
        QVERIFY(settings.valueText(QStringLiteral("MarkerMinMm")).isEmpty());
    }

    // The window shows what is in force; "Gravar" keeps it; a range upside down is named and nothing
    // is written.
    void window()
    {
        ScriptedInteraction script;
        store({{"MarkerColour", "green"}, {"GridCm", "5"}});
        InstallationSettings settings(path());
        DetectionSettingsDialog dialog(settings);
        QCOMPARE(dialog.CorMarcadores->currentText(), QStringLiteral("verde"));
        QCOMPARE(dialog.Quadriculado->value(), 5.0);
        // Five entries, one for each marker colour and one for automatic.
        QCOMPARE(dialog.CorMarcadores->count(), 5);

        dialog.DiametroMinimo->setValue(40);
        dialog.DiametroMaximo->setValue(20);
        dialog.BtnGravar->click();
        QCOMPARE(script.messages().size(), 1);
        QVERIFY(script.messages().first().contains(QStringLiteral("diâmetro dos marcadores")));
        QCOMPARE(dialog.result(), 0);
        QVERIFY(InstallationSettings(path()).valueText(QStringLiteral("MarkerMinMm")).isEmpty());

        // The dialog stayed open with 20 as the maximum, so correcting the minimum alone gives the
        // valid range 12 to 20 that is read back at the end.
        dialog.DiametroMinimo->setValue(12);
        // The enum value serves as the index, so the list must keep the order of the enum.
        dialog.CorMarcadores->setCurrentIndex(int(analysis::MarkerColour::Automatic));
        dialog.Quadriculado->setValue(0);
        QCOMPARE(dialog.Quadriculado->text(), QStringLiteral("sem quadriculado"));
        dialog.BtnGravar->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const analysis::DetectionSettings read = detection::read(InstallationSettings(path()));
        QCOMPARE(read.markerColour, analysis::MarkerColour::Automatic);
        QCOMPARE(read.gridCm, 0.0);
        QCOMPARE(read.minMarkerMm, 12.0);
        QCOMPARE(read.maxMarkerMm, 20.0);
    }
};

QTEST_MAIN(TestDetectionSettings)
#include "tst_detectionsettings.moc"
