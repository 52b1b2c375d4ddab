// The backup window (TFrmPrincipal) the main window's "Backup" opens.
#include "backup/Principal.h"

#include "backup/FrmBackup.h"
#include "backup/StoreBackup.h"
#include "core/TextForm.h"
#include "data/Tables.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/HelpContext.h"
#include "platform/controls/Interaction.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

// The settings are held by reference, so they must outlive the window. The timer starts before the
// widgets are asked for, and those may come only with the first showing, so a tick can find
// statusPanels empty.
TFrmPrincipal::TFrmPrincipal(const InstallationSettings& settings, QWidget* parent)
    : WidgetsMadeOnFirstShow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_settings(settings)
{
    setObjectName(QStringLiteral("TFrmPrincipal"));
    setWindowTitle(QStringLiteral("Manutenção de Segurança - BACKUP -"));
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);
    // The design's outer size less a usual window frame.
    resize(255, 355);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();
    // Called from this constructor because a virtual call made while the base class is being
    // constructed would not reach the buildWidgets override below.
    makeWidgetsUnlessWaiting();
}

// Must run once per window: statusPanels is appended to, while showEvent and Timer1Timer address
// it by position, 0 to 2.
void TFrmPrincipal::buildWidgets()
{
    auto* Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(0, 0, 249, 331);
    // The main window's backup picture, when the program carries it.
    QSvgRenderer picture(QStringLiteral(":/pictures/icone-backup.svg"));
    if (picture.isValid()) {
        QPixmap pm(96, 96);
        // A new pixmap's contents are undefined until filled; transparent lets the frame show
        // around the drawing.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        picture.render(&p);
        // Painting has to end before the label takes the pixmap, which must not be copied while a
        // painter is active on it.
        p.end();
        auto* image = new QLabel(Bevel1);
        image->setPixmap(pm);
        image->setGeometry(76, 110, 96, 96);
    }

    BitBtn1 = new QPushButton(QStringLiteral("Iniciar BackUp"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(64, 264, 113, 25);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one.
    BitBtn1->setAutoDefault(false);
    connectGuarded(BitBtn1, &QPushButton::clicked, this, [this](bool) { BackUp1Click(); });
    BtRestaurar = new QPushButton(QStringLiteral("Restaurar Backup"), this);
    BtRestaurar->setObjectName(QStringLiteral("BtRestaurar"));
    BtRestaurar->setGeometry(64, 294, 113, 25);
    BtRestaurar->setAutoDefault(false);
    connectGuarded(BtRestaurar, &QPushButton::clicked, this, [this](bool) { RestaurarClick(); });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    QFont bold = StatusBar1->font();
    bold.setBold(true);
    StatusBar1->setFont(bold);
    // The first panel takes what room is left, so that the level, the time and the date stay in view
    // at the window's own size.
    auto* first = new QLabel(StatusBar1);
    StatusBar1->addWidget(first, 1);
    // Level, time and date, in that order. The stretching label before them stays out of
    // statusPanels, so index 0 is the level.
    for (int width : {80, 80, 50}) {
        auto* panel = new QLabel(StatusBar1);
        panel->setMinimumWidth(width);
        if (width == 80) panel->setAlignment(Qt::AlignCenter);
        StatusBar1->addWidget(panel);
        statusPanels << panel;
    }
    // Only the status bar is laid out, pushed to the bottom by the stretch; the frame and buttons
    // keep their fixed positions when the window is resized.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(StatusBar1);
    // Fills in the time and date at once instead of leaving them blank until the next tick; the
    // panels must exist by now.
    Timer1Timer();
}

void TFrmPrincipal::showEvent(QShowEvent* event)
{
    statusPanels[0]->setText(QStringLiteral("Nível - %1").arg(m_level));
    QDialog::showEvent(event);
}

void TFrmPrincipal::Timer1Timer()
{
    if (statusPanels.isEmpty()) return; // the status bar comes with the first showing
    statusPanels[1]->setText(QLocale().toString(QTime::currentTime(), QLocale::LongFormat));
    statusPanels[2]->setText(dateText(QDate::currentDate()));
}

void TFrmPrincipal::BackUp1Click()
{
    // A fresh dialog each time: nothing of an earlier backup carries over.
    TFrmBackup dialog(m_settings.alias(), this);
    setHelpContext(&dialog, helpContext(this));
    ui().execModal(dialog);
}

void TFrmPrincipal::RestaurarClick()
{
    // One copy serves the whole restore, so the folder offered, the warning's text and the store
    // replaced all agree.
    const AliasConfig store = m_settings.alias();
    const QString folder =
        ui().chooseDirectory(QStringLiteral("Pasta do backup a restaurar"),
                             store.engine == AliasConfig::Engine::Sqlite ? store.directory : QString());
    if (folder.isEmpty()) return;
    // Follows where restoreStore keeps the old data: an embedded store in "dados" goes to
    // "dados-antes-da-restauracao-" plus the moment, beside it, while a server's tables go beside
    // the chosen backup.
    const QString where = store.engine == AliasConfig::Engine::Sqlite
                              ? QStringLiteral("numa pasta ao lado da pasta de dados")
                              : QStringLiteral("numa pasta ao lado da pasta do backup");
    // Both values go into one arg call, so a folder name that itself contains "%2" is not
    // substituted again.
    if (ui().ask(QStringLiteral("Todos os dados atuais (clientes, exames e fotografias) serão substituídos "
                                "pelos do backup em %1.\n\nOs dados atuais serão guardados %2. Durante a "
                                "restauração nenhuma estação poderá gravar.\n\nDeseja restaurar o backup?")
                     .arg(QDir::toNativeSeparators(folder), where),
                 Interaction::Icon::Warning, QStringLiteral("Restaurar"), QStringLiteral("Cancelar"),
                 QStringLiteral("Restaurar Backup")) != Interaction::Answer::Ok)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString kept;
    try {
        kept = storebackup::restoreStore(folder, store, aprumetaTables());
    } catch (...) {
        // Override cursors stack, so the one set above needs exactly one restore on either path;
        // without this one a failed restore would leave the whole application showing the wait
        // cursor.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    showMessage(QStringLiteral("Backup restaurado. Os dados que havia antes foram guardados em %1.")
                    .arg(QDir::toNativeSeparators(kept)));
}
