#include "platform/controls/DBMemo.h"

#include "platform/controls/ErrorGuard.h"
#include "platform/dataset/DataSet.h"

#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTextBlock>

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { changed(); });
}

void DBMemo::setDataSource(DataSource* source, const QString& fieldName)
{
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_fieldName = fieldName;
    if (source)
        source->bindControl(
            this, fieldName, [this] { refresh(); }, [this] { commit(); });
    refresh();
}

void DBMemo::setAlwaysReadOnly(bool readOnly)
{
    m_alwaysReadOnly = readOnly;
    refresh();
}

Field* DBMemo::field() const
{
    if (!m_source || !m_source->isActive() || m_source->dataSet()->isEmpty()) return nullptr;
    return m_source->dataSet()->findField(m_fieldName);
}

void DBMemo::refresh()
{
    Field* f = field();
    const QString text = f ? f->asString() : QString();
    if (text != toPlainText()) {
        QScopedValueRollback updating(m_updating, true);
        setPlainText(text);
    }
    m_accepted = text;
    setReadOnly(m_alwaysReadOnly || !f || !m_source->canModify());
    m_modified = false;
}

void DBMemo::reset()
{
    refresh();
}

void DBMemo::commit()
{
    if (!m_modified) return;
    Field* f = field();
    if (!f || !m_source->canModify()) return;
    f->setAsString(toPlainText());
    m_modified = false;
}

void DBMemo::changed()
{
    if (m_updating) return;
    m_modified = true;
    if (!m_limits.isSet()) return;
    const QString text = toPlainText();
    const MemoText held = limitMemoText(m_accepted, {text, textCursor().position()}, m_limits);
    if (held.text != text) {
        QScopedValueRollback updating(m_updating, true);
        setPlainText(held.text);
        QTextCursor c = textCursor();
        c.setPosition(qBound(0, held.cursor, int(held.text.size())));
        setTextCursor(c);
    }
    m_accepted = held.text;
}

void DBMemo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reset();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !isReadOnly() && m_limits.maxLines > 0 && blockCount() >= m_limits.maxLines) {
        if (blockCount() == m_limits.maxLines) {
            // No room for another line: Enter drops the typing, as Escape does.
            reset();
        } else {
            // A text that came in over the limit: its extra lines go and the key with them.
            QString text = toPlainText();
            text.truncate(document()->findBlockByNumber(m_limits.maxLines).position() - 1);
            setPlainText(text);
        }
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    guarded([this] { commit(); });
}
