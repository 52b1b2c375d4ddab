#include "platform/controls/FolderBrowser.h"

#include "platform/controls/Interaction.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStorageInfo>

namespace {

constexpr int kPathRole = Qt::UserRole + 1;

// The folders from the root down to `path`, each as an absolute path.
QStringList chain(const QString& path)
{
    QStringList out;
    QDir dir(path);
    for (;;) {
        out.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp()) break;
    }
    return out;
}

// Whether the text names one folder inside another: no separators, no "." or "..", nothing a file
// system refuses.
bool isSingleFolderName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (const QChar c : name)
        if (forbidden.contains(c) || c.unicode() < 0x20) return false;
    return true;
}

} // namespace

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListWidget(parent)
{
    setUniformItemSizes(true);
    setIconSize(QSize(16, 16));
    connect(this, &QListWidget::itemDoubleClicked, this, &DirectoryListBox::openItem);
    setDirectory(QDir::currentPath());
}

void DirectoryListBox::setDirectory(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir()) return;
    const QString absolute = QDir(info.absoluteFilePath()).absolutePath();
    if (absolute == m_directory) return;
    m_directory = absolute;
    refill();
    Q_EMIT directoryChanged(m_directory);
}

void DirectoryListBox::refill()
{
    clear();
    QFileIconProvider icons;
    const QIcon open = icons.icon(QFileIconProvider::Folder);
    const QStringList ancestors = chain(m_directory);
    int depth = 0;
    for (const QString& folder : ancestors) {
        const QString name = QDir(folder).isRoot() ? folder : QFileInfo(folder).fileName();
        auto* item = new QListWidgetItem(open, QString(depth * 2, QLatin1Char(' ')) + name, this);
        item->setData(kPathRole, folder);
        ++depth;
    }
    setCurrentRow(count() - 1);
    const QStringList children =
        QDir(m_directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& child : children) {
        auto* item = new QListWidgetItem(open, QString(depth * 2, QLatin1Char(' ')) + child, this);
        item->setData(kPathRole, QDir(m_directory).filePath(child));
    }
    scrollToItem(currentItem());
}

bool DirectoryListBox::newFolder()
{
    const std::optional<QString> typed =
        ui().inputText(QStringLiteral("Nova pasta"), QStringLiteral("Nome da nova pasta:"));
    if (!typed) return false;
    const QString name = typed->trimmed();
    if (!isSingleFolderName(name)) {
        ui().message(QStringLiteral("\"%1\" não é um nome de pasta válido.\n"
                                    "O nome não pode ter / \\ : * ? \" < > | nem ser . ou ..")
                         .arg(name),
                     Interaction::Icon::Warning);
        return false;
    }
    const QDir here(m_directory);
    const QString path = here.filePath(name);
    // A folder of that name already there is the one meant.
    if (!QFileInfo(path).isDir() && !here.mkdir(name)) {
        ui().message(
            QStringLiteral("Não foi possível criar a pasta:\n%1").arg(QDir::toNativeSeparators(path)),
            Interaction::Icon::Warning);
        return false;
    }
    setDirectory(path);
    return true;
}

void DirectoryListBox::openItem(QListWidgetItem* item)
{
    if (item) setDirectory(item->data(kPathRole).toString());
}

void DirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openItem(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

FolderPathEdit::FolderPathEdit(QWidget* parent) : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("Digite ou cole um caminho"));
    setToolTip(QStringLiteral("Digite ou cole o caminho de uma pasta e tecle Enter"));
    connect(this, &QLineEdit::returnPressed, this, [this] { apply(); });
}

void FolderPathEdit::setDirList(DirectoryListBox* list)
{
    m_list = list;
    connect(list, &DirectoryListBox::directoryChanged, this, &FolderPathEdit::follow);
    follow(list->directory());
}

void FolderPathEdit::follow(const QString& path)
{
    setText(QDir::toNativeSeparators(path));
    // The end of a long path tells most.
    setCursorPosition(int(text().size()));
}

bool FolderPathEdit::hasTypedPath() const
{
    return m_list && text().trimmed() != QDir::toNativeSeparators(m_list->directory());
}

bool FolderPathEdit::apply()
{
    if (!m_list) return false;
    QString typed = QDir::fromNativeSeparators(text().trimmed());
    if (typed.isEmpty()) {
        follow(m_list->directory());
        return false;
    }
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/")))
        typed = QDir::homePath() + typed.mid(1);
    const QString path = QDir::cleanPath(QDir(m_list->directory()).absoluteFilePath(typed));
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (info.exists() && !info.isDir()) {
        ui().message(QStringLiteral("O caminho não é de uma pasta:\n%1").arg(shown),
                     Interaction::Icon::Warning);
        return false;
    }
    if (!info.exists()) {
        if (!m_createsFolders) {
            ui().message(QStringLiteral("A pasta não existe:\n%1").arg(shown), Interaction::Icon::Warning);
            return false;
        }
        if (ui().message(QStringLiteral("A pasta não existe:\n%1\n\nCriar a pasta?").arg(shown),
                         Interaction::Icon::Question,
                         Interaction::Buttons::YesNo) != Interaction::Answer::Yes)
            return false;
        if (!QDir().mkpath(path)) {
            ui().message(QStringLiteral("Não foi possível criar a pasta:\n%1").arg(shown),
                         Interaction::Icon::Warning);
            return false;
        }
    }
    if (!QFileInfo(path).isReadable()) {
        ui().message(QStringLiteral("Sem permissão para abrir a pasta:\n%1").arg(shown),
                     Interaction::Icon::Warning);
        return false;
    }
    m_list->setDirectory(path);
    follow(m_list->directory());
    return true;
}

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent)
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath()))
            roots << volume.rootPath();
    roots.sort();
    for (const QString& root : roots) {
        const QStorageInfo volume(root);
        const QString label = volume.displayName() != root && !volume.displayName().isEmpty()
                                  ? QStringLiteral("%1  [%2]").arg(root, volume.displayName())
                                  : root;
        addItem(label, root);
    }
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_list) m_list->setDirectory(itemData(index).toString());
    });
}

void DriveComboBox::setDirList(DirectoryListBox* list)
{
    m_list = list;
    connect(list, &DirectoryListBox::directoryChanged, this, &DriveComboBox::followList);
    followList(list->directory());
}

QString DriveComboBox::driveOf(const QString& path) const
{
    QString best;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemData(i).toString();
        const QString withSlash = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        if ((path == root || path.startsWith(withSlash)) && root.size() > best.size()) best = root;
    }
    return best;
}

void DriveComboBox::followList(const QString& path)
{
    const int index = findData(driveOf(path));
    if (index >= 0) setCurrentIndex(index);
}

QString shortenedPath(const QString& path, const QFontMetrics& metrics, int width)
{
    // The start and the end tell most: keep the first part and as many of the last ones as fit.
    const QString native = QDir::toNativeSeparators(path);
    if (metrics.horizontalAdvance(native) <= width) return native;
    const QChar separator = QDir::separator();
    const QStringList parts = native.split(separator);
    const QString head = parts.first() + separator + QChar(0x2026);
    for (qsizetype keep = parts.size() - 2; keep >= 1; --keep) {
        const QString candidate = head + separator + parts.mid(parts.size() - keep).join(separator);
        if (metrics.horizontalAdvance(candidate) <= width) return candidate;
    }
    return metrics.elidedText(native, Qt::ElideLeft, width);
}
