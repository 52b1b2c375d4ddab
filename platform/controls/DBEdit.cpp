/*
 * Ties an edit box and a combo box to a named field of a DataSource. Each registers two callbacks
 * with the source: refresh copies the field's text into the box, commit copies typed text back.
 * Between them stands m_modified: user input sets it, commit does nothing without it, and refresh
 * clears it, so text not committed by then is dropped. Commit also runs when the focus leaves, and
 * in the combo box as soon as an entry is chosen.
 */
#include "platform/controls/DBEdit.h"

#include "platform/controls/DataSource.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/dataset/DataSet.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWheelEvent>

DBEdit::DBEdit(QWidget* parent) : MaskEdit(parent)
{
    setReadOnly(true);
    // textEdited fires for user input but not for setText, so refresh can fill the box without
    // marking it modified.
    connect(this, &QLineEdit::textEdited, this, [this] { typed(); });
}

void DBEdit::setDataSource(DataSource* source, const QString& fieldName)
{
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_fieldName = fieldName;
    setFieldName(fieldName);
    if (source)
        source->bindControl(
            this, fieldName, [this] { refresh(); }, [this] { commit(); });
    refresh();
}

void DBEdit::setAlwaysReadOnly(bool readOnly)
{
    m_alwaysReadOnly = readOnly;
    refresh();
}

Field* DBEdit::field() const
{
    if (!m_source || !m_source->isActive()) return nullptr;
    return m_source->dataSet()->findField(m_fieldName);
}

void DBEdit::refresh()
{
    Field* f = field();
    // The limit is set before the text, since QLineEdit cuts text to the limit in force: 10 left
    // by an earlier field would shorten a 40-character value.
    if (f && editMask().isEmpty() && f->type() == FieldType::String && f->def().size > 0)
        setMaxLength(f->def().size);
    setText(f ? f->asString() : QString());
    setReadOnly(m_alwaysReadOnly || !f || !m_source->canModify() || f->isLookup());
    m_modified = false;
}

void DBEdit::typed()
{
    m_modified = true;
}

// If setAsString throws, m_modified stays set and the text remains pending for the next attempt.
void DBEdit::commit()
{
    if (!m_modified) return;
    Field* f = field();
    if (!f || !m_source->canModify()) return;
    validateEdit();
    QString value;
    if (editMask().isEmpty()) {
        value = QLineEdit::text();
    } else if (!isBlank()) {
        value = text();
        if (!editMask().saveLiterals) {
            // Only what was typed: the input positions, blanks dropped.
            const auto kinds = editMask().positions();
            QString typedOnly;
            // With both slashes literal, "12/3 /2024" becomes "1232024": positions 2 and 5 are
            // dropped as literals, position 4 as a blank.
            for (int i = 0; i < kinds.size() && i < value.size(); ++i)
                if (kinds[i] != EditMask::Slot::Literal && value[i] != u' ') typedOnly += value[i];
            value = typedOnly;
        } else {
            value = value.trimmed();
        }
    }
    f->setAsString(value);
    m_modified = false;
}

void DBEdit::checkOnExit()
{
    MaskEdit::checkOnExit();
    commit();
}

// ---- DBComboBox ----------------------------------------------------------------------------------

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setReadOnly(true);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_modified = true; });
    // activated comes from a user's choice, not from setCurrentIndex, and is written at once
    // rather than on focus loss.
    connect(this, &QComboBox::activated, this, [this] {
        if (m_refreshing) return;
        m_modified = true;
        guarded([this] { commit(); });
    });
}

void DBComboBox::setDataSource(DataSource* source, const QString& fieldName)
{
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_fieldName = fieldName;
    if (source)
        source->bindControl(
            this, fieldName, [this] { refresh(); }, [this] { commit(); });
    refresh();
}

Field* DBComboBox::field() const
{
    if (!m_source || !m_source->isActive()) return nullptr;
    return m_source->dataSet()->findField(m_fieldName);
}

void DBComboBox::refresh()
{
    m_refreshing = true;
    Field* f = field();
    if (f && f->type() == FieldType::String && f->def().size > 0) lineEdit()->setMaxLength(f->def().size);
    // Clearing the index also empties the line edit, so the field's text is set afterwards; it
    // need not be one of the entries.
    setCurrentIndex(-1);
    setEditText(f ? f->asString() : QString());
    m_readOnly = !f || !m_source->canModify();
    lineEdit()->setReadOnly(m_readOnly);
    m_modified = false;
    m_refreshing = false;
}

void DBComboBox::commit()
{
    if (!m_modified) return;
    Field* f = field();
    if (!f || !m_source->canModify()) return;
    f->setAsString(currentText());
    m_modified = false;
}

void DBComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // Switching windows or opening a popup does not count as leaving the field, so nothing is
    // committed yet.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    // The focus is taken back from the event loop, once the current focus change is complete.
    if (!guarded([this] { commit(); }))
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

void DBComboBox::keyPressEvent(QKeyEvent* event)
{
    // Read-only: no stepping through the entries with the arrow keys.
    if (m_readOnly && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ||
                       event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBComboBox::wheelEvent(QWheelEvent* event)
{
    if (m_readOnly) {
        // An ignored wheel event passes to the parent, which can scroll.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void DBComboBox::showPopup()
{
    if (m_readOnly) return;
    QComboBox::showPopup();
}
