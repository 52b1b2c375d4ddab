#pragma once

#include "platform/dataset/StorageEngine.h"

// The shared engine: the same tables in one PostgreSQL database, for workstations sharing a server.
// Everything about the server (service, host, database, user) comes from a libpq connection string;
// passwords come from libpq's own password or service file, never from us.
class PostgresEngine final : public StorageEngine
{
public:
    // An unreachable server raises one clear AppError.
    static std::unique_ptr<PostgresEngine> open(const QString& connectionInfo);
    // Creates the tables that do not exist yet.
    static void create(const QString& connectionInfo, const QList<TableDef>& tables);

    Database::Engine kind() const override { return Database::Engine::PostgreSql; }
    std::unique_ptr<RowReader> select(const QString& sql, const QVariantMap& values, const QString& where,
                                      const TableDef* table) override;
    bool hasTable(const TableDef& table) override;
    QString quoted(const QString& identifier) const override;
    QString searchFolded(const QString& expression) const override;
    bool tryLock(qint64 key) override;
    void unlock(qint64 key) override;
    QList<RowLockSession> rowLockSessions() override;
    bool endRowLockSession(const RowLockSession& session) override;

protected:
    Failure classify(const QString& text, const QString& nativeCode) const override;
    QString requiredField(const QString& text) const override;
    QString sqlType(const FieldDef& field, bool sortedText) const override;
    QString hiddenRowIdColumn() const override;

private:
    explicit PostgresEngine(const QString& connectionInfo);
};
