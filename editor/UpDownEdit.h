#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A free-text box with an up-down pair beside it: the arrows step the whole number in the box
// within [minimum, maximum]; what is typed stays as typed, so a handler can treat a text that is
// not a whole number its own way.
class UpDownEdit : public QWidget
{
    Q_OBJECT
public:
    UpDownEdit(const QString& editName, const QString& upDownName, int minimum, int maximum, int start,
               QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QString text() const;
    void setText(const QString& text);
    void step(int delta);

Q_SIGNALS:
    void textChanged(const QString& text);

private:
    QLineEdit* m_edit;
    int m_minimum;
    int m_maximum;
};
