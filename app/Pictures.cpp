#include "app/Pictures.h"

#include <QPainter>
#include <QSvgRenderer>

static void initAssetResources()
{
    Q_INIT_RESOURCE(aprumeta_assets);
}

namespace {

QString resourcePath(const QString& name)
{
    return QStringLiteral(":/pictures/%1.svg").arg(name);
}

} // namespace

void initPictures()
{
    initAssetResources();
}

QPixmap picture(const QString& name, const QSize& size)
{
    initPictures();
    QSvgRenderer renderer(resourcePath(name));
    QPixmap pixmap(size.isEmpty() ? QSize(1, 1) : size);
    pixmap.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    }
    return pixmap;
}

PictureBox::PictureBox(const QString& name, QWidget* parent) : QWidget(parent), m_name(name)
{
    initPictures();
    setObjectName(name);
    setAttribute(Qt::WA_TranslucentBackground);
    m_renderer = new QSvgRenderer(resourcePath(name), this);
    // Animated drawings ask for a repaint at their own frame rate while they run.
    connect(m_renderer, &QSvgRenderer::repaintNeeded, this, qOverload<>(&QWidget::update));
}

bool PictureBox::isAnimated() const
{
    return m_renderer->animated();
}

void PictureBox::setOpaque()
{
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::paintEvent(QPaintEvent*)
{
    if (!m_renderer->isValid()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_renderer->render(&painter, QRectF(rect()));
}
