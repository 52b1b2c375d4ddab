// Pictures of every window of the main program and of the export tool, drawn offscreen on a sample
// installation: `aprumeta-screenshots [FOLDER]` writes one PNG per window (default build/screenshots).
#include "app/ShellServices.h"
#include "core/AppError.h"
#include "platform/controls/GuardedApplication.h"
#include "tools/screenshots/SampleInstallation.h"
#include "tools/screenshots/Shots.h"

#include <QDir>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString folder = args.size() > 1 ? args[1] : QStringLiteral("build/screenshots");
    QTextStream err(stderr);
    if (!QDir().mkpath(folder)) {
        err << "aprumeta-screenshots: cannot create " << folder << Qt::endl;
        return 1;
    }
    // A window that asks to end the program (a refused access code) ends nothing here.
    setQuitHandler([] {});
    int failures = 0;
    try {
        SampleInstallation sample;
        for (const Shot& shot : shots()) {
            const QString path = QDir(folder).filePath(QString::fromUtf8(shot.name) + QStringLiteral(".png"));
            sample.user().clear();
            std::shared_ptr<QWidget> window;
            try {
                window = shot.make(sample);
            } catch (const AppError& e) {
                err << shot.name << ": " << e.message() << Qt::endl;
            }
            settle();
            if (!window || !window->grab().save(path)) {
                err << "aprumeta-screenshots: no picture of " << shot.name << Qt::endl;
                ++failures;
                continue;
            }
            // A message shown on the way means the picture is not the window's ordinary look.
            for (const QString& message : sample.user().messages())
                err << shot.name << " said: " << message << Qt::endl;
            window->close();
            window.reset();
            settle();
            QTextStream(stdout) << path << Qt::endl;
        }
    } catch (const AppError& e) {
        err << "aprumeta-screenshots: " << e.message() << Qt::endl;
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
