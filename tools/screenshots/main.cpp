// Pictures of every window of the main program and of the export tool, on a sample installation:
// `aprumeta-screenshots [FOLDER]` draws each offscreen into one PNG per window (default
// build/screenshots); `aprumeta-screenshots --desktop [FOLDER]` shows them on the display and
// pictures the whole screen, window manager's frames included.
#include "app/ShellServices.h"
#include "core/AppError.h"
#include "platform/controls/GuardedApplication.h"
#include "tools/screenshots/SampleInstallation.h"
#include "tools/screenshots/Shots.h"

#include <QDir>
#include <QScreen>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv)
{
    const bool onDesktop = argc > 1 && qstrcmp(argv[1], "--desktop") == 0;
    if (!onDesktop) qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    setDesktopShots(onDesktop);
    QStringList args = QApplication::arguments();
    if (onDesktop) args.removeAt(1);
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
            const QPixmap picture = !window     ? QPixmap()
                                    : onDesktop ? window->screen()->grabWindow(0)
                                                : window->grab();
            if (picture.isNull() || !picture.save(path)) {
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
