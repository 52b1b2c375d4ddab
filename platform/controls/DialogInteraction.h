#pragma once

#include "platform/controls/Interaction.h"

// The real dialogs of the desktop.
class DialogInteraction : public Interaction
{
public:
    Answer message(const QString& text, Icon icon, Buttons buttons, const QString& caption) override;
    Answer ask(const QString& text, Icon icon, const QString& accept, const QString& reject,
               const QString& caption) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt, const QString& initial,
                                     bool hidden) override;
    FileChoice openFile(const FileRequest& request) override;
    FileChoice saveFile(const FileRequest& request) override;
    QString chooseDirectory(const QString& title, const QString& directory) override;
    std::optional<QColor> chooseColor(const QColor& initial, const QString& title) override;
    int execModal(QDialog& dialog) override;
    std::optional<QImage> captureScreenRect() override;
};
