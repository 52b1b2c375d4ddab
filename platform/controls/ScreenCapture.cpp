#include "platform/controls/ScreenCapture.h"

#include "platform/controls/Interaction.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <functional>

#ifdef APRUMETA_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#endif

namespace {

// The rectangle dragged from one point to the other; the end point is its first pixel outside.
QRect spanned(QPoint from, QPoint to)
{
    return QRect(QPoint(qMin(from.x(), to.x()), qMin(from.y(), to.y())),
                 QSize(qAbs(from.x() - to.x()), qAbs(from.y() - to.y())));
}

class CaptureOverlay : public QWidget
{
public:
    CaptureOverlay(const ScreenPicture& shot, std::function<void(std::optional<QImage>)> finish,
                   QWidget* first)
        : QWidget(first, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::BypassWindowManagerHint),
          m_picture(shot.picture), m_finish(std::move(finish))
    {
        setObjectName(QStringLiteral("CaptureOverlay"));
        // The capture starts from modal windows: the overlays must be above them to get the input.
        // The other screens' overlays belong to the first one, so its modality does not block them.
        if (!first) setWindowModality(Qt::ApplicationModal);
        setAttribute(Qt::WA_DeleteOnClose);
        setCursor(Qt::CrossCursor);
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        if (shot.screen) {
            setScreen(shot.screen);
            setGeometry(shot.screen->geometry());
        } else {
            resize(m_picture.deviceIndependentSize().toSize());
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawPixmap(rect(), m_picture);
        // The whole screen dimmed, the chosen part as it is.
        QRegion dim(rect());
        if (!m_selection.isEmpty()) dim -= m_selection;
        p.setClipRegion(dim);
        p.fillRect(rect(), QColor(0, 0, 0, 110));
        p.setClipping(false);
        if (!m_selection.isEmpty()) {
            p.setPen(QPen(QColor(255, 200, 0), 1, Qt::DashLine));
            p.drawRect(m_selection.adjusted(0, 0, -1, -1));
        }
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 1.2);
        p.setFont(f);
        const QRect hint = p.fontMetrics()
                               .boundingRect(QRect(0, 0, width() - 80, 200),
                                             Qt::AlignCenter | Qt::TextWordWrap, captureHint())
                               .adjusted(-14, -8, 14, 8);
        const QRect box(QPoint((width() - hint.width()) / 2, 24), hint.size());
        p.fillRect(box, QColor(255, 255, 225, 235));
        p.setPen(Qt::black);
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, captureHint());
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return;
        m_dragging = true;
        m_start = event->position().toPoint();
        m_selection = QRect();
        update();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_dragging) return;
        m_selection = spanned(m_start, event->position().toPoint()).intersected(rect());
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !m_dragging) return;
        m_dragging = false;
        m_selection = spanned(m_start, event->position().toPoint()).intersected(rect());
        // A click without a drag chooses nothing; the user drags again.
        if (m_selection.width() < 2 || m_selection.height() < 2) {
            m_selection = QRect();
            update();
            return;
        }
        confirm();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            m_finish(std::nullopt);
        } else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                   !m_selection.isEmpty()) {
            confirm();
        }
    }

private:
    void confirm()
    {
        // The picture is drawn over the whole overlay: what is under the rectangle is what is chosen,
        // even where the window system made the overlay smaller than the screen.
        const qreal sx = qreal(m_picture.width()) / width();
        const qreal sy = qreal(m_picture.height()) / height();
        const QRect pixels(QPoint(qRound(m_selection.x() * sx), qRound(m_selection.y() * sy)),
                           QSize(qRound(m_selection.width() * sx), qRound(m_selection.height() * sy)));
        QImage part = m_picture.copy(pixels.intersected(m_picture.rect())).toImage();
        part.setDevicePixelRatio(1.0);
        m_finish(part.convertToFormat(QImage::Format_RGB32));
    }

    QPixmap m_picture;
    std::function<void(std::optional<QImage>)> m_finish;
    bool m_dragging = false;
    QPoint m_start;
    QRect m_selection;
};

#ifdef APRUMETA_HAVE_QTDBUS
// Receives the portal's answer to one screenshot request.
class PortalResponse : public QObject
{
    Q_OBJECT
public:
    uint response = 2;
    QString uri;
    bool answered = false;
public Q_SLOTS:
    void onResponse(uint code, const QVariantMap& results)
    {
        response = code;
        uri = results.value(QStringLiteral("uri")).toString();
        answered = true;
        Q_EMIT done();
    }
Q_SIGNALS:
    void done();
};

// The whole desktop through org.freedesktop.portal.Screenshot; null with `error` set on failure,
// null with an empty error when the user refused.
QImage portalScreenshot(QString* error)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        *error = QStringLiteral("sem conexão com o barramento de sessão (D-Bus)");
        return {};
    }
    const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    const QString token = QStringLiteral("aprumeta%1").arg(QRandomGenerator::global()->generate());
    // The request's path is known before the call: listen first, so a quick answer is not missed.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    PortalResponse answer;
    const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
    bus.connect(service, path, requestInterface, QStringLiteral("Response"), &answer,
                SLOT(onResponse(uint, QVariantMap)));

    QDBusInterface portal(service, QStringLiteral("/org/freedesktop/portal/desktop"),
                          QStringLiteral("org.freedesktop.portal.Screenshot"), bus);
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("interactive"), false}};
    QDBusReply<QDBusObjectPath> reply = portal.call(QStringLiteral("Screenshot"), QString(), options);
    if (!reply.isValid()) {
        *error = reply.error().message();
        return {};
    }
    if (reply.value().path() != path)
        bus.connect(service, reply.value().path(), requestInterface, QStringLiteral("Response"), &answer,
                    SLOT(onResponse(uint, QVariantMap)));
    if (!answer.answered) {
        QEventLoop loop;
        QObject::connect(&answer, &PortalResponse::done, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!answer.answered) {
        *error = QStringLiteral("o portal de captura não respondeu");
        return {};
    }
    if (answer.response != 0) return {}; // refused by the user
    QImage image(QUrl(answer.uri).toLocalFile());
    if (image.isNull()) *error = QStringLiteral("a imagem do portal não pôde ser lida");
    return image;
}
#endif

// One picture per screen; empty with `error` set when the screen cannot be read.
QList<ScreenPicture> pictureScreens(QString* error)
{
    QList<ScreenPicture> shots;
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
#ifdef APRUMETA_HAVE_QTDBUS
        const QImage desktop = portalScreenshot(error);
        if (desktop.isNull()) return {};
        // The portal gives the whole desktop: each screen gets its part.
        QRect all;
        for (QScreen* s : screens)
            all |= s->geometry();
        const qreal scale = all.width() > 0 ? qreal(desktop.width()) / all.width() : 1.0;
        for (QScreen* s : screens) {
            const QRect g = s->geometry().translated(-all.topLeft());
            QPixmap part = QPixmap::fromImage(
                desktop.copy(QRect(qRound(g.x() * scale), qRound(g.y() * scale), qRound(g.width() * scale),
                                   qRound(g.height() * scale))));
            part.setDevicePixelRatio(scale);
            shots << ScreenPicture{s, part};
        }
        return shots;
#else
        *error =
            QStringLiteral("nesta sessão Wayland a tela só pode ser lida pelo portal de captura do sistema, "
                           "e este programa foi compilado sem suporte a D-Bus. Entre numa sessão X11 (Xorg) "
                           "para capturar a foto de avaliação");
        return {};
#endif
    }
    for (QScreen* s : screens) {
        const QPixmap picture = s->grabWindow(0);
        if (picture.isNull()) continue;
        shots << ScreenPicture{s, picture};
    }
    if (shots.isEmpty()) *error = QStringLiteral("a tela não pôde ser lida nesta sessão");
    return shots;
}

} // namespace

QString captureHint()
{
    return QStringLiteral("Arraste o mouse para marcar a área da foto de avaliação. "
                          "Soltar o botão ou Enter confirma; Esc cancela.");
}

std::optional<QImage> selectScreenRectangle(const QList<ScreenPicture>& screens)
{
    if (screens.isEmpty()) return std::nullopt;
    std::optional<QImage> result;
    QEventLoop loop;
    bool finished = false;
    auto finish = [&](std::optional<QImage> image) {
        if (finished) return;
        finished = true;
        result = std::move(image);
        loop.quit();
    };
    QList<QPointer<CaptureOverlay>> overlays;
    for (const ScreenPicture& shot : screens) {
        auto* overlay =
            new CaptureOverlay(shot, finish, overlays.isEmpty() ? nullptr : overlays.first().data());
        overlay->show();
        // A new window is first fitted into the screen's free area, without a task bar and with room
        // for a title bar it does not have: once shown it covers the whole screen again.
        if (shot.screen) overlay->setGeometry(shot.screen->geometry());
        overlays << overlay;
    }
    // The keys go to the screen the mouse is on.
    CaptureOverlay* keys = overlays.first();
    for (const auto& o : overlays)
        if (o->screen() && o->screen()->geometry().contains(QCursor::pos())) keys = o;
    keys->raise();
    keys->activateWindow();
    keys->setFocus();
    keys->grabKeyboard();
    if (!finished) loop.exec();
    keys->releaseKeyboard();
    for (const auto& o : overlays)
        if (o) o->close();
    return result;
}

std::optional<QImage> grabScreenRectangle()
{
    // The wait lets the pressed button and any menu be repainted before the screen is read.
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 500) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        QThread::msleep(10);
    }
    QString error;
    const QList<ScreenPicture> shots = pictureScreens(&error);
    if (shots.isEmpty()) {
        if (!error.isEmpty())
            ui().message(QStringLiteral("Não foi possível capturar a tela: %1.").arg(error),
                         Interaction::Icon::Warning);
        return std::nullopt;
    }
    return selectScreenRectangle(shots);
}

#ifdef APRUMETA_HAVE_QTDBUS
#include "ScreenCapture.moc"
#endif
