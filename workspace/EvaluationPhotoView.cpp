#include "workspace/EvaluationPhotoView.h"

#include "core/AppError.h"
#include "exam/ExamSession.h"
#include "platform/dataset/DataSet.h"
#include "platform/imageview/ObjectBlock.h"
#include "platform/imageview/PhotoBlob.h"

#include <QBuffer>
#include <QPainter>

namespace {

constexpr int kRulerWidth = 34;

} // namespace

class EvaluationPhotoView::Canvas : public QWidget
{
public:
    using QWidget::QWidget;
    QImage image;

    void setImage(const QImage& picture)
    {
        image = picture;
        const QSize size = image.isNull() ? QSize(0, 0) : image.size();
        resize(kRulerWidth + size.width(), qMax(size.height(), 1));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRect(0, 0, kRulerWidth, height()), QColor(250, 250, 240));
        if (!image.isNull()) p.drawImage(QPoint(kRulerWidth, 0), image);
        // The ruler counts the picture's pixel rows.
        p.setPen(Qt::black);
        QFont f = font();
        f.setPointSizeF(7);
        p.setFont(f);
        for (int y = 0; y < height(); y += 5) {
            const bool labelled = y % 50 == 0;
            const int length = labelled ? 12 : (y % 10 == 0 ? 7 : 4);
            p.drawLine(kRulerWidth - length, y, kRulerWidth - 1, y);
            if (labelled && y > 0)
                p.drawText(QRect(0, y - 1, kRulerWidth - 13, 12), Qt::AlignRight | Qt::AlignTop,
                           QString::number(y));
        }
        p.drawLine(kRulerWidth - 1, 0, kRulerWidth - 1, height());
    }
};

EvaluationPhotoView::EvaluationPhotoView(QWidget* parent) : QScrollArea(parent), m_canvas(new Canvas)
{
    setWidget(m_canvas);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    m_canvas->setImage({});
}

void EvaluationPhotoView::setDataSource(DataSource* source)
{
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::dataChanged, this, &EvaluationPhotoView::refresh);
        connect(source, &DataSource::fieldChanged, this, [this](const QString& name) {
            if (name.compare(m_fieldName, Qt::CaseInsensitive) == 0) refresh();
        });
    }
    refresh();
}

void EvaluationPhotoView::setDataField(const QString& fieldName)
{
    m_fieldName = fieldName;
    refresh();
}

const QImage& EvaluationPhotoView::image() const
{
    return m_canvas->image;
}

void EvaluationPhotoView::refresh()
{
    // Without a column a pasted picture stays on show.
    if (m_fieldName.isEmpty()) return;
    QByteArray blob;
    if (m_source && m_source->isActive() && !m_source->dataSet()->isEmpty())
        if (Field* f = m_source->dataSet()->findField(m_fieldName)) blob = f->asBytes();
    if (blob == m_shownBlob && blob.isEmpty() == m_canvas->image.isNull()) return;
    m_shownBlob = blob;
    m_canvas->setImage(blob.isEmpty() ? QImage() : decodePhotoBlob(blob).photo.image);
}

QByteArray EvaluationPhotoView::bitmapBlob(const QImage& image)
{
    return exam::evaluationPhotoBlob(image);
}

void EvaluationPhotoView::paste(const QImage& image)
{
    if (m_fieldName.isEmpty() || !m_source || !m_source->canModify()) {
        m_canvas->setImage(image);
        return;
    }
    m_source->dataSet()->fieldByName(m_fieldName).setValue(bitmapBlob(image));
    refresh();
}
