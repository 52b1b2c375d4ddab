/*
 * Builds report data in memory for tests and can write it to disk. A drawn picture is encoded to
 * JPEG bytes, which go with fixed texts, lines and frames into bands; the bands are handed to a
 * layout, and its build call turns them into the finished report. The file writer runs that whole
 * path and then saves the result.
 */
#include "ReportFixtures.h"

#include "platform/report/ReportFile.h"
#include "platform/report/ReportLayout.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace fixtures {

// Shapes scale with the arguments: at 640 by 480 the ellipse is centred on (320, 240) with radii
// of about 106.7 and 200. The radial gradient ends at 192, so the ellipse's top and bottom tips
// keep its last colour.
QByteArray photograph(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(230, 210, 170));
    p.fillRect(image.rect(), sky);
    QRadialGradient body(width / 2.0, height / 2.0, height / 2.5);
    body.setColorAt(0, QColor(200, 120, 90));
    body.setColorAt(1, QColor(90, 40, 30));
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(body);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(width / 2.0, height / 2.0), width / 6.0, height / 2.4);
    p.setPen(QPen(QColor(20, 160, 40), 4));
    p.drawLine(width / 2, 0, width / 2, height);
    // Painting must be finished before the image is encoded below.
    p.end();
    QByteArray bytes;
    // The buffer writes straight into bytes, which is declared first and so outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

Report sampleReport(int pages, const QString& title)
{
    using namespace layout;
    // Encoded once; both sections of every page use these same bytes.
    const QByteArray photo = photograph();
    ReportLayout report;

    FontSpec titleFont;
    titleFont.pointSize = 18;
    FontSpec plain;
    FontSpec small;
    small.pointSize = 8;
    FontSpec heading;
    heading.pointSize = 14;
    heading.bold = true;

    Band titleBand(32.5);
    titleBand.text({QRectF(52.9, 0, 130, 9), title, titleFont, Qt::AlignLeft, false});
    titleBand.line({QPointF(0, 14), QPointF(190, 14), PenSpec{}});
    titleBand.text({QRectF(10.6, 16, 90, 5), QStringLiteral("Nome : MARIA DA SILVA ÁVILA"), plain});
    titleBand.text({QRectF(103.7, 16, 30, 5), QStringLiteral("Sexo : F"), plain});
    titleBand.text({QRectF(137.6, 16, 30, 5), QStringLiteral("Idade : 42"), plain});
    titleBand.line({QPointF(0, 22), QPointF(190, 22), PenSpec{}});
    titleBand.text({QRectF(10.6, 24, 90, 5), QStringLiteral("Data : 15/12/2026"), plain});
    titleBand.text({QRectF(103.7, 24, 80, 5), QStringLiteral("Avaliador(a) :JOÃO PEREIRA"), plain});
    titleBand.line({QPointF(0, 30), QPointF(190, 30), PenSpec{}});
    report.setTitleBand(titleBand);

    const QString laudo = QStringLiteral(
        "O acrômio direito está 1,5 cm mais alto que o esquerdo, indicando elevação do ombro direito. "
        "A crista ilíaca esquerda está 0,8 cm mais baixa. Observa-se rotação da cintura pélvica e "
        "inclinação lateral da cabeça para a direita, com compensação na coluna torácica.");
    for (int i = 0; i < pages; ++i) {
        // The first band is shorter because the title band adds its 32.5: with the footer's 12.7
        // that makes 269.6, against 262.7 for a later page.
        Band detail(i == 0 ? 224.4 : 250.0);
        for (int section = 0; section < 2; ++section) {
            // The first picture ends at 3.7 + 104.5 = 108.2, above the second section's start; the
            // second ends at 220.9, still inside the shorter first band.
            const double top = section == 0 ? 3.7 : 116.4;
            detail.image({QRectF(4.2, top, 63.8, 104.5), photo});
            detail.frame({QRectF(72, top, 114.6, 8), PenSpec{}, QColor(230, 230, 230)});
            detail.text({QRectF(72, top + 1, 114.6, 7), QStringLiteral("Face Ventral - página %1").arg(i + 1),
                         heading, Qt::AlignHCenter, false});
            const QStringList labels = {QStringLiteral("Acrômio Direito"), QStringLiteral("Acrômio Esquerdo"),
                                        QStringLiteral("Glabela")};
            for (int r = 0; r < labels.size(); ++r) {
                // The x position works out to 82.5. The third row ends at top + 24.6, clear of the
                // next heading at top + 28.
                detail.text({QRectF(82.5 - 72 + 72, top + 12 + 4.2 * r, 70, 4.2), labels[r], plain});
                detail.text(
                    {QRectF(160.9, top + 12 + 4.2 * r, 10, 4.2), QStringLiteral("1,%1").arg(r + 2), plain});
                detail.text({QRectF(171.5, top + 12 + 4.2 * r, 10, 4.2), QStringLiteral("mt"), plain});
            }
            detail.text(
                {QRectF(72, top + 28, 114.6, 7), QStringLiteral("Laudo"), heading, Qt::AlignHCenter, false});
            // The last flag is set for the upper section only, so each page holds the paragraph in
            // both variants.
            detail.text({QRectF(74, top + 36, 108, 42.6), laudo, plain, Qt::AlignLeft, true, section == 0});
            detail.text({QRectF(74, top + 80, 110, 5), QStringLiteral("Observações:"), plain});
        }
        report.addDetailBand(detail);
    }

    Band footer(12.7);
    footer.text({QRectF(0, 2, 190, 4), QStringLiteral("Sistema Kalvatro de Avaliação - Aprumeta"), small,
                 Qt::AlignHCenter, false});
    footer.text(
        {QRectF(0, 6, 190, 4), QStringLiteral("www.kalvatro.com.br"), small, Qt::AlignHCenter, false});
    report.setFooterBand(footer);
    return report.build(title);
}

// An empty name becomes one built from the page count, such as report3.qrp, so two such calls with
// equal counts in one directory share a path, even if their titles differ.
QString writeSampleReport(const QString& dir, int pages, const QString& name, const QString& title)
{
    const QString path =
        QDir(dir).filePath(name.isEmpty() ? QStringLiteral("report%1.qrp").arg(pages) : name);
    reportfile::save(path, sampleReport(pages, title));
    return path;
}

} // namespace fixtures
