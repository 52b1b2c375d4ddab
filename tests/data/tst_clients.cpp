// What the data layer does with clients: the name search, the deletion of a client with everything
// kept under its code, the question that says what goes, and the contacts put back on a cancel.
// Storage cases run on SQLite and on PostgreSQL.
#include "StoreFixture.h"
#include "core/AppError.h"
#include "data/ClientErasure.h"
#include "data/ClientSearch.h"
#include "data/ContactSnapshot.h"
#include "data/Tables.h"
#include "platform/dataset/Query.h"
#include "platform/dataset/Table.h"

#include <QSqlQuery>

namespace {

QStringList searchNames(Database& db, const QString& typed)
{
    const ClientSearch search = clientSearch(db, typed);
    Query q(db);
    q.setSql(search.sql);
    for (const auto& [name, value] : search.parameters)
        q.setParam(name, value);
    q.open();
    QStringList names;
    for (int i = 0; i < q.recordCount(); ++i)
        names << q.valueAt(i, "Nome").toString();
    return names;
}

int rowsOf(Database& db, const QString& table, const QString& column = {}, int code = 0)
{
    const TableDef& t = db.table(table);
    const QString where =
        column.isEmpty() ? QString() : QStringLiteral(" WHERE %1 = :c").arg(db.quoted(column));
    QSqlQuery q = db.run(QStringLiteral("SELECT count(*) FROM %1%2").arg(db.quoted(t.name), where),
                         column.isEmpty() ? QVariantMap{} : QVariantMap{{":c", code}});
    return q.next() ? q.value(0).toInt() : -1;
}

void insert(Database& db, const QString& table, const QVariantMap& values)
{
    Table t(db, table);
    t.open();
    t.append();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        t.fieldByName(it.key()).setValue(it.value());
    t.post();
}

// A client with `exams` exams of six photograph records each (`photos` of them holding a
// photograph), its values record per exam and `contacts` contacts.
void addClientWithEverything(Database& db, int code, const QString& name, int exams, int photos, int contacts)
{
    insert(db, "Clientes.db", {{"Codigo", code}, {"Nome", name}});
    for (int c = 0; c < contacts; ++c)
        insert(db, "Contatos.db",
               {{"CodCliente", code}, {"CodTipo", 1}, {"Contato", QString("%1-%2").arg(code).arg(c)}});
    int photographed = 0;
    for (int e = 0; e < exams; ++e) {
        insert(db, "ControleAvaliacao.db", {{"CodCliente", code}, {"CodAvaliacao", 1}});
        QSqlQuery last = db.run(QStringLiteral("SELECT max(%1) FROM %2")
                                    .arg(db.quoted("Controle"), db.quoted("ControleAvaliacao")));
        last.next();
        const int exam = last.value(0).toInt();
        for (const QString& view : viewNames()) {
            QVariantMap row{{"Name", view}, {"Codigo", code}, {"Nome", name}, {"Controle", exam}};
            if (photographed < photos) {
                row["Photo"] = QByteArray("\xFF\xD8 jpeg", 7);
                ++photographed;
            }
            insert(db, "IMAGES.DB", row);
        }
        insert(db, "FaceVentral.db", {{"CodCliente", code}, {"Controle", exam}, {"Observ_Perfil", "ok"}});
    }
}

// Rows under the client's code, table by table, the client row included.
QList<int> rowsUnder(Database& db, int code)
{
    QList<int> out{rowsOf(db, "Clientes.db", "Codigo", code)};
    for (const ClientKey& key : clientOwnedTables())
        out << rowsOf(db, key.table, key.column, code);
    return out;
}

QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const AppError& e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestClients : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void initTestCase_data() { TestStore::addEngineColumn(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(TestStore::currentEngine()); }

    // Every typed word must begin a word of the name, case and accents aside; the order stays the
    // names' order.
    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("nothing typed lists all")
            << ""
            << QStringList({"ÁLVARO", "ANA-MARIA D'ÁVILA", "ÇAIO", "JOÃO SILVA", "MARIA JOSÉ DA SILVA",
                            "MARIANA", "O'BRIEN", "SILVANA", "silvério", "ЖУКОВ"});
        QTest::newRow("words without accents") << "maria jose" << QStringList({"MARIA JOSÉ DA SILVA"});
        QTest::newRow("a later word")
            << "silva" << QStringList({"JOÃO SILVA", "MARIA JOSÉ DA SILVA", "SILVANA"});
        QTest::newRow("accents typed, none stored")
            << "SÍLVA" << QStringList({"JOÃO SILVA", "MARIA JOSÉ DA SILVA", "SILVANA"});
        QTest::newRow("accent stored, none typed") << "silverio" << QStringList({"silvério"});
        QTest::newRow("cedilla") << "caio" << QStringList({"ÇAIO"});
        QTest::newRow("any order") << "da maria" << QStringList({"MARIA JOSÉ DA SILVA"});
        QTest::newRow("every word must match") << "maria joao" << QStringList();
        QTest::newRow("start of a word only") << "ilva" << QStringList();
        QTest::newRow("after a hyphen")
            << "maria d" << QStringList({"ANA-MARIA D'ÁVILA", "MARIA JOSÉ DA SILVA"});
        QTest::newRow("after an apostrophe") << "avila" << QStringList({"ANA-MARIA D'ÁVILA"});
        QTest::newRow("apostrophe typed") << "o'b" << QStringList({"O'BRIEN"});
        QTest::newRow("wildcard within a word")
            << "m_ria" << QStringList({"ANA-MARIA D'ÁVILA", "MARIA JOSÉ DA SILVA", "MARIANA"});
        QTest::newRow("other scripts") << "жу" << QStringList({"ЖУКОВ"});
        QTest::newRow("statement text is only text") << "'; DELETE FROM Clientes; --" << QStringList();
        QTest::newRow("long text") << QString(300, 'Z') << QStringList();
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        TestStore store;
        auto db = store.open();
        int code = 0;
        for (const char* n : {"MARIA JOSÉ DA SILVA", "JOÃO SILVA", "silvério", "SILVANA", "ÁLVARO", "ÇAIO",
                              "ANA-MARIA D'ÁVILA", "O'BRIEN", "MARIANA", "ЖУКОВ"})
            insert(*db, "Clientes.db", {{"Codigo", ++code}, {"Nome", QString::fromUtf8(n)}});
        QCOMPARE(searchNames(*db, typed), names);
        QCOMPARE(rowsOf(*db, "Clientes.db"), code);
    }

    // Deleting a client leaves no row under its code in any table, and every other client's rows.
    void deleteClientTakesEverything()
    {
        TestStore store;
        auto db = store.open();
        addClientWithEverything(*db, 1, "MARIA JOSÉ DA SILVA", 2, 12, 1);
        addClientWithEverything(*db, 2, "JOÃO", 1, 3, 2);
        const QList<int> before = rowsUnder(*db, 2);
        QCOMPARE(before, QList<int>({1, 2, 1, 6, 1}));

        const ClientHoldings h = clientHoldings(*db, 1);
        QCOMPARE(clientDeletionQuestion("MARIA JOSÉ DA SILVA", h),
                 QString("Excluir MARIA JOSÉ DA SILVA e 2 exames, 12 fotografias e 1 contato?"));
        QCOMPARE(clientHoldings(*db, 2).photographs, 3);

        deleteClient(*db, 1);
        QCOMPARE(rowsUnder(*db, 1), QList<int>({0, 0, 0, 0, 0}));
        QCOMPARE(rowsUnder(*db, 2), before);
        // A client already gone is no error; nothing else changes.
        deleteClient(*db, 1);
        QCOMPARE(rowsUnder(*db, 2), before);
    }

    // A row of the client held by another workstation refuses the whole deletion.
    void deleteClientRefusedWhileHeld()
    {
        TestStore store;
        auto db = store.open();
        auto other = store.open();
        addClientWithEverything(*db, 1, "ANA", 1, 6, 1);
        Table photos(*other, "IMAGES.DB");
        photos.open();
        photos.last();
        photos.edit();
        QVERIFY(errorOf([&] { deleteClient(*db, 1); }).contains("Record locked by another user."));
        QCOMPARE(rowsUnder(*db, 1), QList<int>({1, 1, 1, 6, 1}));
        photos.cancel();
        deleteClient(*db, 1);
        QCOMPARE(rowsUnder(*db, 1), QList<int>({0, 0, 0, 0, 0}));
        // The locks the deletion took are gone with it.
        Table clients(*other, "Clientes.db");
        clients.open();
        insert(*db, "Clientes.db", {{"Codigo", 2}, {"Nome", "BIA"}});
        clients.refresh();
        clients.edit();
        clients.cancel();
    }

    // Deleting every client takes every row kept under a client code, also those of clients deleted
    // before, and keeps the client-code counter and the store's own rows.
    void deleteAllClients()
    {
        TestStore store;
        auto db = store.open();
        QCOMPARE(nextClientCode(*db), 1);
        QCOMPARE(nextClientCode(*db), 2);
        addClientWithEverything(*db, 1, "ANA", 1, 6, 1);
        addClientWithEverything(*db, 2, "BIA", 2, 1, 0);
        insert(*db, "Contatos.db", {{"CodCliente", 99}, {"Contato", "left by an old deletion"}});
        const ClientHoldings all = allClientsHoldings(*db);
        QCOMPARE(holdingsText(all, true), QString("2 clientes, 3 exames, 7 fotografias e 2 contatos"));
        ::deleteAllClients(*db);
        QCOMPARE(rowsOf(*db, "Clientes.db"), 0);
        for (const ClientKey& key : clientOwnedTables())
            QCOMPARE(rowsOf(*db, key.table), 0);
        QCOMPARE(rowsOf(*db, "Tipos.db"), 4);
        QCOMPARE(rowsOf(*db, "Contador.db"), 1);
        QCOMPARE(nextClientCode(*db), 3);
    }

    // The contacts as they were: added rows go, changed and deleted ones come back; unchanged, nothing
    // is written.
    void contactSnapshot()
    {
        TestStore store;
        auto db = store.open();
        addClientWithEverything(*db, 1, "ANA", 0, 0, 2);
        addClientWithEverything(*db, 2, "BIA", 0, 0, 1);
        const ContactSnapshot before = ContactSnapshot::take(*db, 1);
        db->run(QStringLiteral("UPDATE %1 SET %2 = 'x' WHERE %3 = 1")
                    .arg(db->quoted("Contatos"), db->quoted("Contato"), db->quoted("CodCliente")));
        insert(*db, "Contatos.db", {{"CodCliente", 1}, {"CodTipo", 3}, {"Contato", "novo"}});
        before.restore(*db);
        Table t(*db, "Contatos.db");
        t.open();
        QStringList texts;
        for (int i = 0; i < t.recordCount(); ++i)
            texts << t.valueAt(i, "Contato").toString();
        texts.sort();
        QCOMPARE(texts, QStringList({"1-0", "1-1", "2-0"}));

        const ContactSnapshot none = ContactSnapshot::take(*db, 7);
        insert(*db, "Contatos.db", {{"CodCliente", 7}, {"Contato", "typed for a client never saved"}});
        none.restore(*db);
        QCOMPARE(rowsOf(*db, "Contatos.db", "CodCliente", 7), 0);
    }
};

class TestClientTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void question_data()
    {
        QTest::addColumn<int>("exams");
        QTest::addColumn<int>("photos");
        QTest::addColumn<int>("contacts");
        QTest::addColumn<QString>("question");
        QTest::newRow("nothing else") << 0 << 0 << 0 << "Excluir ANA?";
        QTest::newRow("one of each") << 1 << 1 << 1 << "Excluir ANA e 1 exame, 1 fotografia e 1 contato?";
        QTest::newRow("plural") << 2 << 12 << 3 << "Excluir ANA e 2 exames, 12 fotografias e 3 contatos?";
        QTest::newRow("exams without photographs") << 2 << 0 << 0 << "Excluir ANA e 2 exames?";
        QTest::newRow("two kinds") << 0 << 6 << 1 << "Excluir ANA e 6 fotografias e 1 contato?";
    }
    void question()
    {
        QFETCH(int, exams);
        QFETCH(int, photos);
        QFETCH(int, contacts);
        QFETCH(QString, question);
        QCOMPARE(clientDeletionQuestion("ANA", {1, exams, photos, contacts}), question);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestClientTexts texts;
    TestClients clients;
    return QTest::qExec(&texts, argc, argv) | QTest::qExec(&clients, argc, argv);
}

#include "tst_clients.moc"
