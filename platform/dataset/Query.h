#pragma once

#include "platform/dataset/DataSet.h"

#include <QStringList>

// Local SQL with parameters set by name as text. A query of the form "Select * From <table> ..."
// gives that table's rows and can be edited like the table itself; any other query is read-only.
class Query : public DataSet
{
    Q_OBJECT
public:
    explicit Query(Database& db, QObject* parent = nullptr);

    // The statement, line by line (joined with line breaks).
    void setSql(const QStringList& lines);
    QString sql() const { return m_sql; }
    // Parameters by name without the colon ("VarNome"), their value given as text.
    void setParam(const QString& name, const QString& text);
    // Checks that every parameter of the statement has a value.
    void prepare();
    // Runs a statement that returns no rows (DELETE, UPDATE, INSERT); returns the rows affected.
    int execSql();

protected:
    Source source() const override;

private:
    QStringList parameterNames() const;
    QString m_sql;
    QString m_selectRest; // the statement after "Select *", for editable queries
    QVariantMap m_params;
};
