#include "platform/imageview/DBImage.h"

#include "platform/imageview/PhotoBlob.h"

#include <QMouseEvent>
#include <QPainter>

DBImage::DBImage(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void DBImage::setDataSource(DataSource* source, const QString& fieldName)
{
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_fieldName = fieldName;
    if (source) {
        connect(source, &DataSource::dataChanged, this, &DBImage::refresh);
        connect(source, &DataSource::fieldChanged, this, [this](const QString& name) {
            if (name.compare(m_fieldName, Qt::CaseInsensitive) == 0) refresh();
        });
    }
    refresh();
}

void DBImage::refresh()
{
    QByteArray blob;
    if (m_source && m_source->isActive() && !m_source->dataSet()->isEmpty())
        if (Field* f = m_source->dataSet()->findField(m_fieldName)) blob = f->asBytes();
    // Records move often without their picture changing: decode only what changed.
    if (blob == m_shownBlob && (blob.isEmpty() || !m_image.isNull())) return;
    m_shownBlob = blob;
    m_image = blob.isEmpty() ? QImage() : decodePhotoBlob(blob).photo.image;
    update();
}

void DBImage::setPlaceholderText(const QString& text)
{
    m_placeholder = text;
    update();
}

void DBImage::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    if (m_image.isNull()) {
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(contentsRect().adjusted(3, 3, -3, -3), Qt::AlignCenter | Qt::TextWordWrap, m_placeholder);
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = contentsRect().adjusted(1, 1, -1, -1);
    QSize size = m_image.size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.x() + (area.width() - size.width()) / 2,
                       area.y() + (area.height() - size.height()) / 2, size.width(), size.height());
    p.drawImage(target, m_image);
}

void DBImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}
