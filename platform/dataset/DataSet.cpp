/*
 * Holds the rows of a table or query in memory with one current record, and carries edits of that
 * record back to the database. loadRows() fills the rows and setCurrent() moves, fetches blobs and
 * signals. A Field is a view of one column at the current row, so what it reads changes with
 * m_current. Writing needs edit() or append() first; changed columns are noted in m_changed until
 * post() stores them or cancel() drops them. Navigation calls such as next() post a pending edit
 * first. edit() holds a row lock until the edit ends.
 */
#include "platform/dataset/DataSet.h"

#include "core/AppError.h"
#include "core/TextForm.h"
#include "platform/dataset/Database.h"

#include <QSqlQuery>
#include <climits>

namespace {

// Empty text counts as no value, the same as null. Required-field checks, lookups and inserts rely
// on this one test. An empty byte array is not empty in this sense.
bool isEmptyValue(const QVariant& v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

AppError notEditing()
{
    return AppError(QStringLiteral("O registro não está em modo de edição ou inclusão."));
}

// Brings a value read from either engine, or given by a caller, to the field's own type.
QVariant normalized(const FieldDef& def, QVariant v)
{
    // The common case when reading rows: the engine already gave the field's own type.
    const int id = v.typeId();
    // Int is let through for the whole-number types only; a Float field given an Int goes on to
    // the switch and becomes a double there.
    if ((id == QMetaType::QString && (def.type == FieldType::String || def.type == FieldType::Memo)) ||
        (id == QMetaType::Int && def.type != FieldType::Float && def.type != FieldType::String &&
         def.type != FieldType::Memo && def.type != FieldType::Date && def.type != FieldType::Blob) ||
        (id == QMetaType::Double && def.type == FieldType::Float)) {
        const bool empty =
            v.isNull() || (id == QMetaType::QString && static_cast<const QString*>(v.constData())->isEmpty());
        return empty ? QVariant() : std::move(v);
    }
    // A 64-bit number that does not fit an int falls through to the switch, where the limit check
    // throws instead of cutting it off.
    if (id == QMetaType::LongLong && (def.type == FieldType::Integer || def.type == FieldType::AutoInc)) {
        const qlonglong n = v.toLongLong();
        if (n >= INT_MIN && n <= INT_MAX) return QVariant(int(n));
    }
    // Blobs are left to the switch, so that an empty text given to one becomes empty bytes and not
    // a missing value.
    if (isEmptyValue(v) && def.type != FieldType::Blob) return {};
    switch (def.type) {
    case FieldType::String:
    case FieldType::Memo:
        return v.toString();
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok) {
            // Text that toLongLong() refuses gets a second chance as a number in the form
            // parseNumber() reads, and is accepted when it has no fraction.
            double d = 0;
            if (v.typeId() == QMetaType::QString && parseNumber(v.toString(), &d) && d == qlonglong(d))
                return QVariant(int(d));
            throw AppError(QStringLiteral("'%1' não é um número inteiro válido.").arg(v.toString()));
        }
        // The lower limit is one further from zero than the upper: for SmallInt -32768 passes,
        // while 32768 and -32769 throw.
        const qlonglong limit = def.type == FieldType::SmallInt ? 32767 : 2147483647;
        if (n > limit || n < -limit - 1)
            throw AppError(
                QStringLiteral("O valor %1 está fora dos limites do campo %2.").arg(n).arg(def.name));
        return QVariant(int(n));
    }
    case FieldType::Float: {
        if (v.typeId() == QMetaType::QString) {
            double d = 0;
            if (!parseNumber(v.toString(), &d))
                throw AppError(QStringLiteral("'%1' não é um número válido.").arg(v.toString()));
            return d;
        }
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) throw AppError(QStringLiteral("'%1' não é um número válido.").arg(v.toString()));
        return d;
    }
    case FieldType::Date: {
        if (v.typeId() == QMetaType::QDate) return v;
        // The time of day is dropped, so dates compare equal whatever time came with them.
        if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
        const QString text = v.toString();
        // ISO text such as 2024-03-05 is tried first; other text goes to parseDate().
        const QDate iso = QDate::fromString(text, Qt::ISODate);
        return iso.isValid() ? iso : parseDate(text);
    }
    case FieldType::Blob:
        return v.isNull() || !v.isValid() ? QVariant() : QVariant(v.toByteArray());
    }
    return v;
}

// Whether a value read for a field is already what normalized() would make of it: nothing, or the
// field's own type and no empty text. Skipping normalized() there matters on large listings.
bool readyFor(FieldType type, const QVariant& v)
{
    // A null that still carries the QString type is an empty text here, so it goes through
    // normalized() and comes out as an invalid QVariant.
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return true;
    case QMetaType::QString:
        return (type == FieldType::String || type == FieldType::Memo) &&
               !static_cast<const QString*>(v.constData())->isEmpty();
    case QMetaType::Int:
        return type == FieldType::Integer || type == FieldType::SmallInt || type == FieldType::AutoInc;
    case QMetaType::Double:
        return type == FieldType::Float;
    default:
        return false;
    }
}

} // namespace

// ---- Field ---------------------------------------------------------------------------------------

QVariant Field::value() const
{
    // A lookup field has no cell in the row: its text is found through the key field of the same
    // row.
    return isLookup() ? m_owner->lookupValue(*this) : m_owner->currentValue(m_column);
}

bool Field::isNull() const
{
    return isEmptyValue(value());
}

QString Field::asString() const
{
    const QVariant v = value();
    if (isEmptyValue(v)) return {};
    switch (m_def.type) {
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
        return numberText(v);
    case FieldType::Date:
        return dateText(v.toDate());
    case FieldType::Blob:
        return {};
    default:
        return v.toString();
    }
}

double Field::asFloat() const
{
    return numericRead(isNull() ? QVariant() : value());
}

double Field::asFloatStrict() const
{
    return strictRead(isNull() ? QVariant() : value(), m_def.name);
}

QDate Field::asDate() const
{
    return isNull() ? QDate() : value().toDate();
}

QByteArray Field::asBytes() const
{
    return value().toByteArray();
}

// Stores into the current row in memory; the database sees the value at post(). For a lookup field
// the text is turned into its key, and it is the key field that gets written.
void Field::setValue(const QVariant& value)
{
    if (!m_owner->isEditing()) throw notEditing();
    if (isLookup()) {
        m_owner->setLookupByText(*this, value.toString());
        return;
    }
    QVariant v = normalized(m_def, value);
    // A size of 0 means no limit, and Memo fields are not measured. The length is taken after
    // normalized(), so it is that of the text to be stored.
    if (m_def.type == FieldType::String && m_def.size > 0 && v.toString().size() > m_def.size)
        throw errors::valueTooLong(m_def.name, m_def.size);
    m_owner->setCurrentValue(m_column, v);
}

void Field::setAsString(const QString& text)
{
    if (text.isEmpty()) {
        setValue(QVariant());
        return;
    }
    if (m_def.type == FieldType::Date) {
        // Checked before parsing, so that a bad date typed outside edit mode reports the mode and
        // not the date.
        if (!m_owner->isEditing()) throw notEditing();
        setValue(parseDate(text));
        return;
    }
    setValue(text);
}

// ---- DataSet -------------------------------------------------------------------------------------

DataSet::DataSet(Database& db, QObject* parent) : QObject(parent), m_db(db) {}

DataSet::~DataSet()
{
    // A pending edit is not posted here; only its row lock is given back.
    releaseLock();
}

// Rebuilds the stored fields from the table and keeps the lookup fields, putting them last. The
// position of a stored field in m_fields therefore equals its column number, which
// setCurrentValue() and loadBlobs() rely on when they index m_fields by column. Pointers to the
// former stored fields become invalid.
void DataSet::defineFields(const TableDef& table)
{
    m_table = &table;
    m_fields.erase(
        std::remove_if(m_fields.begin(), m_fields.end(), [](const auto& f) { return !f->isLookup(); }),
        m_fields.end());
    std::vector<std::unique_ptr<Field>> lookups = std::move(m_fields);
    m_fields.clear();
    m_blobColumns.clear();
    int column = 0;
    for (const FieldDef& def : table.fields) {
        if (def.type == FieldType::Blob) m_blobColumns << column;
        m_fields.push_back(std::make_unique<Field>(this, def, column++));
    }
    for (auto& f : lookups)
        m_fields.push_back(std::move(f));
}

std::vector<bool> DataSet::textColumns() const
{
    std::vector<bool> text;
    for (const auto& f : m_fields)
        if (!f->isLookup()) text.push_back(f->type() == FieldType::String || f->type() == FieldType::Memo);
    return text;
}

// An exact match over the whole list wins before case is ignored, so two names differing only in
// case can both be reached. Within one pass the first field found is returned.
Field* DataSet::findField(const QString& name) const
{
    for (const auto& f : m_fields)
        if (f->name() == name) return f.get();
    for (const auto& f : m_fields)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

Field& DataSet::fieldByName(const QString& name) const
{
    if (Field* f = findField(name)) return *f;
    throw AppError(QStringLiteral("Campo '%1' não encontrado.").arg(name));
}

QVariant DataSet::currentValue(int column) const
{
    if (m_current < 0 || m_current >= m_rows.size()) return {};
    return m_rows.cell(m_current, column);
}

QVariant DataSet::valueAt(int row, const QString& fieldName) const
{
    return valueAt(row, fieldByName(fieldName));
}

// A lookup is worked out at each call: the key is read from the given row and compared with the
// entries in order, and the first match gives the text. An empty key, or one without an entry,
// gives an invalid QVariant.
QVariant DataSet::valueAt(int row, const Field& f) const
{
    if (row < 0 || row >= m_rows.size()) return {};
    if (f.isLookup()) {
        const auto lookup = m_lookups.constFind(f.name().toUpper());
        if (lookup == m_lookups.cend()) return {};
        const QVariant key = valueAt(row, lookup->keyField);
        for (const auto& [k, text] : lookup->entries)
            if (!isEmptyValue(key) && k == key) return text;
        return {};
    }
    return m_rows.cell(row, f.m_column);
}

// Does not check the state or m_current itself: Field::setValue() tests for editing first, and
// append() calls it after entering Insert. The mark in m_changed is what makes updateRow() write
// the column.
void DataSet::setCurrentValue(int column, const QVariant& value)
{
    m_rows.setCell(m_current, column, value);
    m_changed[column] = true;
    Q_EMIT fieldChanged(m_fields[size_t(column)]->name());
}

void DataSet::setState(State s)
{
    if (m_state == s) return;
    m_state = s;
    Q_EMIT stateChanged();
}

// ---- opening and loading -------------------------------------------------------------------------

void DataSet::open()
{
    if (isActive()) return;
    refreshLookups();
    loadRows();
    // The state changes before setCurrent() signals, so that listeners on currentChanged already
    // find the set active.
    setState(State::Browse);
    setCurrent(m_rows.size() == 0 ? -1 : 0);
}

void DataSet::close()
{
    if (!isActive()) return;
    if (isEditing()) cancel();
    releaseLock();
    m_rows.reset(textColumns());
    m_current = -1;
    m_bof = m_eof = true;
    // Inactive is set before the signal, so a detail set that reloads on it gets no key from
    // masterValue().
    setState(State::Inactive);
    Q_EMIT currentChanged();
}

// Keeps the same record current by its row id, not its position: if id 42 was at row 3 and is now
// at row 5, row 5 becomes current. A record that is gone, or a query whose row ids are 0, leads
// back to the first row.
void DataSet::refresh()
{
    if (!isActive()) return;
    if (isEditing()) post();
    const qint64 id = m_current >= 0 ? m_rows.rowId(m_current) : 0;
    loadRows();
    int row = m_rows.size() == 0 ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i)
        if (id && m_rows.rowId(i) == id) row = i;
    setCurrent(row);
}

// Replaces the rows but leaves m_current as it was, so the caller must follow with setCurrent().
// Columns are matched to fields by name once, before the rows are read, which keeps the name
// search out of the inner loop. Result columns without a stored field are ignored.
void DataSet::loadRows()
{
    const Source src = source();
    const auto rows = m_db.select(src.sql, src.values, m_table ? m_table->fileName : QString());
    if (!m_table && m_fields.empty()) {
        // A query over no known table: its fields come from the result, read-only.
        for (int i = 0; i < rows->columnCount(); ++i)
            m_fields.push_back(std::make_unique<Field>(
                this, FieldDef{rows->columnName(i), rows->columnType(i), 0, false}, i));
    }
    // Map result columns to fields by name; the first column of a table source is the row identity.
    const int firstField = m_table ? 1 : 0;
    // One result column to copy: field is the column in m_rows, column the one in the result.
    struct Read
    {
        int field, column;
        const FieldDef* def;
    };
    std::vector<Read> reads;
    for (int i = firstField; i < rows->columnCount(); ++i)
        if (Field* f = findField(rows->columnName(i)); f && !f->isLookup())
            reads.push_back({f->m_column, i, &f->def()});

    m_rows.reset(textColumns());
    while (rows->next()) {
        const int row = m_rows.append(m_table ? rows->value(0).toLongLong() : 0);
        for (const Read& r : reads) {
            if (m_rows.isText(r.field)) {
                // Text columns take a direct way past QVariant; when text() returns nothing the
                // general way below handles the cell.
                if (std::optional<QString> text = rows->text(r.column)) {
                    m_rows.setText(row, r.field, std::move(*text));
                    continue;
                }
            }
            QVariant v = rows->value(r.column, r.def->type);
            if (!readyFor(r.def->type, v)) v = normalized(*r.def, std::move(v));
            m_rows.setCell(row, r.field, std::move(v));
        }
    }
}

// Keeps blobs in memory for the current record only: the other rows are emptied first, then the
// current one is read by its row id. A new row has id 0 and nothing to read. Without blob columns
// it returns at once, so moving costs no extra query.
void DataSet::loadBlobs()
{
    if (!m_table || m_blobColumns.isEmpty()) return;
    for (int i = 0; i < m_rows.size(); ++i)
        if (i != m_current)
            for (int c : m_blobColumns)
                m_rows.setCell(i, c, QVariant());
    if (m_current < 0) return;
    const qint64 id = m_rows.rowId(m_current);
    if (!id) return;
    QStringList columns;
    for (int c : m_blobColumns)
        columns << m_fields[size_t(c)]->name();
    const QList<QVariant> values = m_db.readBlobs(*m_table, id, columns);
    for (int i = 0; i < m_blobColumns.size() && i < values.size(); ++i)
        m_rows.setCell(m_current, m_blobColumns[i], values[i]);
}

// Reads one record afresh. The values follow the stored fields in order, so values[c] belongs to
// column c; blobs keep an empty place to hold that order. A rowId of 0 in the result means that
// the record no longer exists.
DataSet::Row DataSet::readRow(qint64 rowId) const
{
    // Blob columns are left out: loadBlobs() reads them for the current record.
    QStringList cols{m_db.quoted(m_table->rowIdField())};
    for (const auto& f : m_fields)
        if (!f->isLookup() && f->type() != FieldType::Blob) cols << m_db.quoted(f->name());
    const auto rows = m_db.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :rid")
                                      .arg(cols.join(QStringLiteral(", ")), m_db.quoted(m_table->name),
                                           m_db.quoted(m_table->rowIdField())),
                                  {{QStringLiteral(":rid"), rowId}}, m_table->fileName);
    Row row;
    if (!rows->next()) return row;
    row.rowId = rows->value(0).toLongLong();
    // Result column 0 is the row id. The counter moves on for columns that were selected, so blobs
    // do not shift it.
    int i = 1;
    for (const auto& f : m_fields) {
        if (f->isLookup()) continue;
        row.values << (f->type() == FieldType::Blob ? QVariant()
                                                    : normalized(f->def(), rows->value(i++, f->type())));
    }
    return row;
}

// ---- positioning ---------------------------------------------------------------------------------

void DataSet::setCurrent(int row)
{
    m_current = row;
    // As the record model has it: Bof after First or a Prior at the first row, Eof after Last or a
    // Next at the last row, so that "First; while not Eof: ...; Next" visits every row.
    m_bof = m_eof = row < 0;
    loadBlobs();
    Q_EMIT currentChanged();
}

void DataSet::checkBrowse(const char* operation) const
{
    if (!isActive())
        throw AppError(
            QStringLiteral("Não é possível %1: a tabela está fechada.").arg(QLatin1String(operation)));
}

// setCurrent() clears the marks on a set with rows, which is why m_bof is set after it and not
// before.
void DataSet::first()
{
    checkBrowse("posicionar");
    if (isEditing()) post();
    setCurrent(m_rows.size() == 0 ? -1 : 0);
    m_bof = true;
}

void DataSet::last()
{
    checkBrowse("posicionar");
    if (isEditing()) post();
    setCurrent(m_rows.size() - 1);
    m_eof = true;
}

// On the last row the record stays current and only m_eof is set, without a signal. With rows 0 to
// 2, a loop from first() moves to 1 and 2, and the third call ends it.
void DataSet::next()
{
    checkBrowse("posicionar");
    if (isEditing()) post();
    if (m_current + 1 < m_rows.size())
        setCurrent(m_current + 1);
    else
        m_eof = true;
}

void DataSet::prior()
{
    checkBrowse("posicionar");
    if (isEditing()) post();
    if (m_current > 0)
        setCurrent(m_current - 1);
    else
        m_bof = true;
}

void DataSet::setRecNo(int row)
{
    checkBrowse("posicionar");
    // Choosing the row that is already current does nothing, so a pending edit stays open.
    if (row < 0 || row >= m_rows.size() || row == m_current) return;
    if (isEditing()) post();
    setCurrent(row);
}

// Searches from the first row for a value equal to the given one once it has the field's type. A
// lookup field is searched by its text. A pending edit is posted only when a row is found; without
// a match the position and the edit stay as they are.
bool DataSet::locate(const QString& fieldName, const QVariant& value)
{
    checkBrowse("posicionar");
    const Field& f = fieldByName(fieldName);
    QVariant wanted;
    try {
        wanted = normalized(f.def(), value);
    } catch (const AppError&) {
        return false; // a text that is no value of this field matches no row
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        if (valueAt(i, f) == wanted) {
            if (isEditing()) post();
            setCurrent(i);
            return true;
        }
    }
    return false;
}

// ---- editing -------------------------------------------------------------------------------------

void DataSet::append()
{
    checkBrowse("incluir");
    if (!m_table) throw AppError(QStringLiteral("Esta consulta não pode ser alterada."));
    if (isEditing()) post();
    // Row id 0 marks a record that is not in the database yet; insertRow() puts the real id in its
    // place.
    m_current = m_rows.append(0);
    m_changed.clear();
    m_bof = false;
    m_eof = true;
    setState(State::Insert);
    if (m_master) {
        const QVariant key = masterValue();
        // Written after m_changed was cleared and Insert entered, so the key taken from the master
        // counts as a change of the new record.
        if (Field* f = findField(m_detailField)) setCurrentValue(f->m_column, key);
    }
    Q_EMIT currentChanged();
    // Called last, when the fields can be written and the master's key is in place.
    if (afterInsert) afterInsert(*this);
}

// Locks the record, reads it again and keeps a copy for cancel(). On an empty set it begins a new
// record instead. If the record is locked elsewhere, cannot be read or has been deleted, it throws
// with the state unchanged and no lock kept.
void DataSet::edit()
{
    checkBrowse("alterar");
    if (isEditing()) return;
    if (!m_table) throw AppError(QStringLiteral("Esta consulta não pode ser alterada."));
    if (m_rows.size() == 0) {
        append();
        return;
    }
    const qint64 id = m_rows.rowId(m_current);
    // The lock comes before readRow(), so that the values read belong to a row already held.
    if (!m_db.tryLockRow(*m_table, id, this)) throw errors::recordLocked(m_table->fileName);
    m_lockedRow = id;
    m_hasLock = true;
    // Work on the row as it is now, not as it was when the rows were loaded.
    Row fresh;
    try {
        fresh = readRow(id);
    } catch (...) {
        releaseLock();
        throw;
    }
    if (!fresh.rowId) {
        releaseLock();
        throw errors::recordDeleted(m_table->fileName);
    }
    // readRow() returns blobs empty; copying them would wipe the cells, so loadBlobs() fills them
    // next.
    for (int c = 0; c < fresh.values.size(); ++c)
        if (!m_blobColumns.contains(c)) m_rows.setCell(m_current, c, fresh.values[c]);
    loadBlobs();
    // Taken after the fresh read, blobs included: cancel() goes back to the record as it stood
    // when the edit began, not as first loaded.
    m_saved = {id, m_rows.values(m_current)};
    m_changed.clear();
    setState(State::Edit);
    Q_EMIT currentChanged();
}

bool DataSet::isModified(const QString& fieldName) const
{
    const Field& f = fieldByName(fieldName);
    if (!isEditing() || f.isLookup() || !m_changed.value(f.m_column)) return false;
    if (m_state == State::Insert) return true;
    // A field changed from 5 to 6 and back to 5 is marked in m_changed but does not count as
    // modified.
    return m_rows.cell(m_current, f.m_column) != m_saved.values.value(f.m_column);
}

bool DataSet::isModified() const
{
    for (const auto& f : m_fields)
        if (isModified(f->name())) return true;
    return false;
}

void DataSet::checkRequired() const
{
    // AutoInc fields are exempt because insertRow() leaves them out and the number is known only
    // after the insert.
    for (const auto& f : m_fields)
        if (!f->isLookup() && f->def().required && f->type() != FieldType::AutoInc && f->isNull())
            throw errors::requiredField(f->name());
}

// Stores the new record and takes over its id. Empty fields are left out of the values altogether.
// If the insert throws, the row keeps id 0 and the set stays in Insert.
void DataSet::insertRow()
{
    QVariantMap values;
    for (const auto& f : m_fields) {
        // A lookup field has no cell of the row.
        if (f->isLookup() || f->type() == FieldType::AutoInc) continue;
        const QVariant value = m_rows.cell(m_current, f->m_column);
        if (!isEmptyValue(value)) values[f->name()] = value;
    }
    const qint64 id = m_db.insertRow(*m_table, values);
    m_rows.setRowId(m_current, id);
    // When the row id is a visible field of the table, its cell must show the number the record
    // was given.
    if (!m_table->hasHiddenRowId())
        if (Field* f = findField(m_table->rowIdField())) m_rows.setCell(m_current, f->m_column, int(id));
}

// Writes the columns marked in m_changed, even those set back to their old value. Parameters are
// named by column: changes in columns 1 and 4 give :p1 and :p4, with :rid for the record. With
// nothing changed no statement is run.
void DataSet::updateRow()
{
    QStringList sets;
    QVariantMap values;
    for (const auto& f : m_fields) {
        if (f->isLookup() || !m_changed.value(f->m_column)) continue;
        const QString p = QStringLiteral(":p%1").arg(f->m_column);
        sets << m_db.quoted(f->name()) + QStringLiteral(" = ") + p;
        values[p] = m_db.stored(f->def(), m_rows.cell(m_current, f->m_column));
    }
    if (sets.isEmpty()) return;
    values[QStringLiteral(":rid")] = m_rows.rowId(m_current);
    QSqlQuery q = m_db.run(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :rid")
                               .arg(m_db.quoted(m_table->name), sets.join(QStringLiteral(", ")),
                                    m_db.quoted(m_table->rowIdField())),
                           values, m_table->fileName);
    // No row was matched by the id, so the record was deleted in the meantime.
    if (q.numRowsAffected() == 0) throw errors::recordDeleted(m_table->fileName);
}

// The order matters: beforePost may still fill in required fields, so the check follows it. The
// marks, the lock and the state are given up after the write, so an exception from any step before
// leaves the edit open to be corrected or cancelled.
void DataSet::post()
{
    if (!isEditing()) return;
    if (beforePost) beforePost(*this);
    checkRequired();
    if (m_state == State::Insert)
        insertRow();
    else
        updateRow();
    m_changed.clear();
    releaseLock();
    setState(State::Browse);
    Q_EMIT currentChanged();
}

void DataSet::cancel()
{
    if (m_state == State::Insert) {
        m_rows.erase(m_current);
        m_changed.clear();
        setState(State::Browse);
        // The new row was the last: with 5 records it was row 5, and min(5, 4) makes row 4
        // current. If it was the only one, min(0, -1) gives -1, no record.
        setCurrent(std::min(m_current, m_rows.size() - 1));
    } else if (m_state == State::Edit) {
        m_rows.setRowId(m_current, m_saved.rowId);
        m_rows.setValues(m_current, m_saved.values);
        m_changed.clear();
        releaseLock();
        setState(State::Browse);
        Q_EMIT currentChanged();
    }
}

// Deletes the current record in the database first and in memory after. A record still in Insert
// was never stored, so it is simply cancelled. The lock of a running edit is used again; otherwise
// one is taken for the deletion.
void DataSet::remove()
{
    checkBrowse("excluir");
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_rows.size() == 0) throw AppError(QStringLiteral("Não há registro para excluir."));
    if (!m_table) throw AppError(QStringLiteral("Esta consulta não pode ser alterada."));
    const qint64 id = m_rows.rowId(m_current);
    if (!m_hasLock) {
        if (!m_db.tryLockRow(*m_table, id, this)) throw errors::recordLocked(m_table->fileName);
        m_lockedRow = id;
        m_hasLock = true;
    }
    try {
        m_db.run(QStringLiteral("DELETE FROM %1 WHERE %2 = :rid")
                     .arg(m_db.quoted(m_table->name), m_db.quoted(m_table->rowIdField())),
                 {{QStringLiteral(":rid"), id}}, m_table->fileName);
    } catch (...) {
        // A failed delete during an edit leaves that edit running, and it still needs its lock.
        if (m_state != State::Edit) releaseLock();
        throw;
    }
    releaseLock();
    m_rows.erase(m_current);
    m_changed.clear();
    setState(State::Browse);
    // The record that moved up into the gap becomes current, or the new last one if the end was
    // deleted.
    setCurrent(std::min(m_current, m_rows.size() - 1));
}

void DataSet::releaseLock()
{
    if (!m_hasLock) return;
    // Cleared before the call, so that a second release does nothing. The row id comes from
    // m_lockedRow and not from the current row, which may be another by now.
    m_hasLock = false;
    if (m_table) m_db.unlockRow(*m_table, m_lockedRow, this);
}

// ---- lookups and master-detail -------------------------------------------------------------------

void DataSet::addLookupField(const QString& name, const QString& keyField, const QString& lookupTable,
                             const QString& lookupKey, const QString& resultField, int size)
{
    m_lookups[name.toUpper()] = Lookup{keyField, lookupTable, lookupKey, resultField, {}};
    // Column -1 says that the field has no cell; code that walks the stored columns skips lookups
    // by isLookup().
    m_fields.push_back(std::make_unique<Field>(this, FieldDef{name, FieldType::String, size, false}, -1));
    if (isActive()) refreshLookups();
}

// Reads the key and text pairs of the lookups into memory, ordered by key. Later changes in those
// tables are not seen until this runs again; open() calls it, refresh() does not.
void DataSet::refreshLookups()
{
    for (Lookup& l : m_lookups) {
        const TableDef& t = m_db.table(l.table);
        QSqlQuery q =
            m_db.run(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                         .arg(m_db.quoted(l.lookupKey), m_db.quoted(l.resultField), m_db.quoted(t.name)),
                     {}, t.fileName);
        l.entries.clear();
        const FieldDef* keyDef = t.field(l.lookupKey);
        while (q.next())
            l.entries.append({keyDef ? normalized(*keyDef, q.value(0)) : q.value(0), q.value(1).toString()});
    }
}

QVariant DataSet::lookupValue(const Field& f) const
{
    return m_current < 0 ? QVariant() : valueAt(m_current, f.name());
}

// Finds the key for a chosen text and writes that into the key field. The text must match exactly;
// if two entries share it, the one with the lower key is taken, as entries are ordered by key.
// Empty text clears the key.
void DataSet::setLookupByText(const Field& f, const QString& text)
{
    const Lookup& l = m_lookups[f.name().toUpper()];
    Field& key = fieldByName(l.keyField);
    if (text.isEmpty()) {
        key.setValue(QVariant());
        return;
    }
    for (const auto& [k, result] : l.entries) {
        if (result == text) {
            key.setValue(k);
            // key.setValue() has announced the key field; the lookup field changed along with it
            // and needs its own signal.
            Q_EMIT fieldChanged(f.name());
            return;
        }
    }
    throw AppError(QStringLiteral("'%1' não é um valor válido para o campo %2.").arg(text, f.name()));
}

QStringList DataSet::lookupChoices(const QString& name) const
{
    QStringList out;
    // An unknown name gives an empty list. The texts come in key order, and repeated ones are
    // kept.
    for (const auto& e : m_lookups.value(name.toUpper()).entries)
        out << e.second;
    return out;
}

// Ties this set to the master: whenever the master signals currentChanged, an active detail
// reloads its rows and goes to the first. An inactive one does nothing until it is opened.
void DataSet::setMaster(DataSet* master, const QString& masterField, const QString& detailField)
{
    m_master = master;
    m_masterField = masterField;
    m_detailField = detailField;
    auto follow = [this] {
        if (!isActive() || !m_master) return;
        // Reloading drops the rows in memory, so a pending edit of the detail has to be stored
        // first.
        if (isEditing()) post();
        loadRows();
        setCurrent(m_rows.size() == 0 ? -1 : 0);
    };
    connect(master, &DataSet::currentChanged, this, follow);
}

// Gives an invalid QVariant when there is no master, it is closed or it has no current record.
// append() uses the result as the key of a new detail record.
QVariant DataSet::masterValue() const
{
    if (!m_master || !m_master->isActive() || m_master->recNo() < 0) return {};
    return m_master->fieldByName(m_masterField).value();
}
