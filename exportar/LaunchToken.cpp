#include "exportar/LaunchToken.h"

#include <QSettings>

// Until the installation-settings class is shared by both programs, the token is read here from
// the same settings file (APRUMETA_CONFIG names it).
QString launchToken()
{
    const QString defaultToken = QStringLiteral("KALVA");
    const QByteArray config = qgetenv("APRUMETA_CONFIG");
    if (config.isEmpty()) return defaultToken;
    const QSettings settings(QString::fromLocal8Bit(config), QSettings::IniFormat);
    return settings.value(QStringLiteral("LaunchToken"), defaultToken).toString();
}

bool launchTokenAccepted(const QStringList& arguments)
{
    const QString given = arguments.size() > 1 ? arguments.at(1) : QString();
    return given == launchToken();
}
