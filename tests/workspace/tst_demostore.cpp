// The demonstration store of `aprumeta-setup create --demo`, on each engine: it opens in the workspace
// with its clients, exams, photographs and evaluated reports, and never enters a store with clients.
#include "exam/LandmarkCatalogue.h"
#include "platform/imageview/DBImage.h"
#include "tests/workspace/WorkspaceFixture.h"
#include "tools/demo/DemoStore.h"

#include <QProcess>
#include <QTemporaryDir>

class TestDemoStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QProcess* setup(const QString& config, const QStringList& arguments)
    {
        auto* p = new QProcess(this);
        p->start(QStringLiteral(APRUMETA_SETUP_PROGRAM),
                 QStringList{QStringLiteral("--config"), config} + arguments);
        p->waitForFinished(120000);
        return p;
    }

private Q_SLOTS:
    void opensInTheWorkspace_data() { TestStore::addEngineColumn(); }
    void opensInTheWorkspace()
    {
        QFETCH(QString, engine);
        SKIP_UNAVAILABLE_ENGINE(engine);
        TestStore store(engine, false);
        const QString config = m_dir.filePath(engine + QStringLiteral(".ini"));
        const QStringList where = engine == QLatin1String("sqlite")
                                      ? QStringList{QStringLiteral("--sqlite"), store.alias.directory}
                                      : QStringList{QStringLiteral("--postgresql"), store.alias.connection};
        const QStringList create = QStringList{QStringLiteral("create")} + where +
                                   QStringList{QStringLiteral("--evaluator"), QStringLiteral("CLÍNICA TESTE"),
                                               QStringLiteral("--demo")};
        QProcess* made = setup(config, create);
        QVERIFY2(made->exitCode() == 0, made->readAllStandardError().constData());

        auto db = store.open();
        ScriptedInteraction script;
        scriptClientPick(script, demo::kClient);
        TAvaliadorArticular w(*db);
        w.show();
        QCoreApplication::processEvents();
        QCOMPARE(w.Query2->recordCount(), 2);
        QCOMPARE(w.Query1->recordCount(), 6);
        for (int row = 0; row < 6; ++row) {
            w.Query1->setRecNo(row);
            QVERIFY(!w.Query1->fieldByName(QStringLiteral("Photo")).asBytes().isEmpty());
        }
        for (const exam::View& view : exam::views()) {
            QVERIFY2(!w.Query3->fieldByName(view.reportColumn).asString().isEmpty(), qPrintable(view.name));
            QVERIFY2(!w.Query3->fieldByName(view.photoColumn).asBytes().isEmpty(), qPrintable(view.name));
        }
        QCOMPARE(w.Query3->fieldByName(QStringLiteral("Avaliador")).asString(),
                 QStringLiteral("CLÍNICA TESTE"));
        for (DBImage* t : w.thumbnails)
            QVERIFY(!t->image().isNull());
        // Its boxes come from the markers' points, kept with each photograph.
        exam::ExamSession session(*db);
        QCOMPARE(session.postures(w.currentExam().toInt()).size(), 6);
        QCOMPARE(session.boxesFromPoints(w.currentExam().toInt(), QStringLiteral("Face Ventral")).size(),
                 exam::findView(QStringLiteral("Face Ventral"))->boxes.size());
        QVERIFY(script.messages().isEmpty());
        w.close();

        // The second client's exam waits to be measured: photographs, no values yet.
        ScriptedInteraction other;
        scriptClientPick(other, demo::kOtherClient);
        TAvaliadorArticular second(*db);
        second.show();
        QCoreApplication::processEvents();
        QCOMPARE(second.Query2->recordCount(), 1);
        QCOMPARE(second.Query1->recordCount(), 6);
        QVERIFY(second.Query3->fieldByName(QStringLiteral("ResultadoVentral")).asString().isEmpty());
        second.close();

        // Demonstration data never enters a store that has clients.
        QProcess* again = setup(config, create + QStringList{QStringLiteral("--complete-existing")});
        QVERIFY(again->exitCode() != 0);
        QVERIFY(QString::fromUtf8(again->readAllStandardError()).contains(QStringLiteral("já tem clientes")));
        auto rows = db->select(QStringLiteral("SELECT COUNT(*) FROM \"ControleAvaliacao.db\""));
        QVERIFY(rows->next());
        QCOMPARE(rows->value(0).toInt(), 3);
    }
};

QTEST_MAIN(TestDemoStore)
#include "tst_demostore.moc"
