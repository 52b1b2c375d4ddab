#include "data/ClientErasure.h"

#include "core/AppError.h"
#include "data/Tables.h"
#include "platform/dataset/Database.h"

#include <QStringList>
#include <optional>

namespace {

const QString kClients = QStringLiteral("Clientes.db");

// Restricts a statement on `table` to one client's rows, or to every row when no code is given.
QString clientFilter(Database& db, const QString& column, std::optional<int> code)
{
    return code ? QStringLiteral(" WHERE %1 = :code").arg(db.quoted(column)) : QString();
}

QVariantMap codeValue(std::optional<int> code)
{
    return code ? QVariantMap{{QStringLiteral(":code"), *code}} : QVariantMap{};
}

int count(Database& db, const QString& table, const QString& column, std::optional<int> code,
          const QString& extra = {})
{
    QString where = clientFilter(db, column, code);
    if (!extra.isEmpty())
        where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + extra;
    QSqlQuery q =
        db.run(QStringLiteral("SELECT count(*) FROM %1%2").arg(db.quoted(db.table(table).name), where),
               codeValue(code), table);
    return q.next() ? q.value(0).toInt() : 0;
}

ClientHoldings holdings(Database& db, std::optional<int> code)
{
    ClientHoldings h;
    h.clients = count(db, kClients, QStringLiteral("Codigo"), code);
    h.exams = count(db, QStringLiteral("ControleAvaliacao.db"), QStringLiteral("CodCliente"), code);
    h.photographs = count(db, QStringLiteral("IMAGES.DB"), QStringLiteral("Codigo"), code,
                          db.quoted(QStringLiteral("Photo")) + QStringLiteral(" IS NOT NULL"));
    h.contacts = count(db, QStringLiteral("Contatos.db"), QStringLiteral("CodCliente"), code);
    return h;
}

// Takes the row lock of every row the deletion removes, so that a row another workstation is editing
// is not deleted under it. Released when the deletion is over.
class RowLocks
{
public:
    explicit RowLocks(Database& db) : m_db(db) {}
    ~RowLocks()
    {
        for (const auto& [table, id] : m_held)
            m_db.unlockRow(*table, id);
    }
    RowLocks(const RowLocks&) = delete;
    RowLocks& operator=(const RowLocks&) = delete;

    void lockRows(const QString& tableFile, const QString& column, std::optional<int> code)
    {
        const TableDef& table = m_db.table(tableFile);
        const auto rows = m_db.select(QStringLiteral("SELECT %1 FROM %2%3")
                                          .arg(m_db.quoted(table.rowIdField()), m_db.quoted(table.name),
                                               clientFilter(m_db, column, code)),
                                      codeValue(code), table.fileName);
        QList<qint64> ids;
        while (rows->next())
            ids << rows->value(0).toLongLong();
        for (qint64 id : ids) {
            if (!m_db.tryLockRow(table, id)) throw errors::recordLocked(table.fileName);
            m_held.append({&table, id});
        }
    }

private:
    Database& m_db;
    QList<QPair<const TableDef*, qint64>> m_held;
};

void erase(Database& db, std::optional<int> code)
{
    RowLocks locks(db);
    locks.lockRows(kClients, QStringLiteral("Codigo"), code);
    for (const ClientKey& key : clientOwnedTables())
        locks.lockRows(key.table, key.column, code);
    db.transaction([&] {
        for (const ClientKey& key : clientOwnedTables())
            db.run(QStringLiteral("DELETE FROM %1%2")
                       .arg(db.quoted(db.table(key.table).name), clientFilter(db, key.column, code)),
                   codeValue(code), key.table);
        // A client another workstation deleted meanwhile is no error: what was left of it goes.
        db.run(QStringLiteral("DELETE FROM %1%2")
                   .arg(db.quoted(db.table(kClients).name), clientFilter(db, QStringLiteral("Codigo"), code)),
               codeValue(code), kClients);
    });
}

QString counted(int n, const char* singular, const char* plural)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? singular : plural));
}

} // namespace

ClientHoldings clientHoldings(Database& db, int clientCode)
{
    return holdings(db, clientCode);
}

ClientHoldings allClientsHoldings(Database& db)
{
    return holdings(db, std::nullopt);
}

QString holdingsText(const ClientHoldings& h, bool withClients)
{
    QStringList parts;
    if (withClients && h.clients > 0) parts << counted(h.clients, "cliente", "clientes");
    if (h.exams > 0) parts << counted(h.exams, "exame", "exames");
    if (h.photographs > 0) parts << counted(h.photographs, "fotografia", "fotografias");
    if (h.contacts > 0) parts << counted(h.contacts, "contato", "contatos");
    if (parts.size() < 2) return parts.join(QString());
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
}

QString clientDeletionQuestion(const QString& name, const ClientHoldings& holdings)
{
    const QString rest = holdingsText(holdings, false);
    return rest.isEmpty() ? QStringLiteral("Excluir %1?").arg(name)
                          : QStringLiteral("Excluir %1 e %2?").arg(name, rest);
}

void deleteClient(Database& db, int clientCode)
{
    erase(db, clientCode);
}

void deleteAllClients(Database& db)
{
    erase(db, std::nullopt);
}
