// The exams as a table for spreadsheets: what is read from the store, and the CSV read back by an
// independent reader (Python's csv module) in both styles, through the installation's tool too.
#include "data/InstallationSettings.h"
#include "tests/data/StoreFixture.h"
#include "tests/workspace/ExamStoreFixture.h"
#include "tools/demo/PosturePhotograph.h"
#include "workspace/ExamValuesTable.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kObservation = QStringLiteral("Disse: \"dói\"; às vezes,\nà noite");

// Two clients, three exams: accents, quotes, separators and line breaks in texts, empty values, a
// client without a birth date. Returns the first exam.
int fillStore(Database& db)
{
    insertRow(db, QStringLiteral("Clientes.db"),
              {{QStringLiteral("Codigo"), 7},
               {QStringLiteral("Nome"), QStringLiteral("JOÃO D'ÁVILA; \"JOCA\"")},
               {QStringLiteral("Sexo"), QStringLiteral("Masculino")},
               {QStringLiteral("Empresa"), QStringLiteral("10/03/1980")}});
    insertRow(db, QStringLiteral("Clientes.db"),
              {{QStringLiteral("Codigo"), 3},
               {QStringLiteral("Nome"), QStringLiteral("ANA")},
               {QStringLiteral("Sexo"), QStringLiteral("Feminino")}});
    const int first = addExam(db, 7, QDate(2025, 3, 9),
                              {{QStringLiteral("Avaliador"), QStringLiteral("DRA. LÚCIA")},
                               {QStringLiteral("NumeroAvaliacao"), 12},
                               {QStringLiteral("AcromioDireito"), 1.45},
                               {QStringLiteral("Glabela"), 0.30000000000000004},
                               {QStringLiteral("DiferencaAcromio"), -0.05},
                               {QStringLiteral("ResultadoVentral"), kObservation}});
    addExam(db, 7, QDate(2026, 3, 10), {{QStringLiteral("AcromioDireito"), 2.0}});
    addExam(db, 3, QDate(2026, 1, 2), {});
    return first;
}

// The CSV as Python's csv module reads it: rows of cells.
QList<QStringList> readWithPython(const QString& file, const QString& delimiter)
{
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv, json, sys\n"
                            "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline=''), "
                            "delimiter=sys.argv[2]))\n"
                            "print(json.dumps(rows))"),
             file, delimiter});
    p.waitForFinished(30000);
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

QString cell(const QList<QStringList>& rows, int row, const QString& column)
{
    return rows.value(row).value(rows.value(0).indexOf(column));
}

} // namespace

class TestExamValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsEveryExam_data() { TestStore::addEngineColumn(); }
    void readsEveryExam()
    {
        QFETCH(QString, engine);
        SKIP_UNAVAILABLE_ENGINE(engine);
        TestStore store(engine);
        auto db = store.open();
        fillStore(*db);
        const ExamValuesTable all = readExamValues(*db);
        QCOMPARE(all.rows.size(), 3);
        QCOMPARE(all.header.mid(0, 7), (QStringList{"Código", "Nome", "Sexo", "Idade no exame",
                                                    "Data do exame", "Número da avaliação", "Avaliador"}));
        for (const char* column : {"ApicePosteriorPrumo", "ApiceTorax", "AVL_PavilhaoAuditivo",
                                   "DiferencaAcromio", "ResultadoPerfil", "ResultadoFlexaoPerfil"})
            QVERIFY2(all.header.contains(QLatin1String(column)), column);
        // By client code, then exam number.
        QCOMPARE(all.rows[0][0].toDouble(), 3.0);
        QCOMPARE(all.rows[1][0].toDouble(), 7.0);
        // The age at each exam from the birth date; none without one.
        QCOMPARE(all.rows[1][3].toDouble(), 44.0);
        QCOMPARE(all.rows[2][3].toDouble(), 46.0);
        QVERIFY(all.rows[0][3].isNull());
        QCOMPARE(all.rows[1][4].toDate(), QDate(2025, 3, 9));
        const ExamValuesTable one = readExamValues(*db, QStringLiteral("7"));
        QCOMPARE(one.rows.size(), 2);
    }

    // Both styles read back by an independent reader: every text, number, date and empty value.
    void csvReadBack_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("acromio");
        QTest::addColumn<QString>("glabela");
        QTest::addColumn<QString>("difference");
        // How the value columns are headed: caption, view and unit for people, names for statistics.
        QTest::addColumn<QStringList>("headings");
        QTest::newRow("Brazilian") << int(CsvStyle::Brazilian) << ";"
                                   << "1,45"
                                   << "0,3"
                                   << "-0,05"
                                   << QStringList{"Acrômio Direito — Face Ventral (m)",
                                                  "Glabela — Face Ventral (cm)",
                                                  "Diferença entre os Acrômios — Face Ventral (m)",
                                                  "Laudo — Face Ventral",
                                                  "Pavilhão Auditivo ao prumo — Perfil Direito (cm)",
                                                  "Pavilhão Auditivo — Perfil Esquerdo (cm)"};
        QTest::newRow("C") << int(CsvStyle::C) << ","
                           << "1.45"
                           << "0.3"
                           << "-0.05" << QStringList{"AcromioDireito",       "Glabela",
                                                     "DiferencaAcromio",     "ResultadoVentral",
                                                     "AVL_PavilhaoAuditivo", "PavilhaoAuditivo_E"};
    }
    void csvReadBack()
    {
        QFETCH(int, style);
        QFETCH(QString, delimiter);
        QFETCH(QString, acromio);
        QFETCH(QString, glabela);
        QFETCH(QString, difference);
        QFETCH(QStringList, headings);
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        TestStore store(QStringLiteral("sqlite"));
        auto db = store.open();
        fillStore(*db);
        const QByteArray csv = toCsv(readExamValues(*db), CsvStyle(style));
        QCOMPARE(csv.startsWith("\xEF\xBB\xBF"), CsvStyle(style) == CsvStyle::Brazilian);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("v.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(csv);
        file.close();

        const QList<QStringList> rows = readWithPython(file.fileName(), delimiter);
        QCOMPARE(rows.size(), 4);
        for (const QStringList& row : rows)
            QCOMPARE(row.size(), rows[0].size());
        QCOMPARE(cell(rows, 2, QStringLiteral("Nome")), QStringLiteral("JOÃO D'ÁVILA; \"JOCA\""));
        QCOMPARE(QSet<QString>(rows[0].begin(), rows[0].end()).size(), rows[0].size());
        for (const QString& h : headings)
            QVERIFY2(rows[0].contains(h), qPrintable(h));
        QCOMPARE(cell(rows, 2, headings[3]), kObservation);
        QCOMPARE(cell(rows, 2, QStringLiteral("Avaliador")), QStringLiteral("DRA. LÚCIA"));
        QCOMPARE(cell(rows, 2, headings[0]), acromio);
        QCOMPARE(cell(rows, 2, headings[1]), glabela);
        QCOMPARE(cell(rows, 2, headings[2]), difference);
        QCOMPARE(cell(rows, 2, QStringLiteral("Data do exame")), QStringLiteral("09/03/2025"));
        QCOMPARE(cell(rows, 2, QStringLiteral("Número da avaliação")), QStringLiteral("12"));
        QCOMPARE(cell(rows, 3, headings[0]), QStringLiteral("2"));
        QCOMPARE(cell(rows, 1, QStringLiteral("Idade no exame")), QString());
        QCOMPARE(cell(rows, 1, headings[3]), QString());
    }

    // The postural angles as columns after the values and before the report texts, headed as the
    // values in each style, read back by Python's csv module; an exam without points leaves them empty.
    void angleColumns_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("shoulders"); // the ventral acromions' column
        QTest::addColumn<QString>("backShoulders");
        QTest::addColumn<QChar>("decimal");
        QTest::newRow("Brazilian") << int(CsvStyle::Brazilian) << ";"
                                   << "Alinhamento horizontal dos acrômios — Face Ventral (°)"
                                   << "Alinhamento horizontal dos acrômios — Face Posterior (°)"
                                   << QChar(',');
        QTest::newRow("C") << int(CsvStyle::C) << ","
                           << "AlinhamentoHorizontalAcromios_ventral"
                           << "AlinhamentoHorizontalAcromios_posterior" << QChar('.');
    }
    void angleColumns()
    {
        QFETCH(int, style);
        QFETCH(QString, delimiter);
        QFETCH(QString, shoulders);
        QFETCH(QString, backShoulders);
        QFETCH(QChar, decimal);
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        TestStore store(QStringLiteral("sqlite"));
        auto db = store.open();
        const int marked = fillStore(*db);
        demo::Posture posture;
        posture.rightShoulderDrop = 3.0;
        const QString ventral = QStringLiteral("Face Ventral");
        const exam::ExamPostures postures{{ventral, demo::renderPosturePhotograph(ventral, posture).truth}};
        const ExamValuesTable table = readExamValues(
            *db, {}, [&](int exam) { return exam == marked ? postures : exam::ExamPostures{}; });

        // After every landmark and derived value, before the report texts.
        const qsizetype first = table.header.indexOf(exam::angleColumns().first().column);
        QVERIFY(first > 0);
        QVERIFY(exam::columnCaption(table.header[first - 1]));
        QVERIFY(!exam::columnCaption(table.header[first + exam::angleColumns().size()]));
        QVERIFY(exam::viewOfColumn(table.header[first + exam::angleColumns().size()]));

        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("v.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(toCsv(table, CsvStyle(style)));
        file.close();
        const QList<QStringList> rows = readWithPython(file.fileName(), delimiter);
        QCOMPARE(rows.size(), 4);
        for (const QStringList& row : rows)
            QCOMPARE(row.size(), rows[0].size());
        QCOMPARE(QSet<QString>(rows[0].begin(), rows[0].end()).size(), rows[0].size());
        const exam::PostureResult expected =
            exam::analysePosture(*exam::findProtocol(ventral), postures.value(ventral));
        double degrees = 0;
        for (const exam::AngleValue& a : expected.angles)
            if (a.id == QLatin1String("AlinhamentoHorizontalAcromios")) degrees = a.degrees;
        QVERIFY(degrees < -1);
        // The marked exam is client 7's first: row 2 (row 1 is client 3's).
        QCOMPARE(cell(rows, 2, shoulders),
                 QString::number(degrees, 'g', 15).replace(QLatin1Char('.'), decimal));
        QCOMPARE(cell(rows, 2, backShoulders), QString());
        QCOMPARE(cell(rows, 3, shoulders), QString());
        QCOMPARE(cell(rows, 1, shoulders), QString());
    }

    // A text a spreadsheet would run as a formula (a client's name, the evaluator, a report) stays
    // text, by a leading apostrophe; a number, negative or not, stays a number.
    void formulasStayText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("hyperlink") << QVariant(QStringLiteral("=HYPERLINK(\"http://x.example\";\"abrir\")"))
                                   << "'=HYPERLINK(\"http://x.example\";\"abrir\")";
        QTest::newRow("plus") << QVariant(QStringLiteral("+1+1")) << "'+1+1";
        QTest::newRow("at") << QVariant(QStringLiteral("@SUM(1)")) << "'@SUM(1)";
        QTest::newRow("minus") << QVariant(QStringLiteral("-2+3")) << "'-2+3";
        QTest::newRow("tab") << QVariant(QStringLiteral("\t=1")) << "'\t=1";
        QTest::newRow("plain name") << QVariant(QStringLiteral("ANA = BIA")) << "ANA = BIA";
        QTest::newRow("negative number") << QVariant(-2.5) << "-2,5";
    }
    void formulasStayText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, written);
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        const ExamValuesTable table{{QStringLiteral("Nome")}, {{value}}};
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("v.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(toCsv(table, CsvStyle::Brazilian));
        file.close();
        QCOMPARE(cell(readWithPython(file.fileName(), QStringLiteral(";")), 1, QStringLiteral("Nome")),
                 written);
    }

    // The installation's tool: one client or all, either style, and a clear refusal of a bad option.
    void command()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        TestStore store(QStringLiteral("sqlite"));
        {
            auto db = store.open();
            fillStore(*db);
        }
        QTemporaryDir dir;
        InstallationSettings settings(dir.filePath(QStringLiteral("aprumeta.ini")));
        settings.setAlias(store.alias);
        settings.sync();
        const auto setup = [&](const QStringList& arguments) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("APRUMETA_CONFIG"), settings.path());
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(APRUMETA_SETUP_PROGRAM), arguments);
            p.waitForFinished(60000);
            return p.exitCode();
        };
        const QString one = dir.filePath(QStringLiteral("joao.csv"));
        QCOMPARE(setup({QStringLiteral("export-values"), QStringLiteral("--client"), QStringLiteral("7"),
                        QStringLiteral("--locale"), QStringLiteral("C"), one}),
                 0);
        const QList<QStringList> rows = readWithPython(one, QStringLiteral(","));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(cell(rows, 1, QStringLiteral("AcromioDireito")), QStringLiteral("1.45"));
        const QString all = dir.filePath(QStringLiteral("todos.csv"));
        QCOMPARE(setup({QStringLiteral("export-values"), all}), 0);
        const QList<QStringList> brazilian = readWithPython(all, QStringLiteral(";"));
        QCOMPARE(brazilian.size(), 4);
        QCOMPARE(cell(brazilian, 3, QStringLiteral("Acrômio Direito — Face Ventral (m)")),
                 QStringLiteral("2"));
        QCOMPARE(setup({QStringLiteral("export-values"), QStringLiteral("--locale"), QStringLiteral("fr"),
                        dir.filePath(QStringLiteral("x.csv"))}),
                 1);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("x.csv"))));
    }
};

QTEST_MAIN(TestExamValues)
#include "tst_examvalues.moc"
