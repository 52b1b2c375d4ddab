/*
 * Merges the result of a photo analysis into the points already marked and words the outcome for
 * the user. withDetection() works on its own copy of the layer, so the caller still has the layer
 * from before and can pass both to detectionSummary().
 */
#include "editor/DetectionProposal.h"

#include <QLocale>
#include <QStringList>

PointLayer withDetection(PointLayer layer, const analysis::PhotoAnalysis& found)
{
    // A line found is taken over only when fitsReference() accepts it for that role; otherwise the
    // one drawn before stays.
    if (found.floor && fitsReference(Reference::Floor, *found.floor)) layer.floor = found.floor;
    if (found.plumb && fitsReference(Reference::Plumb, *found.plumb)) layer.plumb = found.plumb;
    for (const analysis::FoundPoint& p : found.points) {
        const bool doubtful = p.confidence < analysis::kDoubtfulBelow;
        // A point counts as the user's when it is placed and not marked doubtful. A doubtful find
        // therefore replaces an older doubtful one, but leaves a confirmed point alone.
        const bool placedByUser = layer.points.contains(p.id) && !layer.doubtful.contains(p.id);
        if (doubtful && placedByUser) continue;
        layer.points.insert(p.id, p.at);
        // The mark follows the newest find: a sure one also clears the doubt left by an earlier
        // detection.
        if (doubtful)
            layer.doubtful.insert(p.id);
        else
            layer.doubtful.remove(p.id);
    }
    return layer;
}

QString detectionSummary(const PointLayer& before, const PointLayer& after,
                         const analysis::PhotoAnalysis& found, const QHash<QString, QString>& names)
{
    // An identifier without a name is shown as it is.
    const auto named = [&names](QStringList ids) {
        for (QString& id : ids)
            id = names.value(id, id);
        return ids.join(QStringLiteral(", "));
    };
    QStringList parts;
    const qsizetype proposed = found.points.size();
    parts << (proposed == 1 ? QStringLiteral("1 marcador atribuído")
                            : QStringLiteral("%1 marcadores atribuídos").arg(proposed));
    QStringList references;
    // A reference is mentioned only when it was found and really differs from the one before, so a
    // line refused by withDetection() is not announced.
    if (found.floor && after.floor != before.floor) references << QStringLiteral("chão");
    if (found.plumb && after.plumb != before.plumb) references << QStringLiteral("prumo");
    if (!references.isEmpty())
        parts << references.join(QStringLiteral(" e ")) + QStringLiteral(" encontrados");
    if (found.scaleFromGrid && found.pxPerCm > 0)
        parts << QStringLiteral("escala pelo quadriculado: %1 pixels/cm")
                     .arg(QLocale().toString(found.pxPerCm, 'f', 1));
    QStringList doubtful;
    for (const analysis::FoundPoint& p : found.points)
        if (after.doubtful.contains(p.id)) doubtful << p.id;
    if (!doubtful.isEmpty()) parts << QStringLiteral("confira: ") + named(doubtful);
    QStringList missing;
    // A point the analysis missed is not reported when the layer already has it from earlier.
    for (const QString& id : found.missing)
        if (!after.points.contains(id)) missing << id;
    if (!missing.isEmpty()) parts << QStringLiteral("não encontrados: ") + named(missing);
    return QStringLiteral("Detecção: ") + parts.join(QStringLiteral("; ")) + QLatin1Char('.');
}
