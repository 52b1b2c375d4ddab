#include "platform/dataset/RowStore.h"

#include <algorithm>

void RowStore::reset(const std::vector<bool>& textColumns)
{
    m_slots.clear();
    m_textWidth = m_otherWidth = 0;
    for (const bool text : textColumns)
        m_slots.push_back({text, text ? m_textWidth++ : m_otherWidth++});
    m_ids.clear();
    m_capacity = 0;
    m_texts.clear();
    m_others.clear();
}

QVariant RowStore::cell(int row, int column) const
{
    const Slot& s = m_slots[size_t(column)];
    if (!s.text) return m_others[qsizetype(row) * m_otherWidth + s.index];
    const QString& text = m_texts[qsizetype(row) * m_textWidth + s.index];
    return text.isNull() ? QVariant() : QVariant(text);
}

void RowStore::setCell(int row, int column, QVariant value)
{
    const Slot& s = m_slots[size_t(column)];
    if (!s.text) {
        otherAt(row, s) = std::move(value);
        return;
    }
    if (value.isNull())
        textAt(row, s) = QString();
    else if (value.typeId() == QMetaType::QString)
        setText(row, column, std::move(*static_cast<QString*>(value.data())));
    else
        setText(row, column, value.toString());
}

void RowStore::setText(int row, int column, QString text)
{
    textAt(row, m_slots[size_t(column)]) = text.isEmpty() ? QString() : std::move(text);
}

void RowStore::grow()
{
    m_capacity = std::max(64, m_capacity * 2);
    m_texts.resize(qsizetype(m_capacity) * m_textWidth);
    m_others.resize(qsizetype(m_capacity) * m_otherWidth);
}

void RowStore::erase(int row)
{
    m_ids.erase(m_ids.begin() + row);
    m_texts.remove(qsizetype(row) * m_textWidth, m_textWidth);
    m_others.remove(qsizetype(row) * m_otherWidth, m_otherWidth);
    --m_capacity;
}

QList<QVariant> RowStore::values(int row) const
{
    QList<QVariant> out;
    out.reserve(columnCount());
    for (int c = 0; c < columnCount(); ++c)
        out << cell(row, c);
    return out;
}

void RowStore::setValues(int row, const QList<QVariant>& values)
{
    for (int c = 0; c < columnCount() && c < values.size(); ++c)
        setCell(row, c, values[c]);
}
