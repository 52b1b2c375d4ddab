// The storage layer on both engines: the same cases run on SQLite and on PostgreSQL.
#include "StoreFixture.h"
#include "core/AppError.h"
#include "data/Tables.h"
#include "platform/dataset/Query.h"
#include "platform/dataset/Table.h"

#include <QFile>
#include <QSqlQuery>

namespace {

QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const AppError& e) {
        return e.message();
    }
    return {};
}

int countRows(Database& db, const QString& table)
{
    QSqlQuery q = db.run(QStringLiteral("SELECT count(*) FROM %1").arg(db.quoted(table)));
    return q.next() ? q.value(0).toInt() : -1;
}

void addClient(Table& t, int code, const QString& name)
{
    t.append();
    t.fieldByName("Codigo").setValue(code);
    t.fieldByName("Nome").setAsString(name);
    t.post();
}

QStringList searchNames(Database& db, const QString& typed)
{
    Query q(db);
    q.setSql(
        {"Select Codigo,Nome", "From Clientes", "Where Upper(Nome) Like Upper(:VarNome)", "Order By Nome"});
    q.setParam("VarNome", typed + "%");
    q.prepare();
    q.open();
    QStringList names;
    for (int i = 0; i < q.recordCount(); ++i)
        names << q.valueAt(i, "Nome").toString();
    return names;
}

} // namespace

class TestDataStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    // Every case runs once per engine.
    void initTestCase_data() { TestStore::addEngineColumn(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(TestStore::currentEngine()); }

    void newStoreHasItsFirstRows()
    {
        TestStore store;
        auto db = store.open();
        QCOMPARE(db->tables().size(), 11);
        QCOMPARE(evaluatorName(*db), QString("CLÍNICA TESTE"));
        QCOMPARE(countRows(*db, "Contador"), 1);
        QCOMPARE(countRows(*db, "TiposAvaliacao"), 1);
        QCOMPARE(countRows(*db, "Controle"), 0);
        QCOMPARE(countRows(*db, "Clientes"), 0);
        // The usual contact types, so that the first contact can have a type.
        Table tipos(*db, "Tipos.db");
        tipos.open();
        QStringList types;
        for (int i = 0; i < tipos.recordCount(); ++i)
            types << tipos.valueAt(i, "Tipo").toString();
        QCOMPARE(types, QStringList({"Telefone", "Celular", "E-mail", "WhatsApp"}));

        // Creating again changes nothing without the explicit flag; completing an existing store adds
        // no contact type to the list its users made.
        setEvaluatorName(*db, "OUTRO");
        db->run(QStringLiteral("DELETE FROM %1").arg(db->quoted("Tipos")));
        QVERIFY(errorOf([&] { createDataStore(store.alias, "X"); }).contains("nada foi alterado"));
        createDataStore(store.alias, "X", true);
        QCOMPARE(evaluatorName(*db), QString("OUTRO"));
        QCOMPARE(countRows(*db, "Contador"), 1);
        QCOMPARE(countRows(*db, "Tipos"), 0);
    }

    void appendEditCancelDelete()
    {
        TestStore store;
        auto db = store.open();
        Table t(*db, "Clientes.db");
        t.open();
        QCOMPARE(t.state(), DataSet::State::Browse);
        QVERIFY(t.isEmpty());

        t.append();
        QCOMPARE(t.state(), DataSet::State::Insert);
        t.fieldByName("Codigo").setValue(7);
        t.fieldByName("Nome").setAsString("JOSÉ D'ÁVILA");
        t.fieldByName("Idade").setAsString("31");
        t.fieldByName("Empresa").setAsString("28/02/1993");
        t.post();
        QCOMPARE(t.state(), DataSet::State::Browse);

        t.edit();
        t.fieldByName("Cidade").setAsString("SÃO PAULO");
        t.cancel();
        QCOMPARE(t.fieldByName("Cidade").asString(), QString());

        t.edit();
        t.fieldByName("Cidade").setAsString("SÃO PAULO");
        t.post();

        Table other(*db, "Clientes");
        other.open();
        QVERIFY(other.findKey(7));
        QCOMPARE(other.fieldByName("Nome").asString(), QString("JOSÉ D'ÁVILA"));
        QCOMPARE(other.fieldByName("Cidade").asString(), QString("SÃO PAULO"));
        QCOMPARE(other.fieldByName("Idade").asString(), QString("31"));
        QVERIFY(!other.findKey(8));
        QCOMPARE(other.fieldByName("Codigo").asInteger(), 7); // stays where it was

        t.remove();
        QVERIFY(t.isEmpty());
        QCOMPARE(countRows(*db, "Clientes"), 0);
    }

    // "First; while not Eof: Next" visits every row, and "Last; while not Bof: Prior" too.
    void walkingVisitsEveryRow()
    {
        TestStore store;
        auto db = store.open();
        Table t(*db, "Clientes.db");
        t.open();
        QVERIFY(t.bof() && t.eof());
        for (int code : {1, 2, 3}) {
            t.append();
            t.fieldByName("Codigo").setValue(code);
            t.fieldByName("Nome").setAsString(QString("CLIENTE %1").arg(code));
            t.post();
        }
        QList<int> forwards, backwards;
        for (t.first(); !t.eof(); t.next())
            forwards << t.fieldByName("Codigo").asInteger();
        for (t.last(); !t.bof(); t.prior())
            backwards << t.fieldByName("Codigo").asInteger();
        QCOMPARE(forwards, (QList<int>{1, 2, 3}));
        QCOMPARE(backwards, (QList<int>{3, 2, 1}));
    }

    void failuresCarryTranslatableTexts()
    {
        TestStore store;
        auto db = store.open();
        Table t(*db, "Clientes.db");
        t.open();
        addClient(t, 1, "ANA");

        // Required field: the row stays in Insert state, nothing is written.
        t.append();
        t.fieldByName("Codigo").setValue(2);
        QCOMPARE(errorOf([&] { t.post(); }), QString("Field 'Nome' must have a value"));
        QCOMPARE(t.state(), DataSet::State::Insert);
        t.cancel();

        // Key violation.
        t.append();
        t.fieldByName("Codigo").setValue(1);
        t.fieldByName("Nome").setAsString("OUTRA ANA");
        QVERIFY(errorOf([&] { t.post(); }).toUpper().contains("KEY VIOLATION"));
        QCOMPARE(t.state(), DataSet::State::Insert);
        t.cancel();

        // Too long: refused before anything is stored.
        t.edit();
        QVERIFY(errorOf([&] { t.fieldByName("Nome").setAsString(QString(41, 'A')); }).contains("40"));
        QCOMPARE(t.fieldByName("Nome").asString(), QString("ANA"));
        t.fieldByName("Nome").setAsString(QString(40, QChar(0x00C7))); // 40 non-ASCII letters fit
        t.post();

        // Invalid date and number texts.
        t.edit();
        QVERIFY(errorOf([&] { t.fieldByName("Idade").setAsString("3a"); }).contains("não é um número"));
        t.cancel();
        Table avaliador(*db, "Avaliador.db");
        avaliador.open();
        avaliador.append();
        QVERIFY(errorOf([&] {
                    avaliador.fieldByName("Data").setAsString("31/02/2020");
                }).contains("is not a valid date"));
        avaliador.fieldByName("Data").setAsString("29/02/2024");
        avaliador.post();
        QCOMPARE(avaliador.fieldByName("Data").asString(), QString("29/02/2024"));
        QVERIFY(avaliador.fieldByName("Codigo").asInteger() > 0); // the engine's auto-increment came back

        // Strict read of an empty field names it.
        QCOMPARE(errorOf([&] { t.fieldByName("Idade").asFloatStrict(); }),
                 QString("Field 'Idade' must have a value"));
        QCOMPARE(t.fieldByName("Idade").asFloat(), 0.0);
        QCOMPARE(countRows(*db, "Clientes"), 1);
    }

    // SQLite keeps a value in the type it was written with, whatever the column says; reading gives
    // the field's type all the same, or one clear error.
    void cellsWrittenWithAnotherTypeReadAsTheirField_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("error");
        QTest::newRow("integer in a text") << "Avaliador" << QVariant(123) << "123"
                                           << "";
        QTest::newRow("real in a text") << "Avaliador" << QVariant(1.5) << "1.5"
                                        << "";
        QTest::newRow("empty text") << "Avaliador" << QVariant(QString("")) << ""
                                    << "";
        QTest::newRow("typed date") << "Data" << QVariant(QString("2024-02-29")) << "29/02/2024"
                                    << "";
        QTest::newRow("date as typed") << "Data" << QVariant(QString("29/02/2024")) << "29/02/2024"
                                       << "";
        QTest::newRow("small integer too large") << "Comisao" << QVariant(40000) << ""
                                                 << "fora dos limites";
    }
    void cellsWrittenWithAnotherTypeReadAsTheirField()
    {
        if (TestStore::currentEngine() != "sqlite")
            QSKIP("PostgreSQL keeps every value in its column's type");
        QFETCH(QString, column);
        QFETCH(QVariant, written);
        QFETCH(QString, read);
        QFETCH(QString, error);
        TestStore store;
        auto db = store.open();
        db->run(QString("INSERT INTO Avaliador (%1) VALUES (:v)").arg(column), {{":v", written}});
        Table t(*db, "Avaliador.db");
        QCOMPARE(errorOf([&] { t.open(); }).contains(error), true);
        if (!error.isEmpty()) return;
        QCOMPARE(t.fieldByName(column).asString(), read);
        QCOMPARE(t.fieldByName(column).isNull(), read.isEmpty());
    }

    void nameSearch()
    {
        TestStore store;
        auto db = store.open();
        Table t(*db, "Clientes.db");
        t.open();
        const QStringList names{"SILVA",  "silvério",       "ÁLVARO",  "ALVES",      "ÇAIO",
                                "CARLOS", "MARIA DA SILVA", "O'BRIEN", "100% SAÚDE", "A_B",
                                "AXB",    "ÉDSON",          "EDUARDO", "ЖУКОВ"};
        int code = 0;
        for (const QString& n : names)
            addClient(t, ++code, n);

        QCOMPARE(searchNames(*db, ""),
                 QStringList({"100% SAÚDE", "A_B", "ÁLVARO", "ALVES", "AXB", "ÇAIO", "CARLOS", "ÉDSON",
                              "EDUARDO", "MARIA DA SILVA", "O'BRIEN", "SILVA", "silvério", "ЖУКОВ"}));
        QCOMPARE(searchNames(*db, "SI"), QStringList({"SILVA", "silvério"})); // prefix only, any case
        QCOMPARE(searchNames(*db, "SILVÉ"), QStringList({"silvério"})); // accented letters upper-case too
        QCOMPARE(searchNames(*db, "ál"), QStringList({"ÁLVARO"}));
        QCOMPARE(searchNames(*db, "%SILVA"),
                 QStringList({"MARIA DA SILVA", "SILVA"}));             // typed % is a wildcard
        QCOMPARE(searchNames(*db, "A_B"), QStringList({"A_B", "AXB"})); // so is _
        QCOMPARE(searchNames(*db, "O'B"), QStringList({"O'BRIEN"}));    // quotes are just text
        QCOMPARE(searchNames(*db, "'; DELETE FROM Clientes; --"), QStringList());
        QCOMPARE(searchNames(*db, "жу"), QStringList({"ЖУКОВ"}));
        QCOMPARE(searchNames(*db, QString(300, 'Z')), QStringList());
        QCOMPARE(countRows(*db, "Clientes"), names.size());
    }

    void examQueriesCompareExactTexts()
    {
        TestStore store;
        auto db = store.open();
        Table exams(*db, "ControleAvaliacao.db");
        exams.open();
        for (int client : {1, 10, 1, 2, 1}) {
            exams.append();
            exams.fieldByName("CodCliente").setValue(client);
            exams.fieldByName("Data").setValue(QDate(2026, 12, 1));
            exams.post();
        }
        Query q2(*db);
        q2.setSql(
            {"Select  * From ControleAvaliacao", "where CodCliente like :var1", "Order by Controle desc"});
        q2.setParam("var1", "1");
        q2.prepare();
        q2.open();
        QCOMPARE(q2.recordCount(), 3); // client 10 does not match "1"
        QList<int> numbers;
        for (int i = 0; i < q2.recordCount(); ++i)
            numbers << q2.valueAt(i, "Controle").toInt();
        QCOMPARE(numbers, QList<int>({5, 3, 1}));

        // Editable query on IMAGES with both parameters; blobs are read for the current record only.
        Table images(*db, "IMAGES.DB");
        images.open();
        const QByteArray photo(1 << 20, 'x');
        for (const QString& view : viewNames()) {
            images.append();
            images.fieldByName("Name").setValue(view);
            images.fieldByName("Codigo").setValue(1);
            images.fieldByName("Controle").setValue(5);
            images.fieldByName("Photo").setValue(QByteArray(photo + view.toUtf8()));
            images.post();
        }
        Query q1(*db);
        q1.setSql({"Select  * From Images", "where Codigo like :var1", "and Controle Like :var3"});
        q1.setParam("var1", "1");
        q1.setParam("var3", "5");
        q1.prepare();
        q1.open();
        QCOMPARE(q1.recordCount(), 6);
        QCOMPARE(q1.fieldByName("Name").asString(), QString("Perfil Direito"));
        QCOMPARE(q1.fieldByName("Photo").asBytes(), photo + QByteArray("Perfil Direito"));
        QVERIFY(q1.valueAt(1, "Photo").isNull());
        q1.next();
        QCOMPARE(q1.fieldByName("Photo").asBytes(), photo + QByteArray("Perfil Esquerdo"));
        q1.edit();
        q1.fieldByName("Zoom").setAsString("Fit");
        q1.post();
        QVERIFY(images.locate("Name", "Perfil Esquerdo"));
        images.refresh();
        QVERIFY(images.locate("Name", "Perfil Esquerdo"));
        QCOMPARE(images.fieldByName("Zoom").asString(), QString("Fit"));

        // A parameter without a value is refused before the query runs.
        Query q3(*db);
        q3.setSql({"Select  * From FaceVentral", "where CodCliente like :var1", "and Controle Like :var2"});
        q3.setParam("var1", "1");
        QVERIFY(!errorOf([&] { q3.prepare(); }).isEmpty());
    }

    void clientCodes()
    {
        TestStore store;
        auto db = store.open();
        QCOMPARE(nextClientCode(*db), 1); // empty counter table counts as 0
        QCOMPARE(countRows(*db, "Controle"), 1);
        QCOMPARE(nextClientCode(*db), 2); // a code taken and not used is still consumed
        QCOMPARE(nextClientCode(*db), 3);
    }

    // The evaluation number continues the counter the store holds, and an empty counter table starts
    // again at 1.
    void evaluationNumbers()
    {
        TestStore store;
        auto db = store.open();
        db->run(
            QStringLiteral("UPDATE %1 SET %2 = 41").arg(db->quoted("Contador"), db->quoted("ContadorFoto")));
        QCOMPARE(nextEvaluationNumber(*db), 42);
        QCOMPARE(nextEvaluationNumber(*db), 43);
        QCOMPARE(countRows(*db, "Contador"), 1);
        db->run(QStringLiteral("DELETE FROM %1").arg(db->quoted("Contador")));
        QCOMPARE(nextEvaluationNumber(*db), 1);
        QCOMPARE(countRows(*db, "Contador"), 1);
        QCOMPARE(nextClientCode(*db), 1); // the two counters are separate
    }

    void tablesAreAddressedByFileName()
    {
        TestStore store;
        auto db = store.open();
        Table t(*db, "Clientes.db");
        t.open();
        addClient(t, 1, "ANA");
        addClient(t, 2, "\"DELETE FROM \"Contador.db\"\""); // a quoted file name inside a value stays a value
        Query q(*db);
        q.setSql({"DELETE FROM \"Clientes.db\""});
        QCOMPARE(q.execSql(), 2);
        QCOMPARE(countRows(*db, "Clientes"), 0);
        QCOMPARE(countRows(*db, "Contador"), 1);
        QCOMPARE(nextClientCode(*db), 1); // emptying the clients leaves the counter alone
    }

    void lookupsAndMasterDetail()
    {
        TestStore store;
        auto db = store.open();
        // The store's first types: "Telefone", "Celular", "E-mail", "WhatsApp".
        Table clients(*db, "Clientes.db");
        clients.open();
        addClient(clients, 1, "ANA");
        addClient(clients, 2, "BRUNO");
        Table contacts(*db, "Contatos.db");
        contacts.addLookupField("Tipo", "CodTipo", "Tipos.db", "Codigo", "Tipo", 30);
        contacts.setMaster(&clients, "Codigo", "CodCliente");
        clients.first();
        contacts.open();
        QCOMPARE(contacts.lookupChoices("Tipo"), QStringList({"Telefone", "Celular", "E-mail", "WhatsApp"}));
        contacts.append();
        QCOMPARE(contacts.fieldByName("CodCliente").asInteger(), 1);
        contacts.fieldByName("Tipo").setValue("E-mail");
        contacts.fieldByName("Contato").setValue("ana@example.com");
        contacts.post();
        QCOMPARE(contacts.fieldByName("CodTipo").asInteger(), 3);
        QCOMPARE(contacts.fieldByName("Tipo").asString(), QString("E-mail"));
        clients.next();
        QVERIFY(contacts.isEmpty());
        clients.first();
        QCOMPARE(contacts.recordCount(), 1);

        // The record layer's Delete removes the row only; deleting a client is the data layer's.
        clients.remove();
        QCOMPARE(countRows(*db, "Contatos"), 1);
    }

    void rowLocks()
    {
        TestStore store;
        auto db1 = store.open();
        auto db2 = store.open(); // a second workstation
        Table a(*db1, "Clientes.db"), b(*db2, "Clientes.db");
        a.open();
        addClient(a, 1, "ANA");
        addClient(a, 2, "BRUNO");
        b.open();

        a.first();
        a.edit();
        b.first();
        QVERIFY(errorOf([&] { b.edit(); }).contains("Record locked by another user."));
        QVERIFY(errorOf([&] { b.remove(); }).contains("Record locked by another user."));
        QCOMPARE(b.state(), DataSet::State::Browse);
        b.next();
        b.edit(); // other rows stay free
        b.cancel();
        a.fieldByName("Nome").setValue("ANA MARIA");
        a.post();
        b.first();
        b.edit(); // released by Post, and Edit reads the row as it is now
        QCOMPARE(b.fieldByName("Nome").asString(), QString("ANA MARIA"));
        QVERIFY(errorOf([&] { a.edit(); }).contains("Record locked by another user."));
        b.close(); // released by Close
        a.edit();
        a.cancel();
    }

    // Two windows of one workstation share its connection: the engine alone would grant both the row,
    // and one window's release would free the other's.
    void rowLocksWithinOneConnection()
    {
        TestStore store;
        auto db = store.open();
        auto other = store.open();
        Table a(*db, "Clientes.db"), b(*db, "Clientes.db"), elsewhere(*other, "Clientes.db");
        a.open();
        addClient(a, 1, "ANA");
        b.open();
        elsewhere.open();

        a.first();
        a.edit();
        b.first();
        QVERIFY(errorOf([&] { b.edit(); }).contains("Record locked by another user."));
        QVERIFY(errorOf([&] { b.remove(); }).contains("Record locked by another user."));
        QCOMPARE(b.state(), DataSet::State::Browse);
        // b's refused attempts must not have released a's lock.
        elsewhere.first();
        QVERIFY(errorOf([&] { elsewhere.edit(); }).contains("Record locked by another user."));
        a.cancel();
        b.edit();
        QVERIFY(errorOf([&] { a.edit(); }).contains("Record locked by another user."));
        b.cancel();
        elsewhere.edit();
        elsewhere.cancel();
    }

    void rowDeletedElsewhereIsNeverConfused()
    {
        TestStore store;
        auto db1 = store.open();
        auto db2 = store.open();
        Table a(*db1, "Clientes.db"), b(*db2, "Clientes.db");
        a.open();
        addClient(a, 1, "ANA");
        addClient(a, 2, "BRUNO");
        b.open();
        QVERIFY(b.findKey(1));
        a.first();
        a.remove();
        addClient(a, 3, "CARLA");

        QVERIFY(errorOf([&] { b.edit(); }).contains("excluído por outro usuário"));
        QCOMPARE(b.state(), DataSet::State::Browse);
        b.remove(); // already gone: nothing else is touched
        a.refresh();
        QCOMPARE(a.recordCount(), 2);
        QVERIFY(a.findKey(2));
        QCOMPARE(a.fieldByName("Nome").asString(), QString("BRUNO"));
        QVERIFY(a.findKey(3));
        QCOMPARE(a.fieldByName("Nome").asString(), QString("CARLA"));
    }

    void missingPiecesGiveOneClearError()
    {
        const QString engine = TestStore::currentEngine();
        {
            TestStore store(engine, false); // no directory, or a database without the tables
            QVERIFY(errorOf([&] {
                        store.open();
                    }).contains(engine == "sqlite" ? "não existe" : "não foi encontrada"));
        }
        // Needs no server: the same on every row.
        AliasConfig nowhere{
            AliasConfig::Engine::PostgreSql, {}, "host=/nonexistent port=1 dbname=x connect_timeout=2"};
        QVERIFY(errorOf([&] { openDataStore(nowhere); }).contains("servidor de dados"));
        if (engine != "sqlite") return;

        // The embedded engine's own files.
        {
            TestStore store;
            QVERIFY(QFile::remove(store.directory() + "/IMAGES.DB"));
            QVERIFY(errorOf([&] { store.open(); }).contains("IMAGES.DB"));
        }
        {
            TestStore store;
            QFile f(store.directory() + "/Tipos.db");
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("this is not a table file at all, just text padding to make it long enough............");
            f.close();
            QVERIFY(!errorOf([&] { store.open(); }).isEmpty());
        }
        {
            TestStore store;
            QVERIFY(errorOf([&] { Database::openSqlite(store.directory(), {}); }).contains("1 a 11 tabelas"));
        }
    }
};

QTEST_GUILESS_MAIN(TestDataStore)
#include "tst_datastore.moc"
