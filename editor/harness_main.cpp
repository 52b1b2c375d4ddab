/*
 * Shows the editor in a window of its own and, given a path as the first argument, opens it before
 * the event loop starts: a name ending in .apf as a blob, another as a picture.
 */
#include "editor/EditorHarness.h"
#include "editor/ImageEditor.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/GuardedApplication.h"

#include <QStringList>

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    app.setApplicationDisplayName(QStringLiteral("Aprumeta"));
    EditorHarness window;
    window.show();
    window.editor()->activate();
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty()) {
        guarded([&] {
            if (args.first().endsWith(QLatin1String(".apf"), Qt::CaseInsensitive))
                window.openBlob(args.first());
            else
                window.importPicture(args.first());
        });
    }
    return app.exec();
}
