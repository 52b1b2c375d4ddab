#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The one error type of the system. Database, validation and conversion failures are raised as
// AppError; the application's error handler turns its text into a Portuguese message, so the texts
// made by the factories below keep the English phrases the handler looks for.
class AppError : public std::exception
{
public:
    explicit AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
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
