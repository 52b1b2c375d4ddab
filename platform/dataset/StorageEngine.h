#pragma once

#include "platform/dataset/Database.h"

class AppError;

// What differs between the engines, behind one interface: the connection, the SQL a table is created
// with, how rows are read, how identifiers and values are written, what an engine's error means and how
// rows are locked. A Database holds one; nothing else asks which engine it is.
class StorageEngine
{
public:
    virtual ~StorageEngine();
    StorageEngine(const StorageEngine&) = delete;
    StorageEngine& operator=(const StorageEngine&) = delete;

    virtual Database::Engine kind() const = 0;
    QSqlDatabase& connection() { return m_db; }

    // Runs one statement in the engine's own SQL, values bound by name. `where` names the table in
    // messages; `table`, when known, gives fields their declared names in them.
    QSqlQuery exec(const QString& sql, const QVariantMap& values = {}, const QString& where = {},
                   const TableDef* table = nullptr);
    virtual std::unique_ptr<RowReader> select(const QString& sql, const QVariantMap& values,
                                              const QString& where, const TableDef* table) = 0;
    // Checked once when a data location is opened.
    virtual bool hasTable(const TableDef& table) = 0;

    virtual QString quoted(const QString& identifier) const = 0;
    // An expression giving the text of `expression` as the name search compares it (foldForSearch).
    virtual QString searchFolded(const QString& expression) const = 0;
    // The statements that create a table and its indexes when missing.
    QStringList createStatements(const TableDef& table) const;
    // A value as this engine stores it; empty values become nulls of the field's type.
    virtual QVariant stored(const FieldDef& field, const QVariant& value) const;

    // Row locks that hold across processes and workstations and vanish with their holder.
    virtual bool tryLock(qint64 key) = 0;
    virtual void unlock(qint64 key) = 0;
    // The sessions of others holding row locks, and ending one of them (see Database).
    virtual QList<RowLockSession> rowLockSessions() { return {}; }
    virtual bool endRowLockSession(const RowLockSession&) { return false; }

    AppError translateError(const QString& text, const QString& nativeCode, const QString& where,
                            const TableDef* table) const;

protected:
    // Opens no connection yet: the engine sets its driver up and opens it.
    explicit StorageEngine(const QString& driver);

    enum class Failure
    {
        Other,
        KeyViolation,
        RequiredField, // the field named by the text
        HasDetails,
        Locked, // a row another user holds
        Busy    // the store stayed busy with another writer for longer than we wait
    };
    virtual Failure classify(const QString& text, const QString& nativeCode) const = 0;
    // The field a required-field error names, as the engine wrote it.
    virtual QString requiredField(const QString& text) const = 0;
    virtual QString sqlType(const FieldDef& field, bool sortedText) const = 0;
    virtual QString hiddenRowIdColumn() const = 0;

    QSqlDatabase m_db;

private:
    QString m_connectionName;
};
