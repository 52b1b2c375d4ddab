#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// What kind of failure an error is, for the message the user is shown. The factories below set it;
// an error of another kind (an engine's own text, say) is told by its text.
enum class ErrorKind
{
    Other,
    InvalidDate,
    RequiredField,
    KeyViolation,
    InvalidInput,
    InvalidTime,
    DetailRecords,
    RecordLocked,
    StoreBusy,
};

// The one error type of the system. Database, validation and conversion failures are raised as
// AppError; the application's error handler turns it into a Portuguese message. The texts made by
// the factories below keep the English phrases an engine would write, for logs and for errors that
// reach the handler as text only.
class AppError : public std::exception
{
public:
    explicit AppError(QString message, ErrorKind kind = ErrorKind::Other)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_kind(kind)
    {
    }

    const QString& message() const noexcept { return m_message; }
    ErrorKind kind() const noexcept { return m_kind; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
    ErrorKind m_kind = ErrorKind::Other;
};

namespace errors {

// "Field 'Nome' must have a value"
AppError requiredField(const QString& field);
// "'31/02/2020' is not a valid date"
AppError invalidDate(const QString& text);
// "'25:00' is not a valid time"
AppError invalidTime(const QString& text);
// "'1,2x' is not a valid floating point value"
AppError invalidFloat(const QString& text);
// "Key violation in table Clientes.db"
AppError keyViolation(const QString& table);
// "Input value '12/3_/____' is not valid for field Nascimento"
AppError invalidInput(const QString& text, const QString& field);
// "Master has detail records in table ..."
AppError masterHasDetailRecords(const QString& table);
// "Record locked by another user. Table: Clientes.db"
AppError recordLocked(const QString& table);
// "Store busy: another workstation is writing. Table: IMAGES.DB": the store stayed busy for longer
// than a writer waits, which is not another user holding the row.
AppError storeBusy(const QString& table);
// A value longer than its field: refused before anything is written.
AppError valueTooLong(const QString& field, int maxLength);
// The row being saved or deleted no longer exists (another workstation removed it).
AppError recordDeleted(const QString& table);

} // namespace errors
