#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

// The alias every table names.
inline const QString kAliasName = QStringLiteral("Aprumeta_V_3_0");

// Where an alias points: a directory of table files, or a PostgreSQL database reached by a libpq
// connection string or service name ("service=aprumeta", "host=srv dbname=aprumeta user=clinica").
// Passwords never appear here: libpq reads them from its own password or service file.
struct AliasConfig
{
    enum class Engine
    {
        Sqlite,
        PostgreSql
    };
    Engine engine = Engine::Sqlite;
    QString directory;
    QString connection;
};

// The installation's configuration file: the alias and the installation settings.
//
// Location: the file named by the environment variable APRUMETA_CONFIG; otherwise
// ~/.config/aprumeta/aprumeta.ini when it exists, else /etc/aprumeta/aprumeta.ini when that
// configures the alias, else the user file (where a new configuration is written).
//
//   [Aprumeta_V_3_0]
//   engine=sqlite                 ; or postgresql
//   directory=/var/lib/aprumeta   ; sqlite
//   connection=service=aprumeta   ; postgresql
//   [Installation]
//   AccessCode=pbkdf2-sha256$...  ; administration access code, salted hash only
//   LaunchToken=KALVA             ; shared with the export tool
//   HelpLocation=, WebSite=, Email=, Telephone=, ChatPage=, UpdatePage=
class InstallationSettings
{
public:
    static QString defaultPath();
    // The choice defaultPath() makes among its candidates. A system file without the alias (the
    // installed template) is passed over, so that a user's first set-up is written to the user's own
    // file instead of failing on a file only root may change.
    static QString choosePath(const QString& environment, const QString& user, const QString& system);
    explicit InstallationSettings(const QString& path = defaultPath());
    ~InstallationSettings();

    QString path() const;

    bool hasAlias(const QString& alias = kAliasName) const;
    // Raises an AppError naming the file when the alias is missing or incomplete.
    AliasConfig alias(const QString& alias = kAliasName) const;
    void setAlias(const AliasConfig& config, const QString& alias = kAliasName);

    QString launchToken() const;
    void setLaunchToken(const QString& token);

    // The administration access code: ten characters, kept only as a salted hash. A typed text is
    // compared by its first ten characters, letter case included.
    bool hasAccessCode() const;
    bool checkAccessCode(const QString& typed) const;
    void setAccessCode(const QString& code);

    QString helpLocation() const;
    QString webSite() const;
    QString email() const;
    QString telephone() const;
    QString chatPage() const;
    QString updatePage() const;
    void setValue(const QString& key, const QString& value); // [Installation] key
    QString valueText(const QString& key) const;             // [Installation] key; empty when unset

    // Writes the file: readable by its owner only (0600), in a folder of the owner's (0700) when the
    // folder is made here. Raises an AppError naming the file when it cannot be written.
    void sync();

private:
    QString text(const QString& key, const QString& fallback) const;
    // Called before anything is changed: the file holds the access code's hash.
    void keepPrivate();
    QVariant value(const QString& key) const;
    void set(const QString& key, const QVariant& value);
    void removeGroup(const QString& group);

    QString m_path;
    QMap<QString, QVariant> m_values; // as read, with the changes not yet written
    // What sync() writes over the file as it then is: a value, or nothing for a removed key.
    QMap<QString, std::optional<QVariant>> m_changes;
};

// Secrets are kept as libsodium's Argon2id strings ("$argon2id$v=19$..."). Values written by earlier
// versions, "pbkdf2-sha256$<iterations>$<salt>$<hash>" (base64), still verify; setting the secret
// again writes the new form.
QString hashSecret(const QString& secret);
bool verifySecret(const QString& secret, const QString& stored);

// The installation's evaluator name (the Avaliador of the settings row of Admin.db), as the main
// window read it when it was last shown; every exam stamps it.
QString installationEvaluatorName();
void setInstallationEvaluatorName(const QString& name);
