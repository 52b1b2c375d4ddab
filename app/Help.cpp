#include "app/Help.h"

#include "platform/controls/Interaction.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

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

// The viewer: one window, reused, showing the help pages with their links.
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
        resize(640, 560);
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

private:
    QTextBrowser* m_browser = nullptr;
};

void showInViewer(int context)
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
    // A modal window blocks every other window but its own children: the viewer follows the window
    // asking for help so that it can be read and scrolled while that window stays open.
    QWidget* asking = QApplication::activeModalWidget();
    if (viewer->parentWidget() != asking) {
        const QRect geometry = viewer->geometry();
        viewer->setParent(asking, Qt::Window);
        viewer->setGeometry(geometry);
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
        if (context > 0) showHelpTopic(context);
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

void showHelpTopic(int context)
{
    if (context <= 0) return;
    if (topicHandler())
        topicHandler()(context);
    else
        showInViewer(context);
}

void installHelpKey()
{
    static HelpKeyFilter* filter = nullptr;
    if (filter) return;
    filter = new HelpKeyFilter(qApp);
    qApp->installEventFilter(filter);
}
