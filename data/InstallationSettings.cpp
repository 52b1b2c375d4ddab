#include "data/InstallationSettings.h"

#include "data/AppError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace {

const QString kInstallation = QStringLiteral("Installation/");
constexpr int kIterations = 120000;
constexpr int kAccessCodeLength = 10;

QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations)
{
    // One block of PBKDF2-HMAC-SHA256 (32 bytes) is all we keep.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    mac.addData(QByteArray::fromHex("00000001"));
    QByteArray u = mac.result();
    QByteArray t = u;
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int j = 0; j < t.size(); ++j) t[j] = char(t[j] ^ u[j]);
    }
    return t;
}

bool constantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString hashSecret(const QString& secret)
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    const QByteArray hash = pbkdf2(secret.toUtf8(), salt, kIterations);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool verifySecret(const QString& secret, const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256")) return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > 10'000'000) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    return constantTimeEqual(pbkdf2(secret.toUtf8(), salt, iterations), expected);
}

QString InstallationSettings::defaultPath()
{
    return choosePath(qEnvironmentVariable("APRUMETA_CONFIG"),
                      QDir::homePath() + QStringLiteral("/.config/aprumeta/aprumeta.ini"),
                      QStringLiteral("/etc/aprumeta/aprumeta.ini"));
}

QString InstallationSettings::choosePath(const QString& environment, const QString& user,
                                         const QString& system)
{
    if (!environment.isEmpty()) return environment;
    if (QFileInfo::exists(user)) return user;
    if (QFileInfo::exists(system) && InstallationSettings(system).hasAlias()) return system;
    return user;
}

InstallationSettings::InstallationSettings(const QString& path)
    : m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
}

InstallationSettings::~InstallationSettings() = default;

QString InstallationSettings::path() const { return m_settings->fileName(); }

bool InstallationSettings::hasAlias(const QString& alias) const
{
    return m_settings->contains(alias + QStringLiteral("/engine"));
}

AliasConfig InstallationSettings::alias(const QString& alias) const
{
    if (!hasAlias(alias))
        throw AppError(QStringLiteral("O alias %1 não está configurado em %2.\n"
                                      "Para criar o banco de dados e configurá-lo, execute:\n"
                                      "aprumeta-setup create --sqlite PASTA --evaluator \"NOME DA CLÍNICA\"")
                           .arg(alias, QDir::toNativeSeparators(path())));
    AliasConfig c;
    const QString engine = m_settings->value(alias + QStringLiteral("/engine")).toString().toLower();
    if (engine == QLatin1String("sqlite")) {
        c.engine = AliasConfig::Engine::Sqlite;
        c.directory = m_settings->value(alias + QStringLiteral("/directory")).toString();
        if (c.directory.isEmpty())
            throw AppError(QStringLiteral("O alias %1 não indica a pasta de dados.").arg(alias));
    } else if (engine == QLatin1String("postgresql")) {
        c.engine = AliasConfig::Engine::PostgreSql;
        c.connection = m_settings->value(alias + QStringLiteral("/connection")).toString();
        if (c.connection.isEmpty())
            throw AppError(QStringLiteral("O alias %1 não indica o servidor de dados.").arg(alias));
    } else {
        throw AppError(QStringLiteral("O alias %1 indica um banco de dados desconhecido: %2.").arg(alias, engine));
    }
    return c;
}

void InstallationSettings::setAlias(const AliasConfig& config, const QString& alias)
{
    m_settings->remove(alias);
    const bool sqlite = config.engine == AliasConfig::Engine::Sqlite;
    m_settings->setValue(alias + QStringLiteral("/engine"), sqlite ? "sqlite" : "postgresql");
    if (sqlite)
        m_settings->setValue(alias + QStringLiteral("/directory"), QDir(config.directory).absolutePath());
    else
        m_settings->setValue(alias + QStringLiteral("/connection"), config.connection);
}

QString InstallationSettings::text(const QString& key, const QString& fallback) const
{
    return m_settings->value(kInstallation + key, fallback).toString();
}

void InstallationSettings::setValue(const QString& key, const QString& value)
{
    m_settings->setValue(kInstallation + key, value);
}

QString InstallationSettings::launchToken() const { return text(QStringLiteral("LaunchToken"), QStringLiteral("KALVA")); }
void InstallationSettings::setLaunchToken(const QString& token) { setValue(QStringLiteral("LaunchToken"), token); }

bool InstallationSettings::hasAccessCode() const { return !text(QStringLiteral("AccessCode"), {}).isEmpty(); }

bool InstallationSettings::checkAccessCode(const QString& typed) const
{
    const QString stored = text(QStringLiteral("AccessCode"), {});
    if (stored.isEmpty() || typed.isEmpty()) return false;
    return verifySecret(typed.left(kAccessCodeLength), stored);
}

void InstallationSettings::setAccessCode(const QString& code)
{
    if (code.size() != kAccessCodeLength)
        throw AppError(QStringLiteral("O código de acesso deve ter exatamente %1 caracteres.").arg(kAccessCodeLength));
    setValue(QStringLiteral("AccessCode"), hashSecret(code));
}

QString InstallationSettings::helpLocation() const
{
    return text(QStringLiteral("HelpLocation"), QCoreApplication::applicationDirPath() + QStringLiteral("/../share/aprumeta/help"));
}
QString InstallationSettings::webSite() const { return text(QStringLiteral("WebSite"), QStringLiteral("https://www.aprumeta.com.br")); }
QString InstallationSettings::email() const { return text(QStringLiteral("Email"), QStringLiteral("suporte@aprumeta.com.br")); }
QString InstallationSettings::telephone() const { return text(QStringLiteral("Telephone"), QStringLiteral("(11) 3000-0000")); }
QString InstallationSettings::chatPage() const { return text(QStringLiteral("ChatPage"), QStringLiteral("https://www.aprumeta.com.br/suporte")); }
QString InstallationSettings::updatePage() const { return text(QStringLiteral("UpdatePage"), QStringLiteral("https://www.aprumeta.com.br/atualizacoes")); }

void InstallationSettings::sync()
{
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        throw AppError(QStringLiteral("Não foi possível gravar %1.").arg(QDir::toNativeSeparators(path())));
}

namespace {
QString& evaluatorNameInForce()
{
    static QString name;
    return name;
}
} // namespace

QString installationEvaluatorName()
{
    return evaluatorNameInForce();
}

void setInstallationEvaluatorName(const QString& name)
{
    evaluatorNameInForce() = name;
}
