#include "app/Startup.h"

#include "app/FontConfigurationWarmUp.h"
#include "app/Help.h"
#include "app/Pictures.h"
#include "app/Unittestecadastro.h"
#include "app/WindowTable.h"
#include "core/AppError.h"
#include "data/DataStore.h"
#include "data/InstallationSettings.h"
#include "platform/controls/Interaction.h"
#include "platform/controls/ProgramTexts.h"
#include "platform/controls/WidgetsOnFirstShow.h"
#include "platform/dataset/Database.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QIconEngine>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QTimer>
#include <exception>
#include <optional>

Shell::Shell(const InstallationSettings& settings) : m_db(openDataStore(settings))
{
    // The main window measures its menus as it is made.
    FontConfigurationWarmUp::waitUntilRead();
    m_main = std::make_unique<TForm2>(*m_db, settings);
    m_order << QStringLiteral("TForm2");
    WindowContext context{*m_db, settings, m_main.get()};
    // They are shown only from the main window: those that can make their widgets then.
    const WidgetsOnFirstShow later;
    for (const WindowEntry& entry : windowTable()) {
        QDialog* window = entry.create ? entry.create(context) : nullptr;
        if (window) {
            // Owned by the main window: released with it at the end of the program.
            window->setParent(m_main.get(), window->windowFlags());
            if (entry.helpContext > 0) setHelpContext(window, entry.helpContext);
            m_order << entry.className;
        }
        m_main->addWindow(entry.className, window);
    }
}

Shell::~Shell()
{
    // The windows hold data sets on the store: they go first.
    m_main.reset();
}

namespace {

// A style's standard icon, asked of the style only when it is first drawn or measured. Reading the
// first icon file makes Qt load every image-format plugin and the libraries behind them (TIFF, WebP,
// MNG…); the menu bars ask for an icon at creation that is shown only when a bar overflows.
class DeferredStandardIcon : public QIconEngine
{
public:
    DeferredStandardIcon(const QStyle* style, QStyle::StandardPixmap which, const QWidget* widget)
        : m_style(style), m_which(which), m_widget(widget)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("DeferredStandardIcon"); }
    QIconEngine* clone() const override
    {
        auto* copy = new DeferredStandardIcon(m_style, m_which, m_widget);
        copy->m_icon = m_icon;
        return copy;
    }

private:
    const QIcon& icon()
    {
        if (!m_icon) m_icon = m_style->standardIcon(m_which, nullptr, m_widget.data());
        return *m_icon;
    }

    const QStyle* m_style;
    QStyle::StandardPixmap m_which;
    QPointer<const QWidget> m_widget;
    std::optional<QIcon> m_icon;
};

// The application's style as it is, with its standard icons made when first drawn.
class DeferredIconStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        // An option describes the moment of the call; such icons are made at once, as asked.
        if (option) return QProxyStyle::standardIcon(which, option, widget);
        return QIcon(new DeferredStandardIcon(baseStyle(), which, widget));
    }
};

// For start-up measurements: with APRUMETA_QUIT_AFTER_PAINT set, the program ends as soon as the
// main window has painted for the first time.
class FirstPaintQuit : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        return false;
    }
};

} // namespace

int runMainProgram(QApplication& app)
{
    const InstallationSettings settings;
    setHelpLocation(settings.helpLocation());
    QApplication::setApplicationName(QStringLiteral("Aprumeta"));
    QApplication::setApplicationDisplayName(QStringLiteral("Aprumeta " APRUMETA_VERSION));
    QApplication::setApplicationVersion(QStringLiteral(APRUMETA_VERSION));
    // Lets the desktop match the windows to the installed menu entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral(APRUMETA_APP_ID));
    QLocale::setDefault(QLocale::system());
    QApplication::setStyle(new DeferredIconStyle(QApplication::style()->name()));
    installPortugueseQtTexts();
    initPictures();

    std::unique_ptr<Shell> shell;
    try {
        shell = std::make_unique<Shell>(settings);
    } catch (const AppError& e) {
        // Before the error translation is in force: the error as it is, then the end.
        ui().message(e.message(), Interaction::Icon::Error);
        return 1;
    } catch (const std::exception& e) {
        ui().message(QString::fromLocal8Bit(e.what()), Interaction::Icon::Error);
        return 1;
    }
    installHelpKey();

    TForm2& main = shell->mainWindow();
    if (qEnvironmentVariableIsSet("APRUMETA_QUIT_AFTER_PAINT"))
        main.installEventFilter(new FirstPaintQuit(&main));
    main.fitToWorkArea();
    main.show();
    const int code = app.exec();
    shell.reset();
    return code;
}
