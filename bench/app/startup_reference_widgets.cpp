// The references for start-up time: an empty Qt Widgets main window, ended at its first paint just
// as the main program is when measured. With --text it also shows a menu and a line of text, which
// is what makes Qt read the font configuration and load a font: the least any window with words
// costs.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

namespace {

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

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    if (app.arguments().contains(QStringLiteral("--text"))) {
        window.menuBar()->addMenu(QStringLiteral("&Arquivo"));
        window.setCentralWidget(new QLabel(QStringLiteral("Sistema de Avaliação Computadorizado")));
    }
    window.resize(1200, 700);
    window.installEventFilter(new FirstPaintQuit(&window));
    window.show();
    return app.exec();
}
