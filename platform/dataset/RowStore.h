// The loaded rows of a data set, cell by cell.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

// Cells live in two flat arrays, one for text columns and one for the rest, so a large result costs a
// few allocations rather than one per row, and growing them moves bytes rather than cells. Text columns
// hold their strings as such: a listing's names are built once from the engine's text, with no variant
// around each of them. A text column holds text or nothing (an empty text is nothing).
class RowStore
{
public:
    // Empties the store; textColumns says, column by column, which ones hold text.
    void reset(const std::vector<bool>& textColumns);

    int size() const { return int(m_ids.size()); }
    int columnCount() const { return int(m_slots.size()); }
    bool isText(int column) const { return m_slots[size_t(column)].text; }

    qint64 rowId(int row) const { return m_ids[size_t(row)]; }
    void setRowId(int row, qint64 id) { m_ids[size_t(row)] = id; }

    QVariant cell(int row, int column) const;
    // Values given to a text column are kept as their text.
    void setCell(int row, int column, QVariant value);
    void setText(int row, int column, QString text);

    // Appends an empty row and gives its index.
    int append(qint64 id)
    {
        if (size() == m_capacity) grow();
        m_ids.push_back(id);
        return size() - 1;
    }
    void erase(int row);

    QList<QVariant> values(int row) const;
    void setValues(int row, const QList<QVariant>& values);

private:
    struct Slot
    {
        bool text;
        int index; // within the row's part of its array
    };
    void grow();
    QString& textAt(int row, const Slot& s) { return m_texts[qsizetype(row) * m_textWidth + s.index]; }
    QVariant& otherAt(int row, const Slot& s) { return m_others[qsizetype(row) * m_otherWidth + s.index]; }

    std::vector<Slot> m_slots;
    int m_textWidth = 0, m_otherWidth = 0;
    std::vector<qint64> m_ids;
    // Cells for m_capacity rows, those past size() empty: appending a row writes no cell.
    int m_capacity = 0;
    QList<QString> m_texts;
    QList<QVariant> m_others;
};
