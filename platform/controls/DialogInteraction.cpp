#include "platform/controls/DialogInteraction.h"

#include "platform/controls/ScreenCapture.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

QWidget* activeParent() { return QApplication::activeWindow(); }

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

} // namespace

Interaction::Answer DialogInteraction::message(const QString& text, Icon icon, Buttons buttons,
                                               const QString& caption)
{
    QMessageBox box(activeParent());
    box.setWindowTitle(captionOr(caption));
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    default: return Answer::Cancel;
    }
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

int DialogInteraction::execModal(QDialog& dialog) { return dialog.exec(); }

std::optional<QImage> DialogInteraction::captureScreenRect()
{
    return grabScreenRectangle();
}
