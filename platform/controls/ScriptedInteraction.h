#pragma once

#include "platform/controls/Interaction.h"

#include <QList>
#include <QQueue>
#include <functional>

// The test double of the user-interaction service: installs itself for its lifetime, records every
// text shown and hands out prepared answers in order. With no answer prepared, a box with only OK
// is answered OK and a question is answered with its non-destructive choice (No or Cancel); an input
// box or a file dialog is cancelled; a box with buttons of its own is answered with its second.
class ScriptedInteraction : public Interaction
{
public:
    struct Shown
    {
        QString kind; // "message", "input", "open", "save", "directory", "color", "modal", "capture"
        QString caption;
        QString text; // message text, input prompt, dialog title or window title
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        QStringList choices{}; // the captions of a box whose buttons say what they do
    };

    ScriptedInteraction();
    ~ScriptedInteraction() override;

    // Prepared answers, consumed in order.
    void answer(Answer a) { m_answers.enqueue(a); }
    void answerInput(std::optional<QString> text) { m_inputs.enqueue(std::move(text)); }
    void answerFile(FileChoice choice) { m_files.enqueue(std::move(choice)); }
    void answerDirectory(QString path) { m_directories.enqueue(std::move(path)); }
    void answerColor(std::optional<QColor> color) { m_colors.enqueue(color); }
    // What happens to the next window shown modally: the function drives it and returns its result.
    // Without one, the window is shown, events are processed once, and it is rejected.
    void onModal(std::function<int(QDialog&)> drive) { m_modals.enqueue(std::move(drive)); }
    // The next screen capture: an image, or nullopt for a cancel (the default).
    void answerCapture(std::optional<QImage> image)
    {
        m_captures.enqueue([image = std::move(image)] { return image; });
    }
    // The next screen capture is what the function takes, at the moment of the capture.
    void captureWith(std::function<std::optional<QImage>()> take) { m_captures.enqueue(std::move(take)); }

    const QList<Shown>& shown() const { return m_shown; }
    // The texts of the message boxes shown so far, in order.
    QStringList messages() const;
    void clear() { m_shown.clear(); }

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

private:
    QList<Shown> m_shown;
    QQueue<Answer> m_answers;
    QQueue<std::optional<QString>> m_inputs;
    QQueue<FileChoice> m_files;
    QQueue<QString> m_directories;
    QQueue<std::optional<QColor>> m_colors;
    QQueue<std::function<int(QDialog&)>> m_modals;
    QQueue<std::function<std::optional<QImage>()>> m_captures;
};
