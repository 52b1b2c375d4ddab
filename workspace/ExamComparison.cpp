#include "workspace/ExamComparison.h"

#include "core/AppError.h"
#include "core/Decimal.h"
#include "core/TextForm.h"
#include "exam/LandmarkCatalogue.h"
#include "exam/LandmarkProtocol.h"
#include "exam/StoreReads.h"
#include "platform/dataset/Query.h"
#include "workspace/ExamPostures.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

using storereads::openQuery;

namespace {

std::optional<double> numberOf(const rules::ValuesRecord& values, const QString& column)
{
    const QVariant v = values.value(column);
    if (!v.isValid() || v.isNull()) return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

void judgeError(ComparedValue& v, const MeasurementErrors& errors)
{
    v.withinError =
        v.before && v.after && exam::withinMeasurementError(*v.before, *v.after, errors.error(v.column));
}

ComparedValue compared(const QString& column, bool derived, const rules::ValuesRecord& before,
                       const rules::ValuesRecord& after, const MeasurementErrors& errors)
{
    ComparedValue v;
    v.column = column;
    v.caption = valueCaption(column);
    v.derived = derived;
    v.before = numberOf(before, column);
    v.after = numberOf(after, column);
    v.change = rules::changeOf(column, v.before, v.after);
    // A height in metres keeps its millimetre: 1,454 after 1,450 is not the same height.
    if (exam::measureKind(column) == exam::MeasureKind::Height)
        v.digits = exam::unitDigits(exam::Unit::Metre);
    judgeError(v, errors);
    return v;
}

// The largest zoom at which a photo fits the box.
double fittingZoom(const PhotoExtent& p, QSizeF box)
{
    return std::min(box.width() / p.pixels.width(), box.height() / p.pixels.height());
}

bool shown(const PhotoExtent& p)
{
    return p.pixels.width() > 0 && p.pixels.height() > 0;
}

} // namespace

QString ExamChoice::text() const
{
    return dateText(date) + QStringLiteral(" - exame ") + exam;
}

QList<ExamChoice> clientExams(Database& db, const QString& client)
{
    const auto q = openQuery(
        db, {QStringLiteral("Select * From ControleAvaliacao where CodCliente = :client order by Controle")},
        {{QStringLiteral("client"), client}});
    QList<ExamChoice> exams;
    for (int i = 0; i < q->recordCount(); ++i) {
        q->setRecNo(i);
        exams << ExamChoice{q->fieldByName(QStringLiteral("Controle")).asString(),
                            q->fieldByName(QStringLiteral("Data")).asDate()};
    }
    // Newest first; an exam without a date counts as the oldest.
    std::stable_sort(exams.begin(), exams.end(), [](const ExamChoice& a, const ExamChoice& b) {
        if (a.date != b.date) return a.date > b.date;
        return a.exam.toLongLong() > b.exam.toLongLong();
    });
    return exams;
}

std::optional<double> ComparedValue::difference() const
{
    if (!before || !after) return std::nullopt;
    return exactDifference(*after, *before);
}

QList<ComparedView> compareValues(const rules::ValuesRecord& before, const rules::ValuesRecord& after,
                                  const MeasurementErrors& errors)
{
    QList<ComparedView> views;
    for (const exam::View& v : exam::views()) {
        ComparedView view{v.name, {}};
        for (const exam::Box& box : v.boxes)
            view.values << compared(box.column, false, before, after, errors);
        for (const exam::DerivedValue& value : v.derived)
            view.values << compared(value.column, true, before, after, errors);
        views << view;
    }
    return views;
}

QList<ComparedView> compareExams(const ComparedExam& before, const ComparedExam& after,
                                 const MeasurementErrors& errors)
{
    QList<ComparedView> views = compareValues(before.values, after.values, errors);
    const QList<exam::ViewAngles> anglesBefore = exam::examAngles(before.postures);
    const QList<exam::ViewAngles> anglesAfter = exam::examAngles(after.postures);
    for (ComparedView& view : views) {
        const exam::ViewProtocol* protocol = exam::findProtocol(view.view);
        if (!protocol) continue;
        for (const exam::AngleFormula& a : protocol->angles) {
            ComparedValue v;
            v.column = a.id;
            v.caption = {a.name, QStringLiteral("°")};
            v.angle = true;
            v.before = exam::angleOf(anglesBefore, view.view, a.id);
            v.after = exam::angleOf(anglesAfter, view.view, a.id);
            if (!v.before && !v.after) continue;
            v.digits = exam::kAngleDigits;
            judgeError(v, errors);
            view.values << v;
        }
    }
    return views;
}

QString changeText(rules::Change change)
{
    switch (change) {
    case rules::Change::Better:
        return QStringLiteral("melhorou");
    case rules::Change::Worse:
        return QStringLiteral("piorou");
    case rules::Change::Unchanged:
        return QStringLiteral("manteve");
    case rules::Change::Unjudged:
        break;
    }
    return {};
}

QColor changeColour(rules::Change change)
{
    // Dark enough to read on white paper and on a light table.
    switch (change) {
    case rules::Change::Better:
        return QColor(0x00, 0x7a, 0x33);
    case rules::Change::Worse:
        return QColor(0xc0, 0x1c, 0x28);
    default:
        return QColor(Qt::black);
    }
}

QString evolutionText(const ComparedValue& value)
{
    // "manteve" is the rules' own word for a value as far from normal as before: the error does not
    // change it.
    if (value.withinError && value.change != rules::Change::Unchanged)
        return QString::fromUtf8(exam::kWithinMeasurementError);
    return changeText(value.change);
}

QColor evolutionColour(const ComparedValue& value)
{
    return value.withinError ? changeColour(rules::Change::Unchanged) : changeColour(value.change);
}

QString comparedNumber(std::optional<double> value, bool signed_, int digits)
{
    if (!value) return {};
    double shown = *value;
    QString text;
    const double scale = std::pow(10.0, std::max(digits, 0));
    // Above the fixed form's reach, the text form says it whole.
    if (digits < 0 || std::abs(shown) * scale >= 1e15) {
        text = numberText(shown);
    } else {
        shown = std::round(shown * scale) / scale;
        if (shown == 0) shown = 0; // no "-0,000"
        text = QLocale().toString(shown, 'f', digits);
        // The locale's grouping would split "1234,500" into "1.234,500".
        text.remove(QLocale().groupSeparator());
    }
    return signed_ && shown > 0 ? QLatin1Char('+') + text : text;
}

ComparedExam readComparedExam(Database& db, const QString& exam)
{
    const auto control =
        openQuery(db, {QStringLiteral("Select * From ControleAvaliacao where Controle = :exam")},
                  {{QStringLiteral("exam"), exam}});
    if (control->isEmpty()) throw AppError(QStringLiteral("O exame %1 não existe.").arg(exam));

    ComparedExam e;
    e.choice = {exam, control->fieldByName(QStringLiteral("Data")).asDate()};
    e.client = control->fieldByName(QStringLiteral("CodCliente")).asString();

    const auto values = openQuery(db, {QStringLiteral("Select * From FaceVentral where Controle = :exam")},
                                  {{QStringLiteral("exam"), exam}});
    if (!values->isEmpty())
        for (const auto& field : values->fields()) {
            if (field->isLookup() || field->type() == FieldType::Blob) continue;
            const QVariant v = storereads::valueOf(*values, field->name());
            if (v.isValid()) e.values.insert(field->name(), v);
        }

    const auto photos = openQuery(db, {QStringLiteral("Select * From Images where Controle = :exam")},
                                  {{QStringLiteral("exam"), exam}});
    for (int i = 0; i < photos->recordCount(); ++i) {
        photos->setRecNo(i);
        const QByteArray blob = photos->fieldByName(QStringLiteral("Photo")).asBytes();
        if (!blob.isEmpty()) e.photos.insert(photos->fieldByName(QStringLiteral("Name")).asString(), blob);
    }
    e.postures = examPostures(db, exam.toInt());
    return e;
}

QPair<double, double> sameScaleZooms(const PhotoExtent& a, const PhotoExtent& b, QSizeF box)
{
    const bool hasA = shown(a);
    const bool hasB = shown(b);
    if (!hasA && !hasB) return {0, 0};
    if (!hasB) return {fittingZoom(a, box), 0};
    if (!hasA) return {0, fittingZoom(b, box)};
    // Without a length per pixel there is no common scale: each is fitted.
    if (a.centimetresPerPixel <= 0 || b.centimetresPerPixel <= 0)
        return {fittingZoom(a, box), fittingZoom(b, box)};
    // A centimetre takes zoom / centimetresPerPixel shown pixels: the same in both when the zooms are
    // in proportion to the centimetres per pixel. The tighter fit of the two sets the size.
    const double k =
        std::min(fittingZoom(a, box) / a.centimetresPerPixel, fittingZoom(b, box) / b.centimetresPerPixel);
    return {k * a.centimetresPerPixel, k * b.centimetresPerPixel};
}
