// The landmark catalogue agrees with what reads and stores its columns: the rules' inputs and
// outputs, the values table, and the units the report texts print after each value.
#include "data/Tables.h"
#include "exam/LandmarkCatalogue.h"
#include "rules/Rules.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace exam;

namespace {

const TableDef& valuesTable()
{
    for (const TableDef& t : aprumetaTables())
        if (t.name == QLatin1String("FaceVentral")) return t;
    qFatal("no FaceVentral table");
}

std::optional<FieldType> typeOf(const QString& column)
{
    for (const FieldDef& f : valuesTable().fields)
        if (f.name == column) return f.type;
    return std::nullopt;
}

} // namespace

class TestLandmarkCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The six views in the photographs' order, each box an input of its rule in reading order, the
    // derived values and the report text its outputs in writing order.
    void matchesTheRules()
    {
        QCOMPARE(views().size(), 6);
        for (int i = 0; i < 6; ++i) {
            const View& v = views()[i];
            const rules::ViewRule& rule = rules::viewRules()[i];
            QCOMPARE(v.name, viewNames()[i]);
            QCOMPARE(v.name, rule.view);
            QStringList boxes, derived;
            for (const Box& b : v.boxes)
                boxes << b.column;
            for (const DerivedValue& d : v.derived)
                derived << d.column;
            QCOMPARE(boxes, rule.inputs);
            QCOMPARE(derived + QStringList{v.reportColumn}, rule.outputs);
            QCOMPARE(findView(v.name), &v);
        }
        QVERIFY(!findView(QStringLiteral("Face")));
    }

    // Every number column is a number of the values table, every report text a memo; no column is
    // described twice.
    void storedInTheValuesTable()
    {
        QSet<QString> seen;
        for (const View& v : views()) {
            QCOMPARE(typeOf(v.reportColumn), std::optional(FieldType::Memo));
            QCOMPARE(viewOfColumn(v.reportColumn), &v);
            QStringList numbers;
            for (const Box& b : v.boxes) {
                numbers << b.column;
                QCOMPARE(findBox(b.column), &b);
                QCOMPARE(b.digits, unitDigits(b.unit));
                QVERIFY2(!b.hint.isEmpty() && !b.panelCaption.isEmpty() && !b.printCaption.isEmpty(),
                         qPrintable(b.column));
            }
            for (const DerivedValue& d : v.derived) {
                numbers << d.column;
                QVERIFY(!findBox(d.column));
            }
            for (const QString& c : numbers) {
                QCOMPARE(typeOf(c), std::optional(FieldType::Float));
                QCOMPARE(viewOfColumn(c), &v);
                QVERIFY2(columnCaption(c), qPrintable(c));
                QVERIFY2(!seen.contains(c), qPrintable(c));
                seen << c;
            }
        }
        for (const char* other : {"Observ_Ventral", "FotoVentral", "Controle", ""}) {
            QVERIFY(!viewOfColumn(QLatin1String(other)));
            QVERIFY(!columnCaption(QLatin1String(other)));
        }
    }

    // Each box's unit is the one its view's report text prints after the value ("mt"/"m" or "cm"),
    // for every box the text quotes.
    void unitsAsTheReportsPrint()
    {
        const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
        int checked = 0;
        for (int i = 0; i < 6; ++i) {
            const View& v = views()[i];
            rules::ValuesRecord record;
            QHash<QString, QString> texts;
            for (int k = 0; k < v.boxes.size(); ++k) {
                const double value = 11.37 + k; // distinct texts, none inside another
                record.insert(v.boxes[k].column, value);
                texts.insert(v.boxes[k].column, brazil.toString(value, 'f', 2));
            }
            const QString report = rules::viewRules()[i].rule(record, brazil).reportText();
            for (const Box& b : v.boxes) {
                const QRegularExpression after(QRegularExpression::escape(texts[b.column]) +
                                               QStringLiteral(" (mt|m|cm)\\b"));
                const QRegularExpressionMatch m = after.match(report);
                if (!m.hasMatch()) continue; // not quoted in the text
                const Unit printed = m.captured(1) == QLatin1String("cm") ? Unit::Centimetre : Unit::Metre;
                QVERIFY2(printed == b.unit, qPrintable(b.column));
                ++checked;
            }
        }
        // All but the posterior apexes of the two profiles are quoted.
        QCOMPARE(checked, 23);
    }

    // A tab places each box and each heading in a cell of its own; the panel lists the boxes down each
    // column, left to right.
    void panelLayout()
    {
        for (const View& v : views()) {
            QSet<QPair<int, int>> cells;
            for (const Heading& h : v.headings)
                cells << qMakePair(h.cell.row, h.cell.column);
            for (const Box& b : v.boxes)
                cells << qMakePair(b.cell.row, b.cell.column);
            QCOMPARE(cells.size(), v.headings.size() + v.boxes.size());
        }
        QStringList ventral;
        for (const Box* b : boxesInPanelOrder(*findView(QStringLiteral("Face Ventral"))))
            ventral << b->panelCaption;
        QCOMPARE(ventral, (QStringList{"Acrômio — Direito", "Acrômio — Esquerdo", "E.I.A.S — Direito",
                                       "E.I.A.S — Esquerdo", "Cintura Escapular / Cintura Pélvica — Direito",
                                       "Cintura Escapular / Cintura Pélvica — Esquerdo", "Glabela"}));
    }
};

QTEST_GUILESS_MAIN(TestLandmarkCatalogue)
#include "tst_landmarkcatalogue.moc"
