/*
 * Builds a framed column of report buttons under a coloured title strip and places it next to a
 * given widget on request. The constructor makes every child once and leaves the panel hidden;
 * showBeside then sizes, positions and shows it, and can be called again with another anchor. No
 * button is connected here, the closing one included, so the owner must attach the handlers.
 */
#include "workspace/PrintConfiguration.h"

#include "platform/report/preview/ReportPrinting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Keeps Enter from pressing one of these buttons when the panel sits inside a dialog.
    b->setAutoDefault(false);
    return b;
}

} // namespace

PrintConfiguration::PrintConfiguration(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelImprimir"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);

    // A title strip in the selection colour, so the panel reads as a small window over the photograph.
    auto* strip = new QWidget(this);
    strip->setAutoFillBackground(true);
    QPalette stripColours = strip->palette();
    // The title label inherits these colours from the strip, so it needs no palette of its own.
    stripColours.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    stripColours.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
    strip->setPalette(stripColours);
    Titulo = new QLabel(QStringLiteral("Configuração de Impressão"), strip);
    Titulo->setObjectName(QStringLiteral("Titulo"));
    QFont bold = Titulo->font();
    bold.setBold(true);
    Titulo->setFont(bold);
    BitBtn9 = button(strip, "BitBtn9", QStringLiteral("X"));
    BitBtn9->setToolTip(QStringLiteral("Fechar a configuração de impressão"));
    BitBtn9->setFixedSize(22, 20);
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(8, 3, 3, 3);
    stripRow->addWidget(Titulo, 1);
    stripRow->addWidget(BitBtn9);

    const QIcon printer = reportprint::printerIcon(palette().color(QPalette::WindowText));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("Face Ventral / Posterior"));
    BitBtn5 = button(this, "BitBtn5", QStringLiteral("Face Perfilada"));
    BitBtn7 = button(this, "BitBtn7", QStringLiteral("Flexão"));
    BitBtn8 = button(this, "BitBtn8", QStringLiteral("Todas"));
    BitBtn8->setIcon(printer);
    BtnAnaliseAngular = button(this, "BtnAnaliseAngular", QStringLiteral("Análise Angular"));
    BitBtn2->setToolTip(QStringLiteral("Visualizar o relatório das faces ventral e posterior"));
    BitBtn5->setToolTip(QStringLiteral("Visualizar o relatório dos perfis direito e esquerdo"));
    BitBtn7->setToolTip(QStringLiteral("Visualizar o relatório das flexões"));
    BitBtn8->setToolTip(QStringLiteral("Imprimir os três relatórios na impressora padrão"));
    BtnAnaliseAngular->setToolTip(
        QStringLiteral("Visualizar os ângulos e as medidas dos pontos marcados, com as fotos de cada vista"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(6);
    column->addWidget(strip);
    // Each button gets its own row for the 10-pixel side margins, while the strip above spans the
    // full width.
    for (QPushButton* b : {BitBtn2, BitBtn5, BitBtn7, BitBtn8, BtnAnaliseAngular}) {
        b->setMinimumHeight(30);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(10, 0, 10, 0);
        row->addWidget(b);
        column->addLayout(row);
    }
    // An explicit hide keeps the panel from appearing together with its parent.
    hide();
}

void PrintConfiguration::showBeside(QWidget* anchor)
{
    // The size must be settled first, because the position below is computed from it.
    adjustSize();
    resize(std::max(width(), 240), height());
    const QWidget* host = parentWidget();
    const QRect a(anchor->mapTo(host, QPoint(0, 0)), anchor->size());
    // QRect's bottom() is the last row inside, hence the + 1: an anchor at y 300, 30 high, has
    // bottom 329, so a panel 200 high starts at 130 and also ends on row 329.
    QPoint at(a.right() + 8, a.bottom() - height() + 1);
    // The inner max keeps the upper bound from going below 0, which std::clamp requires; a panel
    // wider than its host starts at 0.
    at.setX(std::clamp(at.x(), 0, std::max(0, host->width() - width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, host->height() - height())));
    move(at);
    show();
    raise();
}
