// The main window (TForm2): menu bar, banner and tiles that open every other window.
#include "app/Unittestecadastro.h"

#include "app/Help.h"
#include "app/Pictures.h"
#include "app/WindowTable.h"
#include "data/InstallationSettings.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/Interaction.h"
#include "platform/dataset/Query.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

namespace {

const QString kFontFamily = QStringLiteral("Arimo");

// Bold Arimo in the system's highlight colour (the family falls back quietly when not installed).
void styleText(QWidget* w, const QColor& color)
{
    QFont f(kFontFamily);
    f.setBold(true);
    w->setFont(f);
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    w->setPalette(p);
}

} // namespace

TForm2::TForm2(Database& db, const InstallationSettings& settings, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      m_db(db), m_settings(settings)
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("Kalvatro - Aprumeta"));
    setHelpContext(this, 200);
    buildMenu();
    buildCanvas();

    // Opened with the window: a store without its settings table stops the start-up here.
    Query1 = new Query(m_db, this);
    Query1->setObjectName(QStringLiteral("Query1"));
    Query1->setSql({QStringLiteral("Select * From \"Admin.db\"")});
    Query1->open();

    FormCreate();
    resize(kDesignSize.width(), kDesignSize.height() + menuBar()->sizeHint().height());
}

TForm2::~TForm2() = default;

void TForm2::buildMenu()
{
    auto action = [this](QMenu* menu, const char* name, const QString& text, void (TForm2::*handler)()) {
        QAction* a = menu ? menu->addAction(text) : menuBar()->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connectGuarded(a, &QAction::triggered, this, [this, handler](bool) { (this->*handler)(); });
        return a;
    };
    Arquivo1 = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    Arquivo1->setObjectName(QStringLiteral("Arquivo1"));
    BackUp1 = action(Arquivo1, "BackUp1", QStringLiteral("BackUp"), &TForm2::BackUp1Click);
    Fechar1 = action(Arquivo1, "Fechar1", QStringLiteral("&Fechar"), &TForm2::Fechar1Click);
    Cadastrar1 = menuBar()->addMenu(QStringLiteral("Cadastrar"));
    Cadastrar1->setObjectName(QStringLiteral("Cadastrar1"));
    Clientes1 = action(Cadastrar1, "Clientes1", QStringLiteral("Clientes"), &TForm2::Clientes1Click);
    TiposdeContato1 = action(Cadastrar1, "TiposdeContato1", QStringLiteral("Tipos de Contato"),
                             &TForm2::TiposdeContato1Click);
    Aprumeta1 = action(nullptr, "Aprumeta1", QStringLiteral("Aprumeta"), &TForm2::Aprumeta1Click);
    ExportarLaudos1 =
        action(nullptr, "ExportarLaudos1", QStringLiteral("Exportar Laudos"), &TForm2::ExportarLaudos1Click);
    Ajuda1 = menuBar()->addMenu(QStringLiteral("Ajuda"));
    Ajuda1->setObjectName(QStringLiteral("Ajuda1"));
    Sobre1 = action(Ajuda1, "Sobre1", QStringLiteral("Sobre"), &TForm2::Sobre1Click);
    VerificarAtualizaes1 = action(Ajuda1, "VerificarAtualizaes1", QStringLiteral("Verificar Atualizações"),
                                  &TForm2::VerificarAtualizaes1Click);
}

Tile* TForm2::buildTile(const char* panel, const char* label, const char* icon, const QString& caption,
                        const QString& iconName, int top, ClickLabel*& labelOut, ClickLabel*& iconOut)
{
    auto* tile = new Tile(m_canvas);
    tile->setObjectName(QString::fromLatin1(panel));
    m_canvas->place(tile, QRect(96, top, 265, 73));

    iconOut = new ClickLabel(tile);
    iconOut->setObjectName(QString::fromLatin1(icon));
    // Drawn at twice the size so that the icon stays sharp when the tile grows.
    iconOut->setPixmap(picture(iconName, QSize(98, 98)));
    iconOut->setScaledContents(true);

    labelOut = new ClickLabel(caption, tile);
    labelOut->setObjectName(QString::fromLatin1(label));
    labelOut->setAlignment(Qt::AlignCenter);
    labelOut->setAttribute(Qt::WA_TranslucentBackground);
    styleText(labelOut, palette().color(QPalette::Highlight));
    tile->setParts(iconOut, labelOut);
    return tile;
}

void TForm2::buildCanvas()
{
    m_canvas = new DesignCanvas(kDesignSize, this);
    m_canvas->setObjectName(QStringLiteral("Canvas"));
    setCentralWidget(m_canvas);
    const QColor highlight = palette().color(QPalette::Highlight);

    Image1 = new PictureBox(QStringLiteral("fundo"), m_canvas);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The backdrop's gradient fills the whole canvas.
    Image1->setOpaque();
    m_canvas->place(Image1, QRect(QPoint(0, 0), kDesignSize));

    PNGButton1 = new PictureBox(QStringLiteral("faixa"), m_canvas);
    PNGButton1->setObjectName(QStringLiteral("PNGButton1"));
    m_canvas->place(PNGButton1, QRect(24, 24, 644, 149));

    RxGIFAnimator1 = new PictureBox(QStringLiteral("logo-animado"), m_canvas);
    RxGIFAnimator1->setObjectName(QStringLiteral("RxGIFAnimator1"));
    m_canvas->place(RxGIFAnimator1, QRect(71, 40, 130, 121));

    RxLabel1 = new QLabel(QStringLiteral("APRUMETA"), m_canvas);
    RxLabel1->setObjectName(QStringLiteral("RxLabel1"));
    RxLabel1->setAlignment(Qt::AlignCenter);
    styleText(RxLabel1, highlight);
    m_canvas->place(RxLabel1, QRect(200, 53, 411, 55), 47);

    RxLabel2 = new QLabel(QStringLiteral("Sistema de Avaliação Computadorizado"), m_canvas);
    RxLabel2->setObjectName(QStringLiteral("RxLabel2"));
    styleText(RxLabel2, highlight);
    m_canvas->place(RxLabel2, QRect(203, 107, 304, 19), 16);

    PNGButton2 = new PictureBox(QStringLiteral("canto"), m_canvas);
    PNGButton2->setObjectName(QStringLiteral("PNGButton2"));
    m_canvas->place(PNGButton2, QRect(816, 360, 350, 350));

    Panel2 = buildTile("Panel2", "RxLabel4", "Image2", QStringLiteral("Consultas"),
                       QStringLiteral("icone-consultas"), 199, RxLabel4, Image2);
    Panel3 = buildTile("Panel3", "RxLabel5", "Image3", QStringLiteral("Clientes"),
                       QStringLiteral("icone-clientes"), 287, RxLabel5, Image3);
    Panel4 = buildTile("Panel4", "RxLabel6", "Image4", QStringLiteral("Backup"),
                       QStringLiteral("icone-backup"), 375, RxLabel6, Image4);
    Panel5 = buildTile("Panel5", "RxLabel7", "Image5", QStringLiteral("Suporte Online"),
                       QStringLiteral("icone-suporte"), 463, RxLabel7, Image5);

    Panel2->onClick = RxLabel4->onClick = Image2->onClick = [this] { Panel2Click(); };
    Panel3->onClick = RxLabel5->onClick = Image3->onClick = [this] { Panel3Click(); };
    Panel4->onClick = RxLabel6->onClick = Image4->onClick = [this] { Panel4Click(); };
    Panel5->onClick = RxLabel7->onClick = Image5->onClick = [this] { Panel5Click(); };
}

void TForm2::FormCreate()
{
    // Dates are always "dd/mm/yyyy": the text forms of the data layer fix that format.
    // The tiles paint their own white, not the themed background behind them.
    for (Tile* tile : {Panel2, Panel3, Panel4, Panel5}) {
        QPalette p = tile->palette();
        p.setColor(QPalette::Window, Qt::white);
        tile->setPalette(p);
        tile->setAutoFillBackground(true);
    }
}

void TForm2::addWindow(const QString& className, QDialog* window)
{
    m_windows.insert(className, window);
}

void TForm2::showWindow(const QString& className)
{
    QDialog* w = m_windows.value(className);
    if (!w) {
        ui().message(notAvailableMessage(), Interaction::Icon::Information);
        return;
    }
    ui().execModal(*w);
}

void TForm2::fitTo(const QRect& area)
{
    const QSize frame = frameGeometry().size() - geometry().size();
    setFixedSize(area.size() - frame);
    move(area.topLeft());
}

void TForm2::fitToWorkArea()
{
    m_fillsWorkArea = true;
    if (QScreen* s = screen()) fitTo(s->availableGeometry());
}

void TForm2::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous()) return;
    // The frame's size is known only once the window is on the screen: fit again then.
    if (m_fillsWorkArea) QTimer::singleShot(0, this, [this] { fitToWorkArea(); });
    guarded([this] { FormShow(); });
}

void TForm2::FormShow()
{
    Query1->refresh();
    Query1->first();
    setInstallationEvaluatorName(
        Query1->isEmpty() ? QString() : Query1->fieldByName(QStringLiteral("Avaliador")).asString());
}

void TForm2::keyReleaseEvent(QKeyEvent* event)
{
    FormKeyUp(event);
    QMainWindow::keyReleaseEvent(event);
}

void TForm2::FormKeyUp(QKeyEvent* event)
{
    constexpr Qt::KeyboardModifiers relevant =
        Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;
    if (event->key() != Qt::Key_I ||
        (event->modifiers() & relevant) != (Qt::ControlModifier | Qt::ShiftModifier) ||
        QApplication::mouseButtons() != Qt::NoButton)
        return;
    guarded([this] { showWindow(QStringLiteral("TfrmAdm")); });
}

void TForm2::closeEvent(QCloseEvent* event)
{
    event->accept();
    requestQuit();
}

void TForm2::Panel5Click()
{
    openWebPage(m_settings.chatPage());
}

void TForm2::ExportarLaudos1Click()
{
    startExportTool(m_launcher, m_settings.launchToken());
}

void TForm2::VerificarAtualizaes1Click()
{
    openWebPage(m_settings.updatePage());
}
