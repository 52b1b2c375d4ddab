#include "app/Help.h"

#include "platform/controls/Interaction.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace {

QString& location()
{
    static QString folder;
    return folder;
}

HelpTopicHandler& topicHandler()
{
    static HelpTopicHandler handler;
    return handler;
}

// The viewer: one window, reused, showing the help pages with their links. Esc closes it.
class HelpViewer : public QWidget
{
public:
    HelpViewer() : QWidget(nullptr, Qt::Window)
    {
        setObjectName(QStringLiteral("HelpViewer"));
        setWindowTitle(QStringLiteral("Ajuda do Aprumeta"));
        setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_browser = new QTextBrowser(this);
        m_browser->setOpenExternalLinks(true);
        layout->addWidget(m_browser);
        resize(kHelpViewerSize);
    }
    void open(const QString& file)
    {
        const QString folder = QFileInfo(file).absolutePath();
        // The rich-text view does not follow <link> style sheets: the pages' sheet is set directly.
        QFile css(QDir(folder).filePath(QStringLiteral("ajuda.css")));
        if (css.open(QIODevice::ReadOnly))
            m_browser->document()->setDefaultStyleSheet(QString::fromUtf8(css.readAll()));
        m_browser->setSearchPaths({folder});
        m_browser->setSource(QUrl::fromLocalFile(file));
    }

protected:
    // The page view leaves Esc alone: it comes here and closes the window, as in a dialog.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    QTextBrowser* m_browser = nullptr;
};

// The window a help request comes from: the one with the focus, unless that is the viewer itself.
QWidget* askingWindow(QWidget* from)
{
    QWidget* window = from ? from->window() : QApplication::activeWindow();
    if (window && window->objectName() == QLatin1String("HelpViewer")) window = window->parentWidget();
    if (!window) window = QApplication::activeModalWidget();
    return window ? window->window() : nullptr;
}

void showInViewer(int context, QWidget* from)
{
    const QString file = helpTopicFile(context);
    if (!QFileInfo::exists(file)) {
        ui().message(QStringLiteral("Não foi possível abrir o arquivo de ajuda:\n%1")
                         .arg(QDir::toNativeSeparators(file)),
                     Interaction::Icon::Warning);
        return;
    }
    static QPointer<HelpViewer> viewer;
    if (!viewer) viewer = new HelpViewer;
    QWidget* asking = askingWindow(from);
    // A modal window blocks every other window but its own children: the viewer follows the window
    // asking for help so that it can be read and scrolled while that window stays open.
    QWidget* owner = QApplication::activeModalWidget();
    bool place = !viewer->isVisible();
    if (viewer->parentWidget() != owner) {
        viewer->setParent(owner, Qt::Window);
        place = true;
    }
    // Placed when it appears; afterwards it stays where the user puts it.
    if (place) {
        const QScreen* screen = asking ? asking->screen() : QGuiApplication::primaryScreen();
        const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        // The title bar and borders the desktop adds, as on the asking window.
        const QMargins frame = asking ? windowFrameMargins(*asking) : QMargins();
        const QRect anchor = asking ? asking->frameGeometry() : QRect();
        const QRect outer = helpViewerPlacement(anchor, kHelpViewerSize.grownBy(frame), available);
        viewer->resize(outer.size().shrunkBy(frame));
        viewer->move(outer.topLeft());
    }
    viewer->open(file);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

class HelpKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        // Consumed at its first delivery (the focus widget), so it never reaches the parents too.
        const int context = effectiveHelpContext(widget);
        if (context > 0) showHelpTopic(context, widget);
        return true;
    }
};

} // namespace

void setHelpLocation(const QString& folder)
{
    location() = folder;
}
QString helpLocation()
{
    return location();
}

QString helpTopicFile(int context)
{
    return QDir(location()).filePath(QStringLiteral("topico-%1.html").arg(context));
}

void setHelpTopicHandler(HelpTopicHandler handler)
{
    topicHandler() = std::move(handler);
}

void showHelpTopic(int context, QWidget* from)
{
    if (context <= 0) return;
    if (topicHandler())
        topicHandler()(context);
    else
        showInViewer(context, from);
}

QMargins windowFrameMargins(const QWidget& window)
{
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

QRect helpViewerPlacement(const QRect& anchor, const QSize& size, const QRect& available)
{
    const QSize fitted = size.boundedTo(available.size());
    QRect placed(QPoint(), fitted);
    if (anchor.isEmpty()) {
        placed.moveCenter(available.center());
    } else if (anchor.right() + fitted.width() <= available.right()) {
        placed.moveTopLeft({anchor.right() + 1, anchor.top()});
    } else if (anchor.left() - fitted.width() >= available.left()) {
        placed.moveTopLeft({anchor.left() - fitted.width(), anchor.top()});
    } else {
        // No room beside it: over its right part, so the window asking stays in sight on the left.
        placed.moveTopLeft({available.right() + 1 - fitted.width(), anchor.top()});
    }
    // Whole on the screen, title bar first.
    placed.moveLeft(std::clamp(placed.left(), available.left(), available.right() + 1 - fitted.width()));
    placed.moveTop(std::clamp(placed.top(), available.top(), available.bottom() + 1 - fitted.height()));
    return placed;
}

void installHelpKey()
{
    static HelpKeyFilter* filter = nullptr;
    if (filter) return;
    filter = new HelpKeyFilter(qApp);
    qApp->installEventFilter(filter);
}
