#pragma once

#include "data/InstallationSettings.h"
#include "platform/controls/ScriptedInteraction.h"

#include <QImage>
#include <QTemporaryDir>
#include <memory>

class Database;
class QAbstractItemView;

// A throw-away installation to photograph the windows with: a SQLite data directory holding the
// demonstration clients and exams, the configuration file naming it (APRUMETA_CONFIG points there
// while it lives), and the scripted user that answers the dialogs the windows open. Raises AppError
// when it cannot be built.
class SampleInstallation
{
public:
    static const QString kAccessCode;
    static const QString kClient;      // the client with two evaluated exams
    static const QString kOtherClient; // the one with an exam not yet measured

    SampleInstallation();
    ~SampleInstallation();

    Database& db() const { return *m_db; }
    const InstallationSettings& settings() const { return *m_settings; }
    ScriptedInteraction& user() { return m_user; }

    // A ventral photograph to import, and its file.
    const QImage& photograph() const { return m_photograph; }
    QString photographPath() const;
    const QString& exam() const { return m_exam; } // the newest exam of kClient
    // The exam's ventral printout saved as a report file, as the export tool opens it.
    QString reportPath() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previousConfig;
    ScriptedInteraction m_user;
    std::unique_ptr<InstallationSettings> m_settings;
    std::unique_ptr<Database> m_db;
    QImage m_photograph;
    QString m_exam;
};

// Picks the row showing `name` in the client picker the next modal window is; closes it without a
// pick when there is none.
void scriptClientPick(ScriptedInteraction& user, const QString& name);

// The row of a grid whose first column shows `text`; -1 when none does.
int rowShowing(QAbstractItemView* grid, const QString& text);
// Makes `row` the current one and reports a click on it, as the user's click does.
void clickRow(QAbstractItemView* grid, int row);

// Lets the queued events, timers of the moment and deferred deletions run.
void settle();
