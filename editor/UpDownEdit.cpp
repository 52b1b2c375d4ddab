/*
 * A line edit with two small arrow buttons that count its number up and down. The text is the only
 * value kept: the arrows read it, step it and write it back, so typed and stepped changes both
 * leave through textChanged. The range limits the steps alone; typed or set text stays as it is.
 */
#include "editor/UpDownEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

UpDownEdit::UpDownEdit(const QString& editName, const QString& upDownName, int minimum, int maximum,
                       int start, QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(QString::number(start), this)), m_minimum(minimum),
      m_maximum(maximum)
{
    m_edit->setObjectName(editName);
    auto* arrows = new QWidget(this);
    arrows->setObjectName(upDownName);
    auto* up = new QToolButton(arrows);
    auto* down = new QToolButton(arrows);
    up->setObjectName(upDownName + QStringLiteral("Up"));
    down->setObjectName(upDownName + QStringLiteral("Down"));
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    // An arrow held down keeps sending clicks, and so keeps stepping.
    up->setAutoRepeat(true);
    down->setAutoRepeat(true);
    for (QToolButton* b : {up, down})
        b->setFixedSize(16, 11);
    auto* av = new QVBoxLayout(arrows);
    av->setContentsMargins(0, 0, 0, 0);
    av->setSpacing(0);
    av->addWidget(up);
    av->addWidget(down);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    h->addWidget(m_edit);
    h->addWidget(arrows);
    connect(up, &QToolButton::clicked, this, [this] { step(1); });
    connect(down, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_edit, &QLineEdit::textChanged, this, &UpDownEdit::textChanged);
}

QString UpDownEdit::text() const
{
    return m_edit->text();
}

void UpDownEdit::setText(const QString& text)
{
    m_edit->setText(text);
}

// With a range of 0 to 10, a typed 50 stepped down becomes 10, not 49. Text that is no number
// becomes the minimum, whichever arrow was pressed.
void UpDownEdit::step(int delta)
{
    bool ok = false;
    const int value = m_edit->text().trimmed().toInt(&ok);
    const int next =
        ok ? std::clamp(value + delta, m_minimum, m_maximum) : std::clamp(m_minimum, m_minimum, m_maximum);
    m_edit->setText(QString::number(next));
}
