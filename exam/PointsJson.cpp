#include "exam/PointsJson.h"

#include "core/AppError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <algorithm>

namespace exam {

namespace {

const QLatin1String kScale{"scale_px_per_cm"};
const QLatin1String kFloor{"floor"};
const QLatin1String kPlumb{"plumb"};
const QLatin1String kPoints{"points"};
const QLatin1String kDoubtful{"doubtful"};

QPointF readPoint(const QJsonValue& value, const QString& what)
{
    const QJsonArray pair = value.toArray();
    if (!value.isArray() || pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble())
        throw AppError(QStringLiteral("%1 deve ser um par de números [x, y] em pixels.").arg(what));
    return {pair[0].toDouble(), pair[1].toDouble()};
}

std::optional<QLineF> readLine(const QJsonObject& root, QLatin1String key, const QString& what)
{
    if (!root.contains(key)) return std::nullopt;
    const QJsonArray ends = root.value(key).toArray();
    if (!root.value(key).isArray() || ends.size() != 2)
        throw AppError(
            QStringLiteral("\"%1\" (%2) deve ter duas pontas: [[x1, y1], [x2, y2]].").arg(key, what));
    const QString end = QStringLiteral("Cada ponta de \"%1\"").arg(key);
    return QLineF(readPoint(ends[0], end), readPoint(ends[1], end));
}

enum class Scale
{
    Required, // the points file: nothing is measured without it
    Optional, // the stored form: points placed before any scale was known have none
};

PostureInput readInput(const QByteArray& json, Scale scaleRule)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw AppError(QStringLiteral("O arquivo de pontos não é um JSON válido: %1 (posição %2).")
                           .arg(error.errorString())
                           .arg(error.offset));
    if (!doc.isObject())
        throw AppError(QStringLiteral("O arquivo de pontos deve ser um objeto JSON { ... }."));
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != kScale && it.key() != kFloor && it.key() != kPlumb && it.key() != kPoints &&
            it.key() != kDoubtful)
            throw AppError(QStringLiteral("Chave desconhecida no arquivo de pontos: \"%1\". As chaves são "
                                          "\"%2\", \"%3\", \"%4\", \"%5\" e \"%6\".")
                               .arg(it.key(), kScale, kFloor, kPlumb, kPoints, kDoubtful));
    PostureInput input;
    if (scaleRule == Scale::Required || root.contains(kScale)) {
        const QJsonValue scale = root.value(kScale);
        if (!scale.isDouble() || !(scale.toDouble() > 0))
            throw AppError(
                QStringLiteral("\"%1\" deve ser o número de pixels por centímetro, maior que zero.")
                    .arg(kScale));
        input.references.pxPerCm = scale.toDouble();
    }
    input.references.floor = readLine(root, kFloor, QStringLiteral("a linha do solo"));
    input.references.plumb = readLine(root, kPlumb, QStringLiteral("a linha de prumo"));
    if (root.contains(kPoints) && !root.value(kPoints).isObject())
        throw AppError(QStringLiteral("\"%1\" deve ser um objeto {\"NOME\": [x, y], ...}.").arg(kPoints));
    const QJsonObject points = root.value(kPoints).toObject();
    for (auto it = points.begin(); it != points.end(); ++it)
        input.points.insert(it.key(), readPoint(it.value(), QStringLiteral("O ponto \"%1\"").arg(it.key())));
    const QJsonArray doubtful = root.value(kDoubtful).toArray();
    const auto notPlaced = [&](const QJsonValue& id) {
        return !id.isString() || !input.points.contains(id.toString());
    };
    if (root.contains(kDoubtful) &&
        (!root.value(kDoubtful).isArray() || std::any_of(doubtful.begin(), doubtful.end(), notPlaced)))
        throw AppError(
            QStringLiteral("\"%1\" deve ser uma lista dos nomes de pontos marcados: [\"NOME\", ...].")
                .arg(kDoubtful));
    for (const QJsonValue& id : doubtful)
        input.doubtful.insert(id.toString());
    return input;
}

QJsonArray pair(QPointF p)
{
    return {p.x(), p.y()};
}

} // namespace

PostureInput readPointsJson(const QByteArray& json)
{
    return readInput(json, Scale::Required);
}

QByteArray storedPointsJson(const PostureInput& input)
{
    QJsonObject root, points;
    if (input.references.pxPerCm > 0) root.insert(kScale, input.references.pxPerCm);
    if (const auto& floor = input.references.floor)
        root.insert(kFloor, QJsonArray{pair(floor->p1()), pair(floor->p2())});
    if (const auto& plumb = input.references.plumb)
        root.insert(kPlumb, QJsonArray{pair(plumb->p1()), pair(plumb->p2())});
    for (auto it = input.points.cbegin(); it != input.points.cend(); ++it)
        points.insert(it.key(), pair(*it));
    root.insert(kPoints, points);
    if (!input.doubtful.isEmpty()) {
        QStringList doubtful(input.doubtful.cbegin(), input.doubtful.cend());
        doubtful.sort();
        root.insert(kDoubtful, QJsonArray::fromStringList(doubtful));
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

PostureInput readStoredPoints(const QString& stored)
{
    if (stored.isEmpty()) return {};
    try {
        return readInput(stored.toUtf8(), Scale::Optional);
    } catch (const AppError& e) {
        throw AppError(
            QStringLiteral("Os pontos gravados com a foto estão danificados: %1").arg(e.message()));
    }
}

QByteArray postureResultJson(const PostureResult& result)
{
    QJsonObject values, angles;
    for (const BoxValue& v : result.values)
        values.insert(v.column, v.value);
    for (const AngleValue& a : result.angles)
        angles.insert(a.id, a.degrees);
    return QJsonDocument(QJsonObject{{QStringLiteral("values"), values}, {QStringLiteral("angles"), angles}})
        .toJson(QJsonDocument::Indented);
}

} // namespace exam
