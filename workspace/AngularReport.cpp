#include "workspace/AngularReport.h"

#include "exam/LandmarkCatalogue.h"
#include "platform/imageview/PhotoBlob.h"
#include "platform/imaging/ImageBytes.h"
#include "platform/report/ReportLayout.h"
#include "workspace/ExamComparison.h"
#include "workspace/ExamRecords.h"
#include "workspace/ReportBands.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

using namespace layout;
using namespace reportbands;

namespace {

const QString kTitle = QStringLiteral("Análise Angular");

// Positions inside a view's section, from its top-left corner.
constexpr double kPhotoTop = 8.0;
constexpr double kTableX = angularlayout::kPhotoSize.width() + 6.0;
constexpr double kValueX = 160.0;
constexpr double kUnitX = 178.0;
constexpr double kRowPitch = 4.4;
constexpr double kTableFontSize = 9.0;

// What a reference line of the photograph becomes across the whole picture: the floor from edge to
// edge, the plumb line from top to bottom.
QLineF acrossPicture(const QLineF& line, const QRectF& picture, bool horizontal)
{
    const QPointF d = line.p2() - line.p1();
    if (horizontal) {
        const auto yAt = [&](double x) { return line.y1() + d.y() / d.x() * (x - line.x1()); };
        return QLineF(picture.left(), yAt(picture.left()), picture.right(), yAt(picture.right()));
    }
    const auto xAt = [&](double y) { return line.x1() + d.x() / d.y() * (y - line.y1()); };
    return QLineF(xAt(picture.top()), picture.top(), xAt(picture.bottom()), picture.bottom());
}

// The lines an angle is measured between, as its geometry draws them.
QList<QLineF> angleLines(const exam::AngleFormula& a, const exam::PointSet& points, const exam::References& r)
{
    QList<QPointF> p;
    for (const QString& id : {a.a, a.b, a.c, a.d})
        if (!id.isEmpty()) p << points.value(id);
    QList<QLineF> lines;
    for (qsizetype i = 0; i + 1 < p.size(); ++i)
        if (a.geometry != exam::AngleGeometry::BetweenLines || i != 1) lines << QLineF(p[i], p[i + 1]);
    // The reference it is taken against, through its first point and as long as its line.
    const QLineF first(p[0], p[1]);
    if (a.geometry == exam::AngleGeometry::AboveHorizontal && r.floor) {
        QLineF along = r.floor->unitVector();
        along.translate(p[0] - along.p1());
        along.setLength(first.length());
        if ((along.dx() < 0) != (p[1].x() < p[0].x())) along.setAngle(along.angle() + 180);
        lines << along;
    }
    if (a.geometry == exam::AngleGeometry::FromVertical && r.plumb) {
        QLineF up = r.plumb->unitVector();
        up.translate(p[1] - up.p1());
        up.setLength(first.length());
        if (up.dy() > 0) up.setAngle(up.angle() + 180);
        lines << up;
    }
    return lines;
}

// The part of the photograph the drawing covers: the photograph, or without one what was marked on it.
QRectF pictureArea(const QImage& photo, const exam::PostureInput& posture)
{
    if (!photo.isNull()) return QRectF(QPointF(0, 0), QSizeF(photo.size()));
    QRectF area;
    const auto add = [&area](QPointF p) { area |= QRectF(p, QSizeF(1, 1)); };
    for (const QPointF& p : posture.points)
        add(p);
    for (const auto& line : {posture.references.floor, posture.references.plumb})
        if (line) {
            add(line->p1());
            add(line->p2());
        }
    const double margin = std::max(area.width(), area.height()) * 0.05 + 10;
    return area.adjusted(-margin, -margin, margin, margin);
}

// The table beside the drawing: the angles, then the values the points give, then the notes.
// Returns where it ends.
double addTable(Band& band, const exam::PostureResult& result)
{
    const FontSpec plain = font(kTableFontSize);
    const FontSpec bold = font(kTableFontSize, true);
    FontSpec note = font(8);
    note.italic = true;
    double y = kPhotoTop;
    const double captionWidth = kValueX - kTableX - 1.0;
    const auto heading = [&](const QString& text) {
        band.text(label(kTableX, y, kBandWidth - kTableX, text, bold));
        band.line(Line{QPointF(kTableX, y + 4.2), QPointF(kBandWidth, y + 4.2), PenSpec{Qt::black, 0.2}});
        y += kRowPitch + 0.6;
    };
    const auto row = [&](const QString& caption, const QString& value, const QString& unit) {
        band.text(fittedLabel(kTableX, y, captionWidth, caption, plain));
        band.text(label(kValueX, y, kUnitX - kValueX - 1.5, value, plain, Qt::AlignRight));
        band.text(label(kUnitX, y, kBandWidth - kUnitX, unit, plain));
        y += kRowPitch;
    };

    heading(QStringLiteral("Ângulos"));
    for (const exam::AngleValue& a : result.angles)
        row(a.name, comparedNumber(a.degrees, false, exam::kAngleDigits), QStringLiteral("°"));
    if (result.angles.isEmpty()) row(QStringLiteral("Faltam pontos ou referências."), {}, {});
    y += kRowPitch / 2;
    heading(QStringLiteral("Medidas"));
    for (const exam::BoxValue& b : result.values) {
        const exam::Box* box = exam::findBox(b.column);
        row(box->printCaption, comparedNumber(b.value, false, box->digits), exam::unitSymbol(box->unit));
    }
    if (result.values.isEmpty()) row(QStringLiteral("Faltam pontos ou referências."), {}, {});

    // What looks wrong with the points, and what the colours of the drawing are.
    y += kRowPitch / 2;
    QStringList notes = result.warnings;
    notes << QStringLiteral("Ângulos em graus, contra a horizontal da linha do solo e a vertical da linha de "
                            "prumo. No desenho: linha do solo em verde, linha de prumo em azul, linhas dos "
                            "ângulos em laranja e pontos em vermelho.");
    for (const QString& text : notes) {
        const double height = wrapText(text, note, kBandWidth - kTableX, Qt::AlignLeft).height;
        band.text(TextBox{QRectF(kTableX, y, kBandWidth - kTableX, height), text, note, Qt::AlignLeft, true,
                          false});
        y += height + 1.0;
    }
    return y;
}

// A section of the printout: the view's name, the drawing on the left and the table on the right.
Band viewBand(const AngularView& v)
{
    const exam::ViewProtocol& protocol = *exam::findProtocol(v.view);
    const exam::PostureResult result = exam::analysePosture(protocol, v.posture);
    const QSizeF size = angularlayout::kPhotoSize;
    const QSize pixels(qRound(size.width() / 25.4 * angularlayout::kPrintDpi),
                       qRound(size.height() / 25.4 * angularlayout::kPrintDpi));

    // The section is as tall as the taller of the drawing and the table.
    Band measuring;
    const double tableBottom = addTable(measuring, result);
    Band band(std::max(kPhotoTop + size.height(), tableBottom) + 6.0);
    band.text(label(0, 0, kBandWidth, v.view, font(12, true)));
    // JPEG: a photograph, and a tenth of the bytes a lossless picture would take.
    band.image(ImageBox{QRectF(QPointF(0, kPhotoTop), size),
                        imaging::encodeImage(drawPosture(v.photo, protocol, v.posture, pixels), "JPEG")});
    addTable(band, result);
    return band;
}

} // namespace

QList<AngularView> angularViews(const exam::ExamPostures& postures, const QHash<QString, QByteArray>& photos)
{
    QList<AngularView> views;
    for (const exam::ViewProtocol& protocol : exam::viewProtocols()) {
        const auto it = postures.constFind(protocol.view);
        if (it == postures.cend() || it->points.isEmpty()) continue;
        const QByteArray blob = photos.value(protocol.view);
        views << AngularView{protocol.view, blob.isEmpty() ? QImage() : decodePhotoBlob(blob).photo.image,
                             *it};
    }
    return views;
}

AngularReportData readAngularReportData(Database& db, const QString& exam, const QString& webAddress)
{
    const ComparedExam stored = readComparedExam(db, exam);
    return {readExamReportData(db, exam, webAddress), angularViews(stored.postures, stored.photos)};
}

QImage drawPosture(const QImage& photo, const exam::ViewProtocol& protocol, const exam::PostureInput& posture,
                   QSize pixels)
{
    QImage out(pixels, QImage::Format_RGB32);
    out.fill(Qt::white);
    const QRectF area = pictureArea(photo, posture);
    if (area.isEmpty()) return out;
    const double scale = std::min(pixels.width() / area.width(), pixels.height() / area.height());
    const QPointF offset((pixels.width() - area.width() * scale) / 2,
                         (pixels.height() - area.height() * scale) / 2);

    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(offset);
    painter.scale(scale, scale);
    painter.translate(-area.topLeft());
    if (!photo.isNull()) painter.drawImage(QPointF(0, 0), photo);

    // Strokes keep one width on paper whatever the photograph's size: about 0,35 mm.
    const double stroke = std::max(1.0, pixels.width() / 260.0) / scale;
    const auto pen = [stroke](QRgb colour, Qt::PenStyle style = Qt::SolidLine) {
        QPen p{QColor::fromRgb(colour), stroke, style, Qt::RoundCap};
        p.setCosmetic(false);
        return p;
    };
    const exam::References& r = posture.references;
    const QRectF picture = photo.isNull() ? area : QRectF(QPointF(0, 0), QSizeF(photo.size()));
    if (r.floor) {
        painter.setPen(pen(angularlayout::kFloorColour));
        painter.drawLine(acrossPicture(*r.floor, picture, true));
    }
    if (r.plumb) {
        painter.setPen(pen(angularlayout::kPlumbColour));
        painter.drawLine(acrossPicture(*r.plumb, picture, false));
    }

    // Only the angles measured: their points and references are all there.
    const exam::PostureResult result = exam::analysePosture(protocol, posture);
    painter.setPen(pen(angularlayout::kAngleColour));
    for (const exam::AngleValue& measured : result.angles)
        for (const exam::AngleFormula& a : protocol.angles)
            if (a.id == measured.id)
                for (const QLineF& line : angleLines(a, posture.points, r))
                    painter.drawLine(line);

    // Each point a cross, outlined in white so it reads on any photograph.
    const double arm = stroke * 4;
    QPainterPath crosses;
    for (const QPointF& p : posture.points) {
        crosses.moveTo(p - QPointF(arm, 0));
        crosses.lineTo(p + QPointF(arm, 0));
        crosses.moveTo(p - QPointF(0, arm));
        crosses.lineTo(p + QPointF(0, arm));
    }
    painter.strokePath(crosses, QPen(Qt::white, stroke * 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.strokePath(crosses, pen(angularlayout::kPointColour));
    return out;
}

Report prepareAngularReport(const AngularReportData& data)
{
    ReportLayout layout(a4Size(), examlayout::kMargin);
    layout.setTitleBand(titleBand(kTitle, data.client, QStringLiteral("Data : "), data.client.date));
    for (const AngularView& v : data.views)
        layout.addDetailBand(viewBand(v));
    layout.setFooterBand(footerBand(data.client));
    return layout.build(kTitle);
}
