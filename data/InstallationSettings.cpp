/*
 * Reads an ini file into a map when an object is constructed and answers queries from that map.
 * Changes go both into the map and into a list of pending changes, and their values reach the disk
 * only when sync() is called, which merges them over the file as it then stands. The access code
 * passes through hashSecret() when set and verifySecret() when checked, so its plain text does not
 * enter the map. The evaluator name at the end is separate: a value held for the whole process and
 * not stored in the ini file.
 */
#include "data/InstallationSettings.h"

#include "core/AppError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keys are held as "group/name", so text("Email", ...) looks up "Installation/Email".
const QString kInstallation = QStringLiteral("Installation/");
// Root's file for every user of the workstation: it must stay readable by them all.
const QString kSystemFile = QStringLiteral("/etc/aprumeta/aprumeta.ini");
// setAccessCode() demands this exact length and checkAccessCode() cuts typed text to it. A smaller
// value would cut typed text below the ten characters whose hash is stored, and existing codes
// would stop matching.
constexpr int kAccessCodeLength = 10;

// The one block of PBKDF2-HMAC-SHA256 (RFC 8018) that earlier versions stored. With libsodium's HMAC
// rather than Qt's, whose only PBKDF2 lives in the network module the program does not otherwise load.
QByteArray pbkdf2Sha256Block(const QByteArray& password, const QByteArray& salt, int iterations)
{
    const auto* key = reinterpret_cast<const unsigned char*>(password.constData());
    const auto keySize = size_t(password.size());
    unsigned char u[crypto_auth_hmacsha256_BYTES];
    unsigned char t[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    // The block number, 1 as four big-endian bytes, follows the salt in the first HMAC. One block
    // yields 32 bytes, the full length verifySecret() compares, so no second block is needed.
    static const unsigned char firstBlock[4] = {0, 0, 0, 1};
    crypto_auth_hmacsha256_init(&state, key, keySize);
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(salt.constData()),
                                  quint64(salt.size()));
    crypto_auth_hmacsha256_update(&state, firstBlock, sizeof firstBlock);
    crypto_auth_hmacsha256_final(&state, u);
    // The first HMAC already counts as one iteration, which is why the loop starts at 1. With
    // iterations = 3 it runs twice and t ends as the XOR of three successive u values; with 1, t
    // is the first u unchanged.
    std::memcpy(t, u, sizeof t);
    for (int i = 1; i < iterations; ++i) {
        crypto_auth_hmacsha256_init(&state, key, keySize);
        crypto_auth_hmacsha256_update(&state, u, sizeof u);
        crypto_auth_hmacsha256_final(&state, u);
        for (size_t j = 0; j < sizeof t; ++j)
            t[j] ^= u[j];
    }
    // The state is derived from the password, and sodium_memzero clears it even where an ordinary
    // memset could be optimised away.
    sodium_memzero(&state, sizeof state);
    return QByteArray(reinterpret_cast<const char*>(t), sizeof t);
}

} // namespace

QString hashSecret(const QString& secret)
{
    // sodium_init() may be called repeatedly: it returns 1 when the library is already
    // initialised, so only a negative result is a failure.
    if (sodium_init() < 0)
        throw AppError(QStringLiteral("A biblioteca de criptografia não pôde ser iniciada."));
    const QByteArray password = secret.toUtf8();
    // The result is null-terminated ASCII carrying its own random salt and cost parameters.
    // Hashing the same secret twice therefore gives different strings, and a match can only be
    // tested through verifySecret().
    char stored[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(stored, password.constData(), quint64(password.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw AppError(QStringLiteral("Não há memória para proteger o código de acesso."));
    return QString::fromLatin1(stored);
}

// A malformed stored value or a library that fails to start gives false, the same answer as a
// wrong secret; hashSecret() throws instead.
bool verifySecret(const QString& secret, const QString& stored)
{
    if (sodium_init() < 0) return false;
    const QByteArray password = secret.toUtf8();
    if (stored.startsWith(QLatin1String("$argon2"))) {
        const QByteArray text = stored.toLatin1();
        return crypto_pwhash_str_verify(text.constData(), password.constData(), quint64(password.size())) ==
               0;
    }
    // Codes stored by earlier versions: one block of PBKDF2-HMAC-SHA256.
    const QStringList parts = stored.split(QLatin1Char('$'));
    // The base64 alphabet has no '$', so a well-formed value always splits into exactly four
    // parts: scheme, iterations, salt and hash.
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256")) return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The count comes from the stored text, so it is bounded before it drives the loop: a huge
    // number would keep the caller waiting.
    if (!ok || iterations < 1 || iterations > 10'000'000) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // The comparison below reads 32 bytes from each buffer, so a shorter decoded hash must be
    // refused first.
    if (expected.size() != 32) return false;
    const QByteArray derived = pbkdf2Sha256Block(password, salt, iterations);
    return derived.size() == 32 && sodium_memcmp(derived.constData(), expected.constData(), 32) == 0;
}

QString InstallationSettings::defaultPath()
{
    return choosePath(qEnvironmentVariable("APRUMETA_CONFIG"),
                      QDir::homePath() + QStringLiteral("/.config/aprumeta/aprumeta.ini"), kSystemFile);
}

QString InstallationSettings::choosePath(const QString& environment, const QString& user,
                                         const QString& system)
{
    // The environment's path is taken without checking that it exists, so a new configuration can
    // be created there.
    if (!environment.isEmpty()) return environment;
    if (QFileInfo::exists(user)) return user;
    // The path is passed explicitly because the constructor's default argument calls
    // defaultPath(), which would lead back here without end.
    if (QFileInfo::exists(system) && InstallationSettings(system).hasAlias()) return system;
    return user;
}

namespace {

QMap<QString, QVariant> readIni(const QString& path)
{
    const QSettings file(path, QSettings::IniFormat);
    QMap<QString, QVariant> values;
    for (const QString& key : file.allKeys())
        values.insert(key, file.value(key));
    return values;
}

} // namespace

InstallationSettings::InstallationSettings(const QString& path) : m_path(path), m_values(readIni(path)) {}

// Changes not yet passed to sync() are dropped with the object.
InstallationSettings::~InstallationSettings() = default;

QString InstallationSettings::path() const
{
    return m_path;
}

QVariant InstallationSettings::value(const QString& key) const
{
    // An absent key gives an invalid QVariant, whose text is empty; alias() relies on this to
    // detect a missing directory or connection.
    return m_values.value(key);
}

void InstallationSettings::set(const QString& key, const QVariant& value)
{
    m_values.insert(key, value);
    m_changes.insert(key, value);
}

void InstallationSettings::removeGroup(const QString& group)
{
    // The slash keeps the match to the whole group name: removing "Data" must not take
    // "Data2/engine" with it.
    const QString prefix = group + QLatin1Char('/');
    for (auto it = m_values.begin(); it != m_values.end();) {
        if (it.key().startsWith(prefix)) {
            // The removal is recorded while the iterator is still valid. Without this entry sync()
            // would keep the key, since it starts from what the file holds.
            m_changes.insert(it.key(), std::nullopt);
            it = m_values.erase(it);
        } else {
            ++it;
        }
    }
}

bool InstallationSettings::hasAlias(const QString& alias) const
{
    // The engine key alone makes an alias count as configured; alias() checks the rest.
    return m_values.contains(alias + QStringLiteral("/engine"));
}

AliasConfig InstallationSettings::alias(const QString& alias) const
{
    if (!hasAlias(alias))
        throw AppError(QStringLiteral("O alias %1 não está configurado em %2.\n"
                                      "Para criar o banco de dados e configurá-lo, execute:\n"
                                      "aprumeta-setup create --sqlite PASTA --evaluator \"NOME DA CLÍNICA\"")
                           .arg(alias, QDir::toNativeSeparators(path())));
    AliasConfig c;
    const QString engine = value(alias + QStringLiteral("/engine")).toString().toLower();
    if (engine == QLatin1String("sqlite")) {
        c.engine = AliasConfig::Engine::Sqlite;
        c.directory = value(alias + QStringLiteral("/directory")).toString();
        if (c.directory.isEmpty())
            throw AppError(QStringLiteral("O alias %1 não indica a pasta de dados.").arg(alias));
    } else if (engine == QLatin1String("postgresql")) {
        c.engine = AliasConfig::Engine::PostgreSql;
        c.connection = value(alias + QStringLiteral("/connection")).toString();
        if (c.connection.isEmpty())
            throw AppError(QStringLiteral("O alias %1 não indica o servidor de dados.").arg(alias));
    } else {
        throw AppError(
            QStringLiteral("O alias %1 indica um banco de dados desconhecido: %2.").arg(alias, engine));
    }
    return c;
}

void InstallationSettings::setAlias(const AliasConfig& config, const QString& alias)
{
    keepPrivate();
    // Clearing the group first drops the other engine's setting. Going from SQLite to PostgreSQL
    // leaves "directory" marked for removal, while "engine" is marked too and then overwritten
    // with its new value.
    removeGroup(alias);
    const bool sqlite = config.engine == AliasConfig::Engine::Sqlite;
    set(alias + QStringLiteral("/engine"), sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgresql"));
    // The folder is stored as an absolute path, so it does not depend on the directory a later run
    // starts in.
    if (sqlite)
        set(alias + QStringLiteral("/directory"), QDir(config.directory).absolutePath());
    else
        set(alias + QStringLiteral("/connection"), config.connection);
}

QString InstallationSettings::text(const QString& key, const QString& fallback) const
{
    // The fallback applies only when the key is absent; a key stored with empty text returns that
    // empty text.
    const auto it = m_values.constFind(kInstallation + key);
    return it == m_values.cend() ? fallback : it->toString();
}

void InstallationSettings::setValue(const QString& key, const QString& value)
{
    keepPrivate();
    set(kInstallation + key, value);
}

QString InstallationSettings::valueText(const QString& key) const
{
    return text(key, {});
}

QString InstallationSettings::launchToken() const
{
    return text(QStringLiteral("LaunchToken"), QStringLiteral("KALVA"));
}
void InstallationSettings::setLaunchToken(const QString& token)
{
    setValue(QStringLiteral("LaunchToken"), token);
}

bool InstallationSettings::hasAccessCode() const
{
    return !text(QStringLiteral("AccessCode"), {}).isEmpty();
}

bool InstallationSettings::checkAccessCode(const QString& typed) const
{
    const QString stored = text(QStringLiteral("AccessCode"), {});
    // With no code stored, every typed text is refused.
    if (stored.isEmpty() || typed.isEmpty()) return false;
    return verifySecret(typed.left(kAccessCodeLength), stored);
}

void InstallationSettings::setAccessCode(const QString& code)
{
    if (code.size() != kAccessCodeLength)
        throw AppError(
            QStringLiteral("O código de acesso deve ter exatamente %1 caracteres.").arg(kAccessCodeLength));
    setValue(QStringLiteral("AccessCode"), hashSecret(code));
}

QString InstallationSettings::helpLocation() const
{
    return text(QStringLiteral("HelpLocation"),
                QCoreApplication::applicationDirPath() + QStringLiteral("/../share/aprumeta/help"));
}
QString InstallationSettings::webSite() const
{
    return text(QStringLiteral("WebSite"), QStringLiteral("https://www.aprumeta.com.br"));
}
QString InstallationSettings::email() const
{
    return text(QStringLiteral("Email"), QStringLiteral("suporte@aprumeta.com.br"));
}
QString InstallationSettings::telephone() const
{
    return text(QStringLiteral("Telephone"), QStringLiteral("(11) 3000-0000"));
}
QString InstallationSettings::chatPage() const
{
    return text(QStringLiteral("ChatPage"), QStringLiteral("https://www.aprumeta.com.br/suporte"));
}
QString InstallationSettings::updatePage() const
{
    return text(QStringLiteral("UpdatePage"), QStringLiteral("https://www.aprumeta.com.br/atualizacoes"));
}

void InstallationSettings::keepPrivate()
{
    // QSettings writes through QSaveFile, which keeps the permissions of an existing file: so the file
    // is made 0600 before the first write, and a file written by an older version (0644) is narrowed.
    // A folder made here is the owner's only; an existing one (the user picked it) is left as it is.
    // The system-wide file is root's for every user and keeps its permissions.
    const QString file = path();
    if (QFileInfo(file).absoluteFilePath() == kSystemFile) return;
    const QString folder = QFileInfo(file).absolutePath();
    if (!QFileInfo::exists(folder)) {
        // Missing parents get default permissions; only the last folder is created separately with
        // 0700.
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    }
    // Without O_TRUNC an existing file keeps its contents. The mode given here applies only to a
    // new file, so fchmod covers one already there.
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return; // sync() says the file cannot be written
    ::fchmod(fd, 0600);
    ::close(fd);
}

void InstallationSettings::sync()
{
    keepPrivate();
    // QSettings replaces its file even when a full disk cut what it wrote, and says nothing. So the
    // file as it now is, with this object's changes over it, is written beside it, read back whole,
    // and only then put in its place; otherwise the old file stays as it was.
    const QString side = m_path + QStringLiteral(".novo");
    const auto fail = [&] {
        QFile::remove(side);
        throw AppError(QStringLiteral("Não foi possível gravar %1.").arg(QDir::toNativeSeparators(m_path)));
    };
    // The file is read afresh instead of writing m_values, so keys another process has saved since
    // this object was loaded survive.
    QMap<QString, QVariant> values = readIni(m_path);
    for (auto it = m_changes.cbegin(); it != m_changes.cend(); ++it) {
        if (*it)
            values.insert(it.key(), **it);
        else
            values.remove(it.key());
    }
    QFile::remove(side);
    // O_EXCL insists on a new file, which is why any leftover is removed just before.
    const int fd = ::open(QFile::encodeName(side).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) fail();
    // The file in force keeps its permissions (the system-wide one is readable by every user).
    struct stat current
    {
    };
    if (::stat(QFile::encodeName(m_path).constData(), &current) == 0) ::fchmod(fd, current.st_mode & 07777);
    ::close(fd);
    {
        QSettings out(side, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            out.setValue(it.key(), *it);
        out.sync();
        if (out.status() != QSettings::NoError) fail();
    }
    // Read back under a name no settings object of this process has seen: QSettings keeps what it
    // wrote in memory and would not look at the file again.
    static int checks = 0;
    const QString checked = m_path + QStringLiteral(".conferido-%1").arg(++checks);
    QFile::remove(checked);
    if (::rename(QFile::encodeName(side).constData(), QFile::encodeName(checked).constData()) != 0) fail();
    // After the rename the data sits under the second name, so that file must go too; fail() then
    // throws, so this never returns.
    const auto failChecked = [&] {
        QFile::remove(checked);
        fail();
    };
    const QMap<QString, QVariant> written = readIni(checked);
    if (written.size() != values.size()) failChecked();
    // Values are compared as text because an ini file gives back strings: a number 5 returns as
    // "5".
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (written.value(it.key()).toString() != it->toString()) failChecked();
    // The contents are forced to disk before the rename, so a power cut cannot leave the real name
    // pointing at data never written.
    const int checkedFd = ::open(QFile::encodeName(checked).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = checkedFd >= 0 && ::fsync(checkedFd) == 0;
    if (checkedFd >= 0) ::close(checkedFd);
    if (!synced ||
        ::rename(QFile::encodeName(checked).constData(), QFile::encodeName(m_path).constData()) != 0)
        failChecked();
    // Reached only after the replacement succeeded: a failed sync() keeps its pending changes for
    // another try. m_values now also shows what others had saved.
    m_values = written;
    m_changes.clear();
}

namespace {
// Returning a reference lets the getter and setter below share one string, empty until the setter
// is first called.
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
