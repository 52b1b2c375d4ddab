/*
 * Turns an edit mask into Qt's input mask and into a list of slots, one per position of the shown
 * text, then checks what was typed against those slots. setEditMask() parses the mask, and the
 * text and check methods read the result, treating the box as a plain line edit while the mask is
 * empty. Leaving for another control runs checkOnExit(), which ends either in exited() or in the
 * focus coming back. QLineEdit's text() and setText() are not virtual, so calls through a
 * QLineEdit pointer bypass the versions here.
 */
#include "platform/controls/MaskEdit.h"

#include "core/AppError.h"
#include "platform/controls/ErrorGuard.h"

#include <QFocusEvent>
#include <QTimer>
#include <QValidator>

namespace {

// Mask letters and their Qt equivalents (Qt's "9" is required and "0" optional: the reverse).
QChar qtMaskChar(QChar c)
{
    // A null result means that nothing is typed at this character: it is a literal or a sign that
    // the callers test for first.
    switch (c.unicode()) {
    case '0':
        return QLatin1Char('9');
    case '9':
        return QLatin1Char('0');
    case 'L':
        return QLatin1Char('A');
    case 'l':
        return QLatin1Char('a');
    case 'A':
        return QLatin1Char('N');
    case 'a':
        return QLatin1Char('n');
    case 'C':
        return QLatin1Char('X');
    case 'c':
        return QLatin1Char('x');
    default:
        return {};
    }
}

bool isRequiredChar(QChar c)
{
    return c == u'0' || c == u'L' || c == u'A' || c == u'C';
}

} // namespace

EditMask EditMask::parse(const QString& text)
{
    EditMask m;
    if (text.isEmpty()) return m;
    // The last two ";"-separated parts are the flags, when present.
    const QStringList parts = text.split(QLatin1Char(';'));
    m.mask = parts.value(0);
    if (parts.size() > 1) m.saveLiterals = parts[1].trimmed() != QLatin1String("0");
    if (parts.size() > 2 && !parts[2].isEmpty()) m.blank = parts[2][0];
    return m;
}

// With the blank "_", "90/90/0000" becomes "09\/09\/9999;_": the digits swap meaning and each
// slash is escaped.
QString EditMask::qtInputMask() const
{
    if (mask.isEmpty()) return {};
    QString out;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'\\' && i + 1 < mask.size()) {
            out += u'\\';
            out += mask[++i];
        } else if (c == u'>' || c == u'<' || c == u'!') {
            out += c;
        } else if (const QChar q = qtMaskChar(c); !q.isNull()) {
            out += q;
        } else {
            // A literal: escape it, since many letters and signs mean something to Qt.
            out += u'\\';
            out += c;
        }
    }
    return out + u';' + blank;
}

QList<EditMask::Slot> EditMask::positions() const
{
    QList<Slot> out;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        // An escaped pair fills one position and the case signs fill none, which keeps the list in
        // step with displayText(), index by index.
        if (c == u'\\') {
            ++i;
            out << Slot::Literal;
        } else if (c == u'>' || c == u'<' || c == u'!') {
            continue;
        } else if (qtMaskChar(c).isNull()) {
            out << Slot::Literal;
        } else {
            out << (isRequiredChar(c) ? Slot::Required : Slot::Optional);
        }
    }
    return out;
}

namespace {

// Upper-cases what is typed before the box takes it, so listeners only ever see the upper-case text.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        const QString upper = input.toUpper();
        // Some letters grow in upper case ("ß" gives "SS"); such input is left as it is, because
        // the cursor position is not adjusted here.
        if (upper.size() == input.size()) input = upper;
        return Acceptable;
    }
};

} // namespace

MaskEdit::MaskEdit(QWidget* parent) : QLineEdit(parent) {}

void MaskEdit::setUpperCase(bool upper)
{
    if (upper == m_upperCase) return;
    m_upperCase = upper;
    // setValidator() takes no ownership, so the box is made the validator's parent.
    setValidator(upper ? new UpperCaseValidator(this) : nullptr);
}

void MaskEdit::setEditMask(const QString& mask)
{
    m_mask = EditMask::parse(mask);
    setInputMask(m_mask.qtInputMask());
}

QString MaskEdit::text() const
{
    // With a mask, QLineEdit::text() drops the untyped blanks and later characters would shift;
    // displayText() keeps every position.
    if (m_mask.isEmpty()) return QLineEdit::text();
    QString shown = displayText();
    shown.replace(m_mask.blank, QLatin1Char(' '));
    return shown;
}

void MaskEdit::setText(const QString& text)
{
    if (m_mask.isEmpty() || text.trimmed().isEmpty()) {
        QLineEdit::setText(m_mask.isEmpty() ? text : QString());
        return;
    }
    // Blanks in a stored text stand for untyped positions.
    QString t = text;
    // " 1/02/2024" goes in as "_1/02/2024", so the digits stay in their own positions.
    t.replace(QLatin1Char(' '), m_mask.blank);
    QLineEdit::setText(t);
}

bool MaskEdit::isBlank() const
{
    if (m_mask.isEmpty()) return QLineEdit::text().isEmpty();
    const QString shown = displayText();
    const QList<EditMask::Slot> kinds = m_mask.positions();
    for (int i = 0; i < kinds.size() && i < shown.size(); ++i)
        if (kinds[i] != EditMask::Slot::Literal && shown[i] != m_mask.blank && shown[i] != u' ') return false;
    return true;
}

bool MaskEdit::isComplete() const
{
    if (m_mask.isEmpty()) return true;
    const QString shown = displayText();
    const QList<EditMask::Slot> kinds = m_mask.positions();
    // Optional slots are ignored: "_1/_2/2024" is complete, "1_/02/2024" is not, because its units
    // digit is required.
    for (int i = 0; i < kinds.size(); ++i)
        if (kinds[i] == EditMask::Slot::Required &&
            (i >= shown.size() || shown[i] == m_mask.blank || shown[i] == u' '))
            return false;
    return true;
}

void MaskEdit::validateEdit() const
{
    // An untouched box passes even when the mask has required positions, and only presence is
    // checked: "99/99/9999" passes as a date.
    if (m_mask.isEmpty() || isBlank() || isComplete()) return;
    throw errors::invalidInput(text(), m_fieldName.isEmpty() ? objectName() : m_fieldName);
}

void MaskEdit::checkOnExit()
{
    validateEdit();
}

void MaskEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Only a move to another control of the window counts as leaving; a message box or a popup
    // taking the focus for a moment does not.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    if (!window()->isVisible()) return;
    if (!guarded([this] { checkOnExit(); })) {
        selectAll();
        // The focus change is still under way here, so taking it back waits for the event loop;
        // with this as context, the call is dropped if the box is destroyed first.
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
        return;
    }
    Q_EMIT exited();
}

DateMaskEdit::DateMaskEdit(QWidget* parent) : MaskEdit(parent)
{
    setEditMask(QStringLiteral("90/90/0000;1;_"));
}
