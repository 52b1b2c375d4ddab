#pragma once

#include <QLineEdit>

// Edit masks are written as "mask;save literals;blank": in the mask "0" is a required digit and "9"
// an optional one, "L"/"l" a required/optional letter, "A"/"a" a required/optional letter or digit,
// "C"/"c" a required/optional character; anything else is a literal. ("90/90/0000;1;_" is a date
// whose day and month tens digits may be left out.)
struct EditMask
{
    QString mask; // the mask part
    bool saveLiterals = true;
    QChar blank = QLatin1Char('_');

    static EditMask parse(const QString& text);
    bool isEmpty() const { return mask.isEmpty(); }
    // The same mask in Qt's input-mask notation, with its blank character.
    QString qtInputMask() const;
    // What each position of the text holds.
    enum class Slot
    {
        Literal,
        Optional,
        Required
    };
    QList<Slot> positions() const;
};

// A line edit with an edit mask. Its text() keeps the mask's literals and shows untyped positions as
// blanks ("  /  /    " when nothing is typed). Leaving it with some but not all required positions
// typed raises the invalid-input error and keeps the focus; otherwise it emits exited().
class MaskEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MaskEdit(QWidget* parent = nullptr);

    void setEditMask(const QString& mask);
    const EditMask& editMask() const { return m_mask; }
    // Text with blanks for untyped positions (masked), or the plain text.
    QString text() const;
    void setText(const QString& text);
    // Nothing typed at all (only literals and blanks).
    bool isBlank() const;
    // Every required position typed.
    bool isComplete() const;
    // Raises the invalid-input error when the text is neither blank nor complete.
    void validateEdit() const;
    // The name used in error messages.
    void setFieldName(const QString& name) { m_fieldName = name; }
    // Converts whatever is typed to upper case.
    void setUpperCase(bool upper);

Q_SIGNALS:
    // The focus moved on to another control of the window and the text passed the checks.
    void exited();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    // Runs when the focus leaves, before exited(); may raise to keep the focus here.
    virtual void checkOnExit();

private:
    EditMask m_mask;
    QString m_fieldName;
    bool m_upperCase = false;
};

// The date box: "dd/mm/yyyy" with the day and month tens digits optional.
class DateMaskEdit : public MaskEdit
{
    Q_OBJECT
public:
    explicit DateMaskEdit(QWidget* parent = nullptr);
};
