/*
 * Answers user interaction from queues instead of a person. Each override first records the
 * request in m_shown, then takes the next entry of its queue or falls back to a fixed default;
 * message() and ask() share m_answers, openFile() and saveFile() share m_files. Answers must be
 * queued before the call that needs them, in the order the requests will come.
 */
#include "platform/controls/ScriptedInteraction.h"

#include <QApplication>
#include <QDialog>

ScriptedInteraction::ScriptedInteraction()
{
    installInteraction(this);
}

ScriptedInteraction::~ScriptedInteraction()
{
    installInteraction(nullptr);
}

QStringList ScriptedInteraction::messages() const
{
    QStringList texts;
    // Boxes from ask() are recorded under the same kind, so their texts are in this list too.
    for (const Shown& s : m_shown)
        if (s.kind == QLatin1String("message")) texts << s.text;
    return texts;
}

Interaction::Answer ScriptedInteraction::message(const QString& text, Icon icon, Buttons buttons,
                                                 const QString& caption)
{
    m_shown.append({QStringLiteral("message"),
                    caption.isEmpty() ? QApplication::applicationDisplayName() : caption, text, icon,
                    buttons});
    // A prepared answer is returned as it is, without a check that the box has such a button.
    if (!m_answers.isEmpty()) return m_answers.dequeue();
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
        return Answer::Cancel;
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::YesNoCancel:
        return Answer::Cancel;
    }
    return Answer::Cancel;
}

Interaction::Answer ScriptedInteraction::ask(const QString& text, Icon icon, const QString& accept,
                                             const QString& reject, const QString& caption)
{
    m_shown.append({QStringLiteral("message"),
                    caption.isEmpty() ? QApplication::applicationDisplayName() : caption,
                    text,
                    icon,
                    Buttons::OkCancel,
                    {accept, reject}});
    return m_answers.isEmpty() ? Answer::Cancel : m_answers.dequeue();
}

std::optional<QString> ScriptedInteraction::inputText(const QString& caption, const QString& prompt,
                                                      const QString&, bool)
{
    m_shown.append({QStringLiteral("input"), caption, prompt});
    // A queued nullopt cancels this one input; the entries after it stay for later calls.
    return m_inputs.isEmpty() ? std::nullopt : m_inputs.dequeue();
}

Interaction::FileChoice ScriptedInteraction::openFile(const FileRequest& request)
{
    // Two filters A and B are recorded as the text A|B.
    m_shown.append({QStringLiteral("open"), request.title, request.filters.join(QLatin1Char('|'))});
    return m_files.isEmpty() ? FileChoice{} : m_files.dequeue();
}

Interaction::FileChoice ScriptedInteraction::saveFile(const FileRequest& request)
{
    m_shown.append({QStringLiteral("save"), request.title, request.filters.join(QLatin1Char('|'))});
    return m_files.isEmpty() ? FileChoice{} : m_files.dequeue();
}

QString ScriptedInteraction::chooseDirectory(const QString& title, const QString&)
{
    m_shown.append({QStringLiteral("directory"), title, {}});
    return m_directories.isEmpty() ? QString() : m_directories.dequeue();
}

std::optional<QColor> ScriptedInteraction::chooseColor(const QColor&, const QString& title)
{
    m_shown.append({QStringLiteral("color"), title, {}});
    return m_colors.isEmpty() ? std::nullopt : m_colors.dequeue();
}

int ScriptedInteraction::execModal(QDialog& dialog)
{
    // The text recorded here is the dialog's object name; its title goes into the caption.
    m_shown.append({QStringLiteral("modal"), dialog.windowTitle(), dialog.objectName()});
    // The entry leaves the queue before it runs, so a second modal window opened from within it
    // takes the next entry. The dialog is not shown here: the function shows it if it needs to.
    if (!m_modals.isEmpty()) return m_modals.dequeue()(dialog);
    dialog.show();
    QApplication::processEvents();
    dialog.hide();
    return QDialog::Rejected;
}

std::optional<QImage> ScriptedInteraction::captureScreenRect()
{
    m_shown.append({QStringLiteral("capture"), {}, {}});
    return m_captures.isEmpty() ? std::nullopt : m_captures.dequeue()();
}
