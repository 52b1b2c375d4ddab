/*
 * Asks for a new picture size and filter in one shared modal dialog, then resamples the picture in
 * the background. askResample hands the photo's size to the dialog before showing it, because the
 * showing itself copies that size into the fields. While the dialog is open, an edit in one field
 * runs its handler, which has the proportions worked out and written to the other fields under a
 * guard flag. The choice read after OK is what resampleTo takes.
 */
#include "editor/ResizeDialog.h"

#include "editor/Proportions.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/HelpContext.h"
#include "platform/controls/Interaction.h"
#include "platform/imageview/BackgroundWork.h"
#include "platform/imaging/Picture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>

namespace {

// The dialog made at start-up, or the first one made anywhere.
QPointer<TfResize>& instance()
{
    // The QPointer turns null when the dialog is destroyed, for instance along with its parent, so
    // the next request makes a new one instead of using a dangling pointer.
    static QPointer<TfResize> dialog;
    return dialog;
}

QLabel* label(const char* name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

TfResize::TfResize(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("fResize"));
    setWindowTitle(QStringLiteral("Resize/resample"));
    setFixedSize(340, 210);
    // While a registered dialog lives, a further one does not take its place.
    if (!instance()) instance() = this;

    Label1 = label("Label1", QStringLiteral("Largura (pixels)"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label2 = label("Label2", QStringLiteral("Altura (pixels)"), this);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Label4 = label("Label4", QStringLiteral("Percentual"), this);
    RxSpinEdit1 = new QSpinBox(this);
    RxSpinEdit1->setObjectName(QStringLiteral("RxSpinEdit1"));
    RxSpinEdit1->setRange(1, 200);
    RxSpinEdit1->setValue(100);
    // A fixed percent sign beside the spin box: without frame, editing or focus it reads as a
    // label.
    Edit3 = new QLineEdit(QStringLiteral("%"), this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setFrame(false);
    Edit3->setReadOnly(true);
    Edit3->setFocusPolicy(Qt::NoFocus);
    Edit3->setFixedWidth(Edit3->fontMetrics().horizontalAdvance(QStringLiteral("%%")));
    Edit3->setStyleSheet(QStringLiteral("background: transparent;"));
    CheckBox1 = new QCheckBox(QStringLiteral("Proporcional"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setLayoutDirection(Qt::RightToLeft); // the text left of the box
    Label3 = label("Label3", QStringLiteral("Filtro"), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The order matters: filter() casts the index straight to ResampleFilter, so the entries must
    // stand in the order of that enumeration's values.
    ComboBox1->addItems({"None", "Triangle", "Hermite", "Bell", "BSpline", "Lanczos3", "Mitchell"});
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Otherwise Cancel would become the default button while it has the focus, and Enter would
    // press it instead of OK.
    Button2->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(Label4, 2, 0);
    auto* percent = new QHBoxLayout;
    percent->setSpacing(2);
    percent->addWidget(RxSpinEdit1, 1);
    percent->addWidget(Edit3);
    grid->addLayout(percent, 2, 1);
    grid->addWidget(CheckBox1, 3, 0, Qt::AlignLeft);
    grid->addWidget(Label3, 4, 0);
    grid->addWidget(ComboBox1, 4, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the starting values are set, so that filling the widgets above runs no
    // handler.
    connectGuarded(Edit1, &QLineEdit::textChanged, this, [this](const QString&) { Edit1Change(); });
    connectGuarded(Edit2, &QLineEdit::textChanged, this, [this](const QString&) { Edit2Change(); });
    connectGuarded(RxSpinEdit1, &QSpinBox::valueChanged, this, [this](int) { RxSpinEdit1Change(); });
}

TfResize::~TfResize() = default;

// Only stores the size. The fields take it at the next FormActivate, and the handlers use it as
// the base of every proportion.
void TfResize::setPhotoSize(int W, int H)
{
    m_W = W;
    m_H = H;
}

int TfResize::newWidth() const
{
    return proportions::wholeNumber(Edit1->text());
}

int TfResize::newHeight() const
{
    return proportions::wholeNumber(Edit2->text());
}

imaging::ResampleFilter TfResize::filter() const
{
    // A combo box without a selection has index -1, which counts here as the first entry.
    return imaging::ResampleFilter(std::max(0, ComboBox1->currentIndex()));
}

void TfResize::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimized window is restored;
    // resetting the fields then would lose what the user typed.
    if (event->spontaneous()) return;
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    guarded([this] { FormActivate(); });
}

// Puts the fields back to the photo's own size. With "Proporcional" checked, the percentage
// handler run at the end gives the same numbers again: 100 % of 640 x 480 is height 480, then
// width 640.
void TfResize::FormActivate()
{
    // Both texts go in as a pair, without either one recomputing the other.
    m_guard = true;
    Edit1->setText(QString::number(m_W));
    Edit2->setText(QString::number(m_H));
    m_guard = false;
    ComboBox1->setCurrentIndex(0);
    Edit1->setFocus();
    Edit1->selectAll();
    // Its change handler runs even when the value stays 100: the fields follow the photo again.
    if (RxSpinEdit1->value() == 100)
        RxSpinEdit1Change();
    else
        RxSpinEdit1->setValue(100);
}

void TfResize::write(const proportions::Fields& fields)
{
    // Without the guard the writes would set off each other's handlers and spoil the typed value.
    // For an 800 x 600 photo, width 333 gives height 250 and 42 %; an answered 42 % would then
    // write height 252 and width 336 over the 333. The guard also keeps a limited percentage from
    // changing the sizes: width 4000 gives height 3000 with the box at 200.
    m_guard = true;
    if (fields.width) Edit1->setText(QString::number(*fields.width));
    if (fields.height) Edit2->setText(QString::number(*fields.height));
    // The box holds 1 to 200; a share outside shows at its nearest end.
    if (fields.percent) RxSpinEdit1->setValue(int(std::clamp<qint64>(*fields.percent, 1, 200)));
    m_guard = false;
}

// Runs at each change of the text, so half-typed values count too: an emptied field reads as 0,
// which makes the height 0 and the percentage box 1.
void TfResize::Edit1Change()
{
    if (!CheckBox1->isChecked() || m_guard) return;
    write(proportions::follow(proportions::Changed::Width, newWidth(), m_W, m_H));
}

// For an 800 x 600 photo, height 300 gives width 400. The percentage box keeps its value, since
// follow leaves it unset here.
void TfResize::Edit2Change()
{
    if (!CheckBox1->isChecked() || m_guard) return;
    write(proportions::follow(proportions::Changed::Height, newHeight(), m_W, m_H));
}

void TfResize::RxSpinEdit1Change()
{
    if (!CheckBox1->isChecked() || m_guard) return;
    write(proportions::follow(proportions::Changed::Percent, RxSpinEdit1->value(), m_W, m_H));
}

// The constructor registers the new dialog in instance(), so the reference returned is valid in
// both cases. An existing dialog keeps its own parent, and `fallbackParent` is then ignored.
TfResize& resizeDialog(QWidget* fallbackParent)
{
    if (!instance()) {
        auto* dialog = new TfResize(fallbackParent);
        setHelpContext(dialog, TfResize::kHelpTopic);
    }
    return *instance();
}

std::optional<ResampleChoice> askResample(QSize current, QWidget* fallbackParent)
{
    TfResize& dialog = resizeDialog(fallbackParent);
    dialog.setPhotoSize(current.width(), current.height());
    dialog.setWindowTitle(QStringLiteral("Redimencionar Imagem"));
    if (ui().execModal(dialog) != QDialog::Accepted) return std::nullopt;
    // The dialog outlives its closing, so its fields can still be read here.
    const int width = dialog.newWidth();
    const int height = dialog.newHeight();
    // Text that is no number reads as 0, so OK on an empty field ends like Cancel.
    if (width <= 0 || height <= 0) return std::nullopt;
    return ResampleChoice{QSize(width, height), dialog.filter()};
}

QImage resampleTo(const QImage& picture, const ResampleChoice& choice, QWidget* parent)
{
    if (picture.isNull()) return {};
    const QSize size = choice.size;
    // Checked before any work starts, so that an oversized result is never attempted.
    if (!imaging::sizeAllowed(size.width(), size.height(), imaging::kMaxPicturePixels)) {
        ui().message(QStringLiteral("A imagem não foi redimensionada: %1 × %2 pixels é mais do que o "
                                    "programa aceita.")
                         .arg(size.width())
                         .arg(size.height()),
                     Interaction::Icon::Warning);
        return {};
    }
    // The lambda holds its own copies of the picture and the choice; copying a QImage shares its
    // pixels, so this costs little.
    const QImage result =
        runInBackground(parent, QStringLiteral("Redimensionando a imagem..."),
                        [picture, choice] { return imaging::resample(picture, choice.size, choice.filter); });
    // A null result is reported as lack of memory and still returned, so the caller has to test
    // for it.
    if (result.isNull())
        ui().message(QStringLiteral("A imagem não foi redimensionada: falta memória para %1 × %2 pixels.")
                         .arg(size.width())
                         .arg(size.height()),
                     Interaction::Icon::Warning);
    return result;
}
