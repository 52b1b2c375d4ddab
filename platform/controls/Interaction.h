#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QWidget;

// Every message box, question, input box, file and colour dialog and every modal showing of a
// window goes through this interface. The programs install the real dialogs; tests install
// ScriptedInteraction, which records what was shown and gives prepared answers, so a whole modal
// flow runs headless.
class Interaction
{
public:
    enum class Icon
    {
        None,
        Information,
        Warning,
        Error,
        Question
    };
    enum class Buttons
    {
        Ok,
        OkCancel,
        YesNo,
        YesNoCancel
    };
    enum class Answer
    {
        Ok,
        Cancel,
        Yes,
        No
    };

    struct FileRequest
    {
        QString title;
        QString directory;
        QStringList filters; // "Arquivo PDF (*.pdf)", ...
        QString defaultSuffix;
        // Show each filter without its last pattern list: "JPEG files (*.jpg;*.jpeg) (*.jpg *.jpeg)"
        // reads "JPEG files (*.jpg;*.jpeg)".
        bool hidePatterns = false;
    };
    struct FileChoice
    {
        QString path; // empty: cancelled
        int filterIndex = 0;
    };

    virtual ~Interaction() = default;

    // A message box with the application title as caption unless one is given.
    virtual Answer message(const QString& text, Icon icon = Icon::None, Buttons buttons = Buttons::Ok,
                           const QString& caption = {}) = 0;
    // A message whose two buttons say what they do ("Salvar PDF", "Cancelar"): Ok for the first,
    // Cancel for the second or for closing the box.
    virtual Answer ask(const QString& text, Icon icon, const QString& accept, const QString& reject,
                       const QString& caption = {}) = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                             const QString& initial = {}, bool hidden = false) = 0;
    virtual FileChoice openFile(const FileRequest& request) = 0;
    virtual FileChoice saveFile(const FileRequest& request) = 0;
    // Empty when cancelled.
    virtual QString chooseDirectory(const QString& title, const QString& directory) = 0;
    virtual std::optional<QColor> chooseColor(const QColor& initial, const QString& title = {}) = 0;
    // Shows a window modally and returns its result code (QDialog::Accepted / Rejected or done()'s).
    virtual int execModal(QDialog& dialog) = 0;
    // After a short wait, the user drags a rectangle over the screen; returns what it covers, without
    // the mouse cursor. nullopt when cancelled or when the screen cannot be read (the user was told).
    virtual std::optional<QImage> captureScreenRect() = 0;
};

// The interaction in force. Until one is installed, the real dialogs are used.
Interaction& ui();
// Installs an interaction (not owned); nullptr restores the real dialogs.
void installInteraction(Interaction* interaction);

// Shorthand for the most common call: a plain notice with an OK button.
inline void showMessage(const QString& text)
{
    ui().message(text);
}

// The text shown for a function that this version does not offer yet.
QString notAvailableMessage();
