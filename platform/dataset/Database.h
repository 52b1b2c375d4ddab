#pragma once

#include "platform/dataset/Schema.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class AppError;
class QSqlError;

// A session of another workstation that holds row locks on a shared server.
struct RowLockSession
{
    int pid = 0;         // the server process serving it
    QString client;      // its address, or "local"
    QString application; // what the workstation said it is ("Aprumeta")
    bool idle = false;   // waiting for its workstation, no statement nor transaction open
    qint64 idleSeconds = 0;
    qint64 since = 0; // when its state last changed (µs): ends it only if unchanged since listed
    int locks = 0;
};
class StorageEngine;

// A forward-only result read straight from the engine: the path every data set loads its rows by.
class RowReader
{
public:
    virtual ~RowReader() = default;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // The column's declared type; String when the engine does not say (expressions).
    virtual FieldType columnType(int column) const = 0;
    // Moves to the next row; false past the last.
    virtual bool next() = 0;
    // Integers come as qlonglong, reals as double, texts as QString, blobs as QByteArray, empty as null.
    virtual QVariant value(int column) const = 0;
    // The value read for a field of this type: an engine may give the field's own type straight away
    // (never an empty text nor a typed null) where value() would need a conversion; callers still
    // bring any other value to the field's type.
    virtual QVariant value(int column, FieldType type) const
    {
        Q_UNUSED(type);
        return value(column);
    }
    // The cell as text when the engine holds it as text (a null string for nothing), without a
    // variant around it; no value when it holds something else, which value() then reads.
    virtual std::optional<QString> text(int column) const
    {
        Q_UNUSED(column);
        return std::nullopt;
    }
};

// One open data location: a directory in which every table is its own SQLite file named with the
// table's file name, or a PostgreSQL database holding the same tables. Everything that reaches the
// storage goes through here, so both engines answer the same calls with the same errors; what differs
// between them is in the StorageEngine it holds.
class Database
{
public:
    enum class Engine
    {
        Sqlite,
        PostgreSql
    };

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing data location; a missing directory, table file, table or server raises one
    // clear AppError.
    static std::unique_ptr<Database> openSqlite(const QString& directory, const QList<TableDef>& tables);
    static std::unique_ptr<Database> openPostgres(const QString& connectionInfo,
                                                  const QList<TableDef>& tables);

    // Creates the tables that do not exist yet (and, for SQLite, their files and the directory).
    static void createSqlite(const QString& directory, const QList<TableDef>& tables);
    static void createPostgres(const QString& connectionInfo, const QList<TableDef>& tables);

    Engine engine() const;
    const QList<TableDef>& tables() const { return m_tables; }
    // By SQL name or file name, in any letter case; raises an AppError when there is no such table.
    const TableDef& table(const QString& nameOrFile) const;
    const TableDef* findTable(const QString& nameOrFile) const;

    // Runs one statement with values bound by name (":name" in the text); storage errors come back as
    // AppError with the texts the error handler translates. `table` names the table in messages.
    QSqlQuery run(const QString& sql, const QVariantMap& values = {}, const QString& table = {});
    // Runs a statement that returns rows, values bound by name. On the embedded engine the rows are
    // read without Qt's generic result layer, which costs more than the query itself on large tables.
    std::unique_ptr<RowReader> select(const QString& sql, const QVariantMap& values = {},
                                      const QString& table = {});
    // Inserts one row: the given columns by name, each as the engine stores its field's type; the
    // others take their defaults. Returns the new row's identity (its auto-increment value, if any).
    qint64 insertRow(const TableDef& table, const QVariantMap& values);
    // Runs f in one transaction; an error rolls it back and propagates.
    void transaction(const std::function<void()>& f);

    // The statement text as the engine wants it: quoted table file names ("Clientes.db") become the
    // table's SQL name.
    QString translateSql(const QString& sql) const;
    QString quoted(const QString& identifier) const;
    // An expression giving the text of `expression` as the name search compares it: upper case,
    // without accents, the marks between words as blanks (foldForSearch on our side).
    QString searchFolded(const QString& expression) const;
    // A field's value as the engine stores it (empty values as typed nulls).
    QVariant stored(const FieldDef& field, const QVariant& value) const;

    // The blob columns of one row, null where empty.
    QList<QVariant> readBlobs(const TableDef& table, qint64 rowId, const QStringList& columns);

    // Row locks that hold across processes and workstations and vanish with their holder. Within this
    // process a lock belongs to `owner` (a data set): another owner is refused the row even though the
    // engine would grant it to the same connection again, and only the owner's unlock frees it.
    bool tryLockRow(const TableDef& table, qint64 rowId, const void* owner = nullptr);
    void unlockRow(const TableDef& table, qint64 rowId, const void* owner = nullptr);

    // The sessions of other workstations that hold row locks (shared server only; an embedded store's
    // locks go with the process that holds them, so the list is empty there).
    QList<RowLockSession> rowLockSessions();
    // Ends a session listed by rowLockSessions(), so that its locks go: only while it is still idle
    // and unchanged since it was listed, never one running a statement or a transaction, never our
    // own. Its workstation loses what it had not saved. False when the session was not ended.
    bool endRowLockSession(const RowLockSession& session);

    AppError translateError(const QSqlError& error, const QString& table) const;
    AppError translateError(const QString& text, const QString& nativeCode, const QString& table) const;

    QSqlDatabase& connection();
    QString location() const { return m_location; }

private:
    Database(std::unique_ptr<StorageEngine> engine, QList<TableDef> tables, QString location);
    qint64 lockKey(const TableDef& table, qint64 rowId) const;

    std::unique_ptr<StorageEngine> m_engine;
    QList<TableDef> m_tables;
    QString m_location;
    int m_transactionDepth = 0;
    QHash<qint64, const void*> m_rowLockOwners; // lock key -> the owner holding it here
};

// The file in an embedded data directory that carries its row locks.
inline constexpr const char* kRowLockFileName = "Aprumeta.lck";

// An empty value of the field's type: PostgreSQL wants to know the type even of a null it is given.
QVariant typedNull(FieldType type);
