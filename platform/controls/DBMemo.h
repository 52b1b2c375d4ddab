#pragma once

#include "platform/controls/DataSource.h"
#include "platform/controls/MemoLimits.h"

#include <QPlainTextEdit>
#include <QPointer>

class Field;

// A memo bound to one field. Like DBEdit it accepts typing only while the record is in insert or
// edit state and writes what was typed into the field when the focus leaves it or the record is about
// to be posted. Escape drops what was typed since then and shows the stored text again.
//
// With limits set, every change is held to them (see limitMemoText), and Enter on a memo that already
// holds its last allowed line acts as Escape.
class DBMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);

    void setDataSource(DataSource* source, const QString& fieldName);
    const QString& dataField() const { return m_fieldName; }
    void setLimits(const MemoLimits& limits) { m_limits = limits; }
    const MemoLimits& limits() const { return m_limits; }
    // Never accepts typing (a text the program writes).
    void setAlwaysReadOnly(bool readOnly);

    // Writes the typed text into the field; raises the field's error.
    void commit();
    // Drops the typing and shows the field's text.
    void reset();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh();
    void changed();
    Field* field() const;

    QPointer<DataSource> m_source;
    QString m_fieldName;
    MemoLimits m_limits;
    QString m_accepted; // the text as last accepted under the limits
    bool m_alwaysReadOnly = false;
    bool m_modified = false;
    bool m_updating = false;
};
