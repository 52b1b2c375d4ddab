// Each measure's known error as an installation setting: the defaults, a round trip through the
// settings file, settings that are no number, and the "Erros de Medida" window that edits them.
#include "core/AppError.h"
#include "data/InstallationSettings.h"
#include "exam/PostureGeometry.h"
#include "platform/controls/ScriptedInteraction.h"
#include "workspace/MeasurementErrorsDialog.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

int rowOf(const QString& measure)
{
    for (int row = 0; row < errorMeasures().size(); ++row)
        if (errorMeasures()[row].measure == measure) return row;
    return -1;
}

} // namespace

class TestMeasurementErrors : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("aprumeta.ini")); }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanup() { QFile::remove(path()); }

    // Every box, derived value and angle is listed once, with its unit; the same angle of two views
    // is one measure.
    void everyMeasureOnce()
    {
        QSet<QString> seen;
        for (const ErrorMeasure& m : errorMeasures()) {
            QVERIFY2(!seen.contains(m.measure), qPrintable(m.measure));
            seen.insert(m.measure);
            QVERIFY(!m.caption.isEmpty() && !m.views.isEmpty());
            const exam::MeasureKind kind = exam::measureKind(m.measure);
            QCOMPARE(m.unit, kind == exam::MeasureKind::Height     ? QStringLiteral("m")
                             : kind == exam::MeasureKind::Distance ? QStringLiteral("cm")
                                                                   : QStringLiteral("°"));
        }
        for (const exam::View& v : exam::views())
            for (const exam::Box& b : v.boxes)
                QVERIFY2(seen.contains(b.column), qPrintable(b.column));
        const ErrorMeasure& shoulders =
            errorMeasures()[rowOf(QStringLiteral("AlinhamentoHorizontalAcromios"))];
        QCOMPARE(shoulders.views, (QStringList{"Face Ventral", "Face Posterior"}));
    }

    // Written, then read by another settings object from the file; what is no number counts as unset.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("measure");
        QTest::addColumn<QString>("stored"); // as the file holds it; empty: written through set()
        QTest::addColumn<double>("set");
        QTest::addColumn<double>("read");
        const double heightDefault = exam::defaultMeasurementError(QStringLiteral("AcromioDireito"));
        QTest::newRow("height") << "AcromioDireito"
                                << "" << 0.004 << 0.004;
        QTest::newRow("distance") << "Glabela"
                                  << "" << 1.25 << 1.25;
        QTest::newRow("angle") << "AnguloCraniovertebral"
                               << "" << 1.5 << 1.5;
        QTest::newRow("zero") << "Glabela"
                              << "" << 0.0 << 0.0;
        QTest::newRow("typed with a comma") << "Glabela"
                                            << "0,75" << 0.0 << 0.75;
        QTest::newRow("not a number") << "AcromioDireito"
                                      << "abc" << 0.0 << heightDefault;
        QTest::newRow("negative") << "AcromioDireito"
                                  << "-1" << 0.0 << heightDefault;
        QTest::newRow("infinite") << "AcromioDireito"
                                  << "inf" << 0.0 << heightDefault;
    }
    void roundTrip()
    {
        QFETCH(QString, measure);
        QFETCH(QString, stored);
        QFETCH(double, set);
        QFETCH(double, read);
        {
            InstallationSettings settings(path());
            if (stored.isEmpty()) {
                MeasurementErrors errors;
                errors.set(measure, set);
                errors.write(settings);
            } else {
                settings.setValue(exam::measurementErrorKey(measure), stored);
            }
            settings.sync();
        }
        const MeasurementErrors errors = MeasurementErrors::read(InstallationSettings(path()));
        QCOMPARE(errors.error(measure), read);
        // The others keep their defaults.
        QCOMPARE(errors.error(QStringLiteral("Escapula")),
                 exam::defaultMeasurementError(QStringLiteral("Escapula")));
        QVERIFY_THROWS_EXCEPTION(AppError, MeasurementErrors().set(measure, -0.1));
        QVERIFY_THROWS_EXCEPTION(AppError, MeasurementErrors().set(measure, qQNaN()));
    }

    // The window: the errors in force, typed in pt_BR; "Gravar" keeps what changed; a slip is named
    // and nothing is written; "Valores padrão" puts back the literature's.
    void window()
    {
        ScriptedInteraction script;
        {
            InstallationSettings settings(path());
            settings.setValue(exam::measurementErrorKey(QStringLiteral("Glabela")), QStringLiteral("0.8"));
            settings.sync();
        }
        InstallationSettings settings(path());
        MeasurementErrorsDialog dialog(settings);
        QCOMPARE(dialog.Erros->rowCount(), errorMeasures().size());
        const int glabela = rowOf(QStringLiteral("Glabela"));
        const int height = rowOf(QStringLiteral("AcromioDireito"));
        const int angle = rowOf(QStringLiteral("AnguloQDireito"));
        QCOMPARE(dialog.Erros->item(glabela, 3)->text(), QStringLiteral("0,8"));
        QCOMPARE(dialog.Erros->item(height, 3)->text(), QStringLiteral("0,0059"));
        QCOMPARE(dialog.Erros->item(angle, 2)->text(), QStringLiteral("°"));
        QVERIFY(!(dialog.Erros->item(glabela, 0)->flags() & Qt::ItemIsEditable));
        QVERIFY(dialog.Erros->item(glabela, 3)->flags() & Qt::ItemIsEditable);

        // A slip: named, nothing written, the window stays.
        dialog.Erros->item(angle, 3)->setText(QStringLiteral("2,0"));
        dialog.Erros->item(height, 3)->setText(QStringLiteral("três"));
        dialog.BtnGravar->click();
        QCOMPARE(script.messages(), QStringList{QStringLiteral(
                                        "O erro de medida de \"Acrômio Direito\" deve ser um número maior ou "
                                        "igual a zero, em m.")});
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(
            MeasurementErrors::read(InstallationSettings(path())).error(QStringLiteral("AnguloQDireito")),
            2.7);

        dialog.Erros->item(height, 3)->setText(QStringLiteral("0,003"));
        dialog.BtnGravar->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const InstallationSettings written(path());
        const MeasurementErrors errors = MeasurementErrors::read(written);
        QCOMPARE(errors.error(QStringLiteral("AcromioDireito")), 0.003);
        QCOMPARE(errors.error(QStringLiteral("AnguloQDireito")), 2.0);
        QCOMPARE(errors.error(QStringLiteral("Glabela")), 0.8);
        // Unchanged measures stay unset: they follow the defaults.
        QVERIFY(written.valueText(exam::measurementErrorKey(QStringLiteral("Escapula"))).isEmpty());

        MeasurementErrorsDialog again(settings);
        QCOMPARE(again.Erros->item(height, 3)->text(), QStringLiteral("0,003"));
        again.BtnPadrao->click();
        QCOMPARE(again.Erros->item(height, 3)->text(), QStringLiteral("0,0059"));
        QCOMPARE(again.Erros->item(glabela, 3)->text(), QStringLiteral("0,59"));
        again.BtnGravar->click();
        const MeasurementErrors restored = MeasurementErrors::read(InstallationSettings(path()));
        QCOMPARE(restored.error(QStringLiteral("Glabela")), 0.59);
        QCOMPARE(restored.error(QStringLiteral("AcromioDireito")), 0.0059);
    }
};

QTEST_MAIN(TestMeasurementErrors)
#include "tst_measurementerrors.moc"
