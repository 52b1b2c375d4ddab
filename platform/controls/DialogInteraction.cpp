#include "platform/controls/DialogInteraction.h"

#include "platform/controls/ScreenCapture.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QWidget* activeParent()
{
    return QApplication::activeWindow();
}

QString captionOr(const QString& caption)
{
    return caption.isEmpty() ? QApplication::applicationDisplayName() : caption;
}

Interaction::FileChoice runFileDialog(const Interaction::FileRequest& request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(activeParent(), request.title, request.directory);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.filters.isEmpty()) dialog.setNameFilters(request.filters);
    if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setOption(QFileDialog::HideNameFilterDetails, request.hidePatterns);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return {dialog.selectedFiles().first(), int(request.filters.indexOf(dialog.selectedNameFilter()))};
}

void prepareBox(QMessageBox& box, const QString& text, Interaction::Icon icon, const QString& caption)
{
    box.setWindowTitle(captionOr(caption));
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    // An address or a path in a message can be copied from it.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    switch (icon) {
    case Interaction::Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Interaction::Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Interaction::Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Interaction::Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Interaction::Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
}

} // namespace

Interaction::Answer DialogInteraction::message(const QString& text, Icon icon, Buttons buttons,
                                               const QString& caption)
{
    QMessageBox box(activeParent());
    prepareBox(box, text, icon, caption);
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Ok:
        return Answer::Ok;
    default:
        return Answer::Cancel;
    }
}

Interaction::Answer DialogInteraction::ask(const QString& text, Icon icon, const QString& accept,
                                           const QString& reject, const QString& caption)
{
    QMessageBox box(activeParent());
    prepareBox(box, text, icon, caption);
    QPushButton* yes = box.addButton(accept, QMessageBox::AcceptRole);
    box.addButton(reject, QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes ? Answer::Ok : Answer::Cancel;
}

std::optional<QString> DialogInteraction::inputText(const QString& caption, const QString& prompt,
                                                    const QString& initial, bool hidden)
{
    QInputDialog dialog(activeParent());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    dialog.setTextEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

Interaction::FileChoice DialogInteraction::openFile(const FileRequest& request)
{
    return runFileDialog(request, QFileDialog::AcceptOpen);
}

Interaction::FileChoice DialogInteraction::saveFile(const FileRequest& request)
{
    return runFileDialog(request, QFileDialog::AcceptSave);
}

QString DialogInteraction::chooseDirectory(const QString& title, const QString& directory)
{
    return QFileDialog::getExistingDirectory(activeParent(), title, directory);
}

std::optional<QColor> DialogInteraction::chooseColor(const QColor& initial, const QString& title)
{
    const QColor c = QColorDialog::getColor(initial, activeParent(), title);
    if (!c.isValid()) return std::nullopt;
    return c;
}

int DialogInteraction::execModal(QDialog& dialog)
{
    return dialog.exec();
}

std::optional<QImage> DialogInteraction::captureScreenRect()
{
    return grabScreenRectangle();
}
