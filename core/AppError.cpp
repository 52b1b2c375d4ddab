#include "core/AppError.h"

namespace errors {

AppError requiredField(const QString& field)
{
    return AppError(QStringLiteral("Field '%1' must have a value").arg(field), ErrorKind::RequiredField);
}

AppError invalidDate(const QString& text)
{
    return AppError(QStringLiteral("'%1' is not a valid date").arg(text), ErrorKind::InvalidDate);
}

AppError invalidTime(const QString& text)
{
    return AppError(QStringLiteral("'%1' is not a valid time").arg(text), ErrorKind::InvalidTime);
}

AppError invalidFloat(const QString& text)
{
    return AppError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

AppError keyViolation(const QString& table)
{
    return AppError(QStringLiteral("Key violation in table %1").arg(table), ErrorKind::KeyViolation);
}

AppError invalidInput(const QString& text, const QString& field)
{
    return AppError(QStringLiteral("Input value '%1' is not valid for field %2").arg(text, field),
                    ErrorKind::InvalidInput);
}

AppError masterHasDetailRecords(const QString& table)
{
    return AppError(QStringLiteral("Master has detail records in table %1").arg(table),
                    ErrorKind::DetailRecords);
}

AppError recordLocked(const QString& table)
{
    return AppError(QStringLiteral("Record locked by another user. Table: %1").arg(table),
                    ErrorKind::RecordLocked);
}

AppError storeBusy(const QString& table)
{
    return AppError(QStringLiteral("Store busy: another workstation is writing. Table: %1").arg(table),
                    ErrorKind::StoreBusy);
}

// Messages without a translation of their own reach the user upper-cased behind a Portuguese
// sentence, so they are written in Portuguese here.
AppError valueTooLong(const QString& field, int maxLength)
{
    return AppError(QStringLiteral("O campo %1 aceita no máximo %2 caracteres.").arg(field).arg(maxLength));
}

AppError recordDeleted(const QString& table)
{
    return AppError(
        QStringLiteral("O registro foi excluído por outro usuário da rede (tabela %1).").arg(table));
}

} // namespace errors
