#include "exportar/LaunchToken.h"

#include "data/InstallationSettings.h"

QString launchToken()
{
    return InstallationSettings().launchToken();
}

bool launchTokenAccepted(const QStringList& arguments)
{
    const QString given = arguments.size() > 1 ? arguments.at(1) : QString();
    return given == launchToken();
}
