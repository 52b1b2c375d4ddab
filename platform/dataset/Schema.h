#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a table looks like: enough for the engines to create it and for data sets to check values
// before anything is written.
enum class FieldType
{
    String,
    Integer,
    SmallInt,
    Float,
    Date,
    AutoInc,
    Memo,
    Blob
};

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // maximum characters of a String field
    bool required = false;
};

// The hidden row identity of tables without an auto-increment field. Rows are changed and deleted by
// this identity only, so a data set never touches a row other than the one it holds.
inline const QString kRowIdField = QStringLiteral("_rid");

struct TableDef
{
    QString fileName; // "Clientes.db": how the system names the table
    QString name;     // "Clientes": its name in SQL
    QList<FieldDef> fields;
    QString uniqueKey;      // a field whose values are unique ("Codigo"), or empty
    QStringList indexes;    // secondary indexes: a field, or fields separated by commas
    QStringList sortedText; // text fields sorted and compared as Portuguese names

    const FieldDef* field(const QString& fieldName) const
    {
        for (const FieldDef& f : fields)
            if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0) return &f;
        return nullptr;
    }
    // The auto-increment field if the table has one, else the hidden row identity.
    QString rowIdField() const
    {
        for (const FieldDef& f : fields)
            if (f.type == FieldType::AutoInc) return f.name;
        return kRowIdField;
    }
    bool hasHiddenRowId() const { return rowIdField() == kRowIdField; }
};
