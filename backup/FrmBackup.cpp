// The backup dialog (TFrmBackup): source and destination folders, then the copy.
#include "backup/FrmBackup.h"

#include "backup/ConnectionText.h"
#include "backup/FileCopyAnimation.h"
#include "backup/StoreBackup.h"
#include "core/AppError.h"
#include "data/DataStore.h"
#include "data/Tables.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/FolderBrowser.h"
#include "platform/controls/Interaction.h"
#include "platform/dataset/Database.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <exception>

namespace {

const QColor kNavy(0, 0, 128);

QLabel* heading(const QString& text, QWidget* parent, const char* name, QPoint at)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(15);
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, kNavy);
    l->setPalette(p);
    l->move(at);
    l->adjustSize();
    return l;
}

// A path label in its sunken frame.
QLabel* pathLabel(QWidget* parent, const char* name, const QRect& frame)
{
    auto* box = new QFrame(parent);
    box->setFrameShape(QFrame::Panel);
    box->setFrameShadow(QFrame::Sunken);
    box->setGeometry(frame);
    auto* l = new QLabel(box);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(7, 3, frame.width() - 10, frame.height() - 6);
    return l;
}

QFrame* bevel(QWidget* parent, QFrame::Shape shape, const QRect& r)
{
    auto* b = new QFrame(parent);
    b->setFrameShape(shape);
    b->setFrameShadow(QFrame::Sunken);
    b->setGeometry(r);
    return b;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, QStyle::StandardPixmap icon,
                    const QRect& r)
{
    auto* b = new QPushButton(parent->style()->standardIcon(icon), text, parent);
    b->setObjectName(QLatin1String(name));
    b->setFlat(true);
    b->setAutoDefault(false);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, Qt::blue);
    b->setPalette(p);
    b->setGeometry(r);
    return b;
}

// A line of the progress panel: its caption and the sunken panel with the text.
QLabel* progressLine(QWidget* parent, const QString& caption, const char* name, int top)
{
    auto* c = new QLabel(caption, parent);
    c->setGeometry(10, top + 3, 40, 18);
    auto* box = new QFrame(parent);
    box->setFrameShape(QFrame::Panel);
    box->setFrameShadow(QFrame::Sunken);
    box->setGeometry(50, top, 229, 24);
    auto* l = new QLabel(box);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(5, 3, 219, 18);
    return l;
}

} // namespace

TFrmBackup::TFrmBackup(const AliasConfig& store, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_store(store)
{
    setObjectName(QStringLiteral("FrmBackup"));
    setWindowTitle(QStringLiteral("Backup"));
    // Taller than the classic 380 x 265 by the row of path boxes and "Nova pasta".
    setFixedSize(380, 297);
    setAutoFillBackground(true);
    QPalette menuColoured = palette();
    menuColoured.setColor(QPalette::Window, palette().color(QPalette::Button));
    setPalette(menuColoured);

    Label4 = heading(QStringLiteral("Origem: "), this, "Label4", QPoint(15, 7));
    DirectoryListBox1 = new DirectoryListBox(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setGeometry(13, 48, 145, 107);
    DriveComboBox1 = new DriveComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->setGeometry(13, 25, 145, 21);
    DriveComboBox1->setDirList(DirectoryListBox1);
    Label1 = pathLabel(this, "Label1", QRect(13, 160, 144, 24));

    Label5 = heading(QStringLiteral("Destino: "), this, "Label5", QPoint(225, 7));
    DirectoryListBox2 = new DirectoryListBox(this);
    DirectoryListBox2->setObjectName(QStringLiteral("DirectoryListBox2"));
    DirectoryListBox2->setGeometry(223, 48, 145, 107);
    DriveComboBox2 = new DriveComboBox(this);
    DriveComboBox2->setObjectName(QStringLiteral("DriveComboBox2"));
    DriveComboBox2->setGeometry(223, 25, 145, 21);
    DriveComboBox2->setDirList(DirectoryListBox2);
    Label2 = pathLabel(this, "Label2", QRect(223, 160, 143, 24));

    // A path can also be typed or pasted; a destination that does not exist yet can be created.
    EditOrigem = new FolderPathEdit(this);
    EditOrigem->setObjectName(QStringLiteral("EditOrigem"));
    EditOrigem->setGeometry(13, 189, 145, 22);
    EditOrigem->setDirList(DirectoryListBox1);
    EditDestino = new FolderPathEdit(this);
    EditDestino->setObjectName(QStringLiteral("EditDestino"));
    EditDestino->setGeometry(223, 189, 145, 22);
    EditDestino->setCreatesFolders(true);
    EditDestino->setDirList(DirectoryListBox2);
    BtNovaPasta = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogNewFolder),
                                  QStringLiteral("&Nova pasta"), this);
    BtNovaPasta->setObjectName(QStringLiteral("BtNovaPasta"));
    BtNovaPasta->setToolTip(QStringLiteral("Criar uma pasta dentro da pasta de destino"));
    BtNovaPasta->setAutoDefault(false);
    BtNovaPasta->setGeometry(223, 214, 145, 24);

    bevel(this, QFrame::VLine, QRect(187, 3, 2, 237));
    bevel(this, QFrame::HLine, QRect(2, 243, 376, 2));

    BtExecutar = button(this, "BtExecutar", QStringLiteral("&Executar"), QStyle::SP_DialogApplyButton,
                        QRect(203, 257, 76, 27));
    BtSair = button(this, "BtSair", QStringLiteral("&Sair"), QStyle::SP_DialogCloseButton,
                    QRect(285, 257, 76, 27));
    connectGuarded(BtExecutar, &QPushButton::clicked, this, [this](bool) { BtExecutarClick(); });
    connectGuarded(BtSair, &QPushButton::clicked, this, [this](bool) { BtSairClick(); });
    connectGuarded(BtNovaPasta, &QPushButton::clicked, this, [this](bool) { BtNovaPastaClick(); });

    // The progress panel, over the folder lists while a backup runs.
    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameShape(QFrame::Panel);
    Panel->setFrameShadow(QFrame::Raised);
    Panel->setLineWidth(2);
    Panel->setAutoFillBackground(true);
    Panel->setGeometry(46, 50, 289, 164);
    Panel1 = new QLabel(QStringLiteral("Copiando Banco de Dados ..."), Panel);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(2, 2, 285, 22);
    Panel1->setAutoFillBackground(true);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(12);
    title.setBold(true);
    Panel1->setFont(title);
    Panel1->setIndent(6);
    QPalette strip = Panel1->palette();
    strip.setColor(QPalette::Window, kNavy);
    strip.setColor(QPalette::WindowText, Qt::white);
    Panel1->setPalette(strip);
    auto* stripIcon = new QLabel(Panel1);
    stripIcon->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(16, 16));
    stripIcon->setGeometry(263, 3, 16, 16);
    Animate1 = new FileCopyAnimation(Panel);
    Animate1->setGeometry(8, 28, 272, 66);
    PanelCopiando = progressLine(Panel, QStringLiteral("De:"), "PanelCopiando", 100);
    PanelDestino = progressLine(Panel, QStringLiteral("Para: "), "PanelDestino", 130);
    Panel->hide();

    // The source starts at the store the installation uses; a server store has no source folder, its
    // tables come from the server.
    if (m_store.engine == AliasConfig::Engine::Sqlite && !m_store.directory.isEmpty() &&
        QFileInfo(m_store.directory).isDir())
        DirectoryListBox1->setDirectory(m_store.directory);
    if (m_store.engine == AliasConfig::Engine::PostgreSql) {
        DriveComboBox1->setEnabled(false);
        DirectoryListBox1->setEnabled(false);
        EditOrigem->setEnabled(false);
        EditOrigem->clear();
    }
    connect(DirectoryListBox1, &DirectoryListBox::directoryChanged, this, [this] { showPaths(); });
    connect(DirectoryListBox2, &DirectoryListBox::directoryChanged, this, [this] { showPaths(); });
    showPaths();
}

QString TFrmBackup::sourceFolder() const
{
    return DirectoryListBox1->directory();
}

QString TFrmBackup::destinationFolder() const
{
    return DirectoryListBox2->directory();
}

void TFrmBackup::showPaths()
{
    if (m_store.engine == AliasConfig::Engine::PostgreSql) {
        const QString server = QStringLiteral("Servidor: %1").arg(shownConnection(m_store.connection));
        Label1->setText(Label1->fontMetrics().elidedText(server, Qt::ElideRight, Label1->width()));
        Label1->setToolTip(server);
    } else {
        Label1->setText(shortenedPath(sourceFolder(), Label1->fontMetrics(), Label1->width()));
        Label1->setToolTip(QDir::toNativeSeparators(sourceFolder()));
    }
    Label2->setText(shortenedPath(destinationFolder(), Label2->fontMetrics(), Label2->width()));
    Label2->setToolTip(QDir::toNativeSeparators(destinationFolder()));
}

void TFrmBackup::showCopying(const QString& fileName)
{
    if (m_store.engine == AliasConfig::Engine::PostgreSql)
        PanelCopiando->setText(QStringLiteral("Servidor › %1").arg(fileName));
    else
        PanelCopiando->setText(shortenedPath(QDir(sourceFolder()).filePath(fileName),
                                             PanelCopiando->fontMetrics(), PanelCopiando->width()));
    PanelDestino->setText(shortenedPath(QDir(destinationFolder()).filePath(fileName),
                                        PanelDestino->fontMetrics(), PanelDestino->width()));
}

void TFrmBackup::setRunning(bool running)
{
    m_running = running;
    for (QWidget* w : std::initializer_list<QWidget*>{BtExecutar, BtSair, DriveComboBox2, DirectoryListBox2,
                                                      EditDestino, BtNovaPasta})
        w->setEnabled(!running);
    const bool folderSource = m_store.engine == AliasConfig::Engine::Sqlite;
    for (QWidget* w : std::initializer_list<QWidget*>{DriveComboBox1, DirectoryListBox1, EditOrigem})
        w->setEnabled(!running && folderSource);
    if (running) {
        Panel->show();
        Panel->raise();
        Animate1->start();
    } else {
        Animate1->stop();
        Panel->hide();
    }
}

void TFrmBackup::runCopy(const std::function<void(const std::function<void(const QString&)>&)>& copy)
{
    const auto starting = [this](const QString& fileName) {
        QMetaObject::invokeMethod(
            this, [this, fileName] { showCopying(fileName); }, Qt::QueuedConnection);
    };
    std::exception_ptr failure;
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            copy(starting);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // Queued to this thread: a copy that ends before the loop starts still ends it.
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec();
    worker->wait();
    if (failure) std::rethrow_exception(failure);
}

void TFrmBackup::BtExecutarClick()
{
    if (m_running) return;
    const bool server = m_store.engine == AliasConfig::Engine::PostgreSql;
    // A path typed without Enter is the one the user means: it is opened first, and a refused one
    // stops the backup rather than copying to the folder the list still shows.
    if (!server && EditOrigem->hasTypedPath() && !EditOrigem->apply()) return;
    if (EditDestino->hasTypedPath() && !EditDestino->apply()) return;
    const QString source = sourceFolder();
    const QString destination = destinationFolder();
    if (!server && QDir(source).canonicalPath() == QDir(destination).canonicalPath()) {
        showMessage(QStringLiteral("Diretorios de Destino e Origem devem ser diferentes !!"));
        return;
    }
    // Only a store is copied: a folder that is not one would give a backup with nothing in it.
    if (!server) {
        try {
            AliasConfig source;
            source.directory = QDir(sourceFolder()).absolutePath();
            openDataStore(source);
        } catch (const AppError& e) {
            showMessage(QStringLiteral("A pasta de origem %1 não é um banco de dados do Aprumeta, nada foi "
                                       "copiado.\n\n%2")
                            .arg(QDir::toNativeSeparators(sourceFolder()), e.message()));
            return;
        }
    }
    setRunning(true);
    try {
        if (server) {
            const QString connection = m_store.connection;
            runCopy([connection, destination](const std::function<void(const QString&)>& starting) {
                storebackup::backupServer(connection, aprumetaTables(), destination, starting);
            });
        } else {
            const QStringList files = storebackup::tableFiles(source);
            QStringList tables;
            // Names starting with "_" are work files, not tables of the store: shown, not copied.
            for (const QString& name : files)
                if (!name.startsWith(QLatin1Char('_'))) tables << name;
            runCopy(
                [files, tables, source, destination](const std::function<void(const QString&)>& starting) {
                    qsizetype shown = 0;
                    // Every file in list order, up to and including `name` (all that remain when empty).
                    const auto showUpTo = [&](const QString& name) {
                        while (shown < files.size()) {
                            const QString file = files[shown++];
                            starting(file);
                            if (file == name) return;
                        }
                    };
                    storebackup::copyTableFiles(source, tables, destination, showUpTo);
                    showUpTo({});
                });
        }
    } catch (...) {
        // The tables copied before the failing one stay; the panel goes, the message says why.
        setRunning(false);
        throw;
    }
    setRunning(false);
    showMessage(QStringLiteral("Backup realizado com sucesso."));
}

void TFrmBackup::BtNovaPastaClick()
{
    DirectoryListBox2->newFolder();
}

void TFrmBackup::BtSairClick()
{
    reject();
}

void TFrmBackup::reject()
{
    // A running copy is finished first: closing mid-table would leave the user unsure of the copy.
    if (m_running) return;
    QDialog::reject();
}
