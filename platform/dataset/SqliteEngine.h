#pragma once

#include "platform/dataset/StorageEngine.h"

class RowLockFile;
struct sqlite3;

// The embedded engine: a data directory in which every table is its own SQLite file named with the
// table's file name. One connection opens the first table's file and attaches the others.
class SqliteEngine final : public StorageEngine
{
public:
    ~SqliteEngine() override;

    // A missing directory or table file raises one clear AppError.
    static std::unique_ptr<SqliteEngine> open(const QString& directory, const QList<TableDef>& tables);
    // Creates the directory and the table files that do not exist yet.
    static void create(const QString& directory, const QList<TableDef>& tables);

    Database::Engine kind() const override { return Database::Engine::Sqlite; }
    std::unique_ptr<RowReader> select(const QString& sql, const QVariantMap& values, const QString& where,
                                      const TableDef* table) override;
    bool hasTable(const TableDef& table) override;
    QString quoted(const QString& identifier) const override;
    QString searchFolded(const QString& expression) const override;
    QVariant stored(const FieldDef& field, const QVariant& value) const override;
    bool tryLock(qint64 key) override;
    void unlock(qint64 key) override;

protected:
    Failure classify(const QString& text, const QString& nativeCode) const override;
    QString requiredField(const QString& text) const override;
    QString sqlType(const FieldDef& field, bool sortedText) const override;
    QString hiddenRowIdColumn() const override;

private:
    explicit SqliteEngine(const QString& file);
    sqlite3* handle() const;

    QString m_mainTable; // the table whose file the connection opened; the others are attached
    std::unique_ptr<RowLockFile> m_lockFile;
};
