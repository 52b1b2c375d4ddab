#pragma once

#include "platform/controls/DataSource.h"
#include "platform/controls/MaskEdit.h"

#include <QComboBox>
#include <QPointer>

class Field;

// An edit box bound to one field. It shows the field's text form while its source is active, accepts
// typing only while the record is in insert or edit state, and writes what was typed into the field
// when the focus leaves it or the record is about to be posted. The maximum length follows the field.
class DBEdit : public MaskEdit
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);

    void setDataSource(DataSource* source, const QString& fieldName);
    DataSource* dataSource() const { return m_source; }
    const QString& dataField() const { return m_fieldName; }
    // Never accepts typing (a code the program assigns).
    void setAlwaysReadOnly(bool readOnly);

    // Writes the typed text into the field; raises the field's error.
    void commit();

protected:
    void checkOnExit() override;

private:
    void refresh();
    void typed();
    Field* field() const;

    QPointer<DataSource> m_source;
    QString m_fieldName;
    bool m_alwaysReadOnly = false;
    bool m_modified = false;
};

// A combo box bound to one field: it offers its entries and also accepts any other text typed.
class DBComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);

    void setDataSource(DataSource* source, const QString& fieldName);
    void commit();
    bool isReadOnly() const { return m_readOnly; }

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

public:
    void showPopup() override;

private:
    void refresh();
    Field* field() const;

    QPointer<DataSource> m_source;
    QString m_fieldName;
    bool m_modified = false;
    bool m_readOnly = true;
    bool m_refreshing = false;
};
