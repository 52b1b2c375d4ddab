#include "exportar/metafile/Metafile.h"

#include "core/AppError.h"
#include "exportar/metafile/Records.h"
#include "platform/imaging/ImageBytes.h"
#include "platform/report/PagePainter.h"

#include <QFontMetricsF>
#include <QSaveFile>

namespace metafile {

namespace records {

int Slots::take()
{
    for (qsizetype i = 0; i < m_used.size(); ++i)
        if (!m_used[i]) {
            m_used[i] = true;
            return int(i);
        }
    m_used.append(true);
    return int(m_used.size() - 1);
}

QImage imagePixels(const ImageItem& item)
{
    QImage image = imaging::decodeStoredImage(item.data);
    if (image.isNull()) return {};
    const QSize limit(std::max(1, int(item.rect.width() / 25.4 * kMaxImageDpi)),
                      std::max(1, int(item.rect.height() / 25.4 * kMaxImageDpi)));
    if (image.width() > limit.width() || image.height() > limit.height())
        image = image.scaled(limit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_RGB888);
    // The box gives the size on the page; the bitmap states the reference device's 96 dpi.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}

QList<qint32> advances(const TextRun& run)
{
    const QFontMetricsF metrics(report::unitFont(run.font));
    QList<qint32> dx;
    dx.reserve(run.text.size());
    double pos = 0.0;
    qint32 placed = 0;
    for (qsizetype i = 0; i < run.text.size(); ++i) {
        pos += metrics.horizontalAdvance(run.text.at(i)) * (kUnitsPerMm / report::kUnitsPerMm);
        const qint32 next = qint32(std::lround(pos));
        dx.append(next - placed);
        placed = next;
    }
    return dx;
}

qint32 fontHeight(const FontSpec& f)
{
    return -qint32(std::lround(f.pointSize * 25.4 / 72.0 * kUnitsPerMm));
}

} // namespace records

namespace {

void saveBytes(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Não foi possível gravar o arquivo: %1").arg(path));
}

} // namespace

QSize referenceSize(const ReportPage& page)
{
    return report::pagePixelSize(page, 96.0);
}

void saveEnhanced(const QString& path, const ReportPage& page)
{
    saveBytes(path, enhanced(page));
}

void savePlaceable(const QString& path, const ReportPage& page)
{
    saveBytes(path, placeable(page));
}

} // namespace metafile
