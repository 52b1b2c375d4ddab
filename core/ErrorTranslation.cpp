#include "core/ErrorTranslation.h"

namespace {

const QString kRequired = QStringLiteral("É obrigatório o preenchimento do campo ");

// The text strictly between the first apostrophe and the next one; empty without such a pair.
QString quotedFieldName(const QString& message)
{
    const qsizetype open = message.indexOf(QLatin1Char('\''));
    if (open < 0) return {};
    const qsizetype close = message.indexOf(QLatin1Char('\''), open + 1);
    if (close < 0) return {};
    return message.mid(open + 1, close - open - 1);
}

// At most 30 characters starting two after the first colon (the engine writes "...: Name");
// without a colon, from the second character.
QString fieldNameAfterColon(const QString& message)
{
    const qsizetype colon = message.indexOf(QLatin1Char(':'));
    const qsizetype start = colon < 0 ? 1 : colon + 2;
    return message.mid(start, 30);
}

} // namespace

QString Trataerros(const QString& message, ErrorKind kind)
{
    const QString m = message.toUpper();
    auto has = [&m](const char* pattern) { return m.contains(QString::fromUtf8(pattern).toUpper()); };
    const auto is = [kind](ErrorKind k) { return kind == k; };

    if (is(ErrorKind::InvalidDate) || (kind == ErrorKind::Other && has("is not a valid date")))
        return QStringLiteral("Data inválida, proceda a correção.");
    if (is(ErrorKind::RequiredField) || (kind == ErrorKind::Other && has("must have a value")))
        return kRequired + quotedFieldName(message) + QLatin1Char('.');
    if (is(ErrorKind::KeyViolation) || (kind == ErrorKind::Other && has("key violation")))
        return QStringLiteral("Houve violação de Chave.  Registro já incluido.");
    if (is(ErrorKind::InvalidInput) || (kind == ErrorKind::Other && has("Input value")))
        return QStringLiteral("Campo preenchido com valor não válido. Proceda a correção.");
    if (is(ErrorKind::InvalidTime) || (kind == ErrorKind::Other && has("is not a valid time")))
        return QStringLiteral("Hora inválida, proceda a correção.");
    if (is(ErrorKind::DetailRecords) || (kind == ErrorKind::Other && has("master has detail records")))
        return QStringLiteral("Proibida a Exclusão e Modificação deste Registro, pois ele faz Referência a "
                              "Outro(s) Registro(s)!");
    if (kind == ErrorKind::Other && has("field value required"))
        return kRequired + QLatin1Char('"') + fieldNameAfterColon(message) + QStringLiteral("\".");
    if (is(ErrorKind::RecordLocked) || (kind == ErrorKind::Other && has("RECORD LOCKED BY ANOTHER USER.")))
        return QStringLiteral(
            "O Registro está sendo Utilizado por Outro Usuário da Rede. Cancele a Operação e "
            "Aguarde a Liberação do Mesmo!");
    if (is(ErrorKind::StoreBusy) || (kind == ErrorKind::Other && has("Store busy:")))
        return QStringLiteral("O banco de dados está ocupado com a gravação de outra estação. Aguarde alguns "
                              "instantes e tente novamente.");
    return QStringLiteral("Ocorreu o seguinte erro: ") + m;
}
