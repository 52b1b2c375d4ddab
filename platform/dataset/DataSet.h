#pragma once

#include "platform/dataset/RowStore.h"
#include "platform/dataset/Schema.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class Database;
class DataSet;

// One field of a data set's current record.
class Field
{
public:
    Field(DataSet* owner, FieldDef def, int column) : m_owner(owner), m_def(std::move(def)), m_column(column)
    {
    }

    const QString& name() const { return m_def.name; }
    const FieldDef& def() const { return m_def; }
    FieldType type() const { return m_def.type; }
    bool isLookup() const { return m_column < 0; }

    QVariant value() const;
    bool isNull() const;
    // The text form: numbers in general format with the locale's separator, dates "dd/mm/yyyy".
    QString asString() const;
    double asFloat() const;       // numeric read: empty is 0
    double asFloatStrict() const; // strict read: empty raises the required-field error
    int asInteger() const { return int(asFloat()); }
    QDate asDate() const;
    QByteArray asBytes() const;

    // Checks the value against the field (length, number, date) before anything is stored.
    void setValue(const QVariant& value);
    // Reads a typed text: "" clears, numbers in the locale's notation, dates "dd/mm/yyyy".
    void setAsString(const QString& text);
    void clear() { setValue(QVariant()); }

private:
    friend class DataSet;
    DataSet* m_owner;
    FieldDef m_def;
    int m_column; // in the row; -1 for lookup fields
};

// The record model every window works with: a data set is Inactive, Browse, Insert or Edit; it has
// rows, a current record, fields by name, Append / Edit / Post / Cancel / Delete, positioning, record
// counts, lookup fields and a master-detail link. Rows are changed and deleted by their identity
// only, and a row in Edit is locked against every other holder until Post, Cancel or Close.
class DataSet : public QObject
{
    Q_OBJECT
public:
    enum class State
    {
        Inactive,
        Browse,
        Insert,
        Edit
    };

    explicit DataSet(Database& db, QObject* parent = nullptr);
    ~DataSet() override;

    Database& database() const { return m_db; }
    State state() const { return m_state; }
    bool isActive() const { return m_state != State::Inactive; }
    bool isEditing() const { return m_state == State::Insert || m_state == State::Edit; }

    void open();
    void close();
    // Reloads the rows, keeping the current row when it still exists.
    void refresh();

    int recordCount() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.size() == 0; }
    int recNo() const { return m_current; } // 0-based; -1 when empty
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    void first();
    void last();
    void next();
    void prior();
    void setRecNo(int row);
    // Moves to the first row whose field equals the value; stays put and returns false when none.
    bool locate(const QString& fieldName, const QVariant& value);

    // Whether the record being edited holds a value it did not hold when editing began (any value set
    // on a new record); false outside editing.
    bool isModified() const;
    bool isModified(const QString& fieldName) const;

    void append();
    void edit();
    void post();
    void cancel();
    void remove();

    const std::vector<std::unique_ptr<Field>>& fields() const { return m_fields; }
    Field& fieldByName(const QString& name) const;
    Field* findField(const QString& name) const;
    // Value of a field in any loaded row (for grids), without moving.
    QVariant valueAt(int row, const QString& fieldName) const;
    QVariant valueAt(int row, const Field& field) const;

    // A read-only field showing `resultField` of `lookupTable` where its `lookupKey` equals our
    // `keyField`. Setting it by text stores the matching key.
    void addLookupField(const QString& name, const QString& keyField, const QString& lookupTable,
                        const QString& lookupKey, const QString& resultField, int size);
    // The entries a lookup field offers (result texts in key order).
    QStringList lookupChoices(const QString& name) const;
    void refreshLookups();

    // Rows restricted to those whose detailField equals the master's current masterField.
    void setMaster(DataSet* master, const QString& masterField, const QString& detailField);

    // Hooks that may raise: they run inside the operation and stop it.
    std::function<void(DataSet&)> afterInsert;
    std::function<void(DataSet&)> beforePost;

Q_SIGNALS:
    void stateChanged();
    void currentChanged(); // scrolled, reloaded, cancelled
    void fieldChanged(const QString& name);

protected:
    struct Row
    {
        qint64 rowId = 0;
        QList<QVariant> values;
    };
    struct Source
    {
        const TableDef* table = nullptr; // editable when set
        QString sql;                     // the rows, without blob columns
        QVariantMap values;              // bound by name
    };
    // What to load; derived classes say.
    virtual Source source() const = 0;
    // Builds the fields from a table definition (the usual case).
    void defineFields(const TableDef& table);
    const TableDef* m_table = nullptr;

private:
    friend class Field;
    QVariant currentValue(int column) const;
    void setCurrentValue(int column, const QVariant& value);
    QVariant lookupValue(const Field& f) const;
    void setLookupByText(const Field& f, const QString& text);
    void loadRows();
    void loadBlobs();
    void setCurrent(int row);
    void checkBrowse(const char* operation) const;
    void checkRequired() const;
    void insertRow();
    void updateRow();
    void releaseLock();
    void setState(State s);
    Row readRow(qint64 rowId) const;

    Database& m_db;
    State m_state = State::Inactive;
    std::vector<std::unique_ptr<Field>> m_fields;
    // Column by column, which of the stored columns hold text.
    std::vector<bool> textColumns() const;
    RowStore m_rows;
    Row m_saved; // the row as it was before Edit
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    qint64 m_lockedRow = 0;
    bool m_hasLock = false;
    QList<int> m_blobColumns;
    QHash<int, bool> m_changed;

    struct Lookup
    {
        QString keyField, table, lookupKey, resultField;
        QList<QPair<QVariant, QString>> entries;
    };
    QHash<QString, Lookup> m_lookups;

    DataSet* m_master = nullptr;
    QString m_masterField, m_detailField;

protected:
    QVariant masterValue() const;
    bool hasMaster() const { return m_master != nullptr; }
    QString detailField() const { return m_detailField; }
};
