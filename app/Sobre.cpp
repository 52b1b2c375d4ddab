// The about box (TFrmSobre).
#include "app/Sobre.h"

#include "app/Pictures.h"
#include "data/InstallationSettings.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, const QFont& font,
              const QColor& color = Qt::black)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    l->move(x, y);
    return l;
}

QFont makeFont(const QString& family, int pixels, bool bold)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

} // namespace

TFrmSobre::TFrmSobre(const InstallationSettings& settings, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TFrmSobre"));
    setWindowTitle(QStringLiteral("Kalvatro"));
    setFixedSize(366, 227);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    RxGIFAnimator1 = new PictureBox(QStringLiteral("sobre-animado"), this);
    RxGIFAnimator1->setObjectName(QStringLiteral("RxGIFAnimator1"));
    RxGIFAnimator1->setGeometry(16, 8, 81, 209);

    const QColor blue(Qt::blue);
    const QFont arial = makeFont(QStringLiteral("Arial"), 19, true);
    label(this, "Label1", QStringLiteral("Kalvatro "), 184, 16, arial, blue);
    label(this, "Label17", QStringLiteral("Sistema de Avaliação"), 136, 40, arial, blue);
    label(this, "Label2", QStringLiteral("Aprumeta Versão " APRUMETA_VERSION), 144, 72,
          makeFont(QStringLiteral("Sans Serif"), 13, true), blue);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel2"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(104, 97, 253, 2);

    // Small text in the Arial-compatible face, as the box was laid out for.
    const QFont plain = makeFont(QStringLiteral("Arimo"), 11, false);
    const QFont bold = makeFont(QStringLiteral("Arimo"), 11, true);
    label(this, "Label5", QStringLiteral("Kalvatro Tecnologia e Qualidade de Vida"), 110, 113, bold);
    Label3 = label(this, "Label3", settings.webSite(), 115, 136, plain);
    Label7 = label(this, "Label7", settings.email(), 115, 152, plain);
    Label8 = label(this, "Label8", settings.telephone(), 115, 175, plain);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(267, 192, 75, 25);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

void TFrmSobre::showEvent(QShowEvent* event)
{
    // Sized to their texts when first shown rather than when made at start: measuring them loads
    // four fonts that nothing else at start needs.
    if (!m_labelsFitted) {
        for (QLabel* l : findChildren<QLabel*>())
            l->adjustSize();
        m_labelsFitted = true;
    }
    QDialog::showEvent(event);
    FormShow();
}

void TFrmSobre::FormShow()
{
    BitBtn1->setFocus();
}

void TFrmSobre::BitBtn1Click()
{
    accept();
}
