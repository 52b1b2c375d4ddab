// The export tool's main window (TMainForm): a title bar that starts the preview.
#include "exportar/Main.h"

#include "exportar/PreviewQR.h"
#include "exportar/Report.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/Interaction.h"
#include "platform/report/PagePrinter.h"
#include "platform/report/preview/ReportPreview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

TMainForm::TMainForm()
    : QWidget(nullptr,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Exportar"));
    // Only the title bar shows.
    move(667, 3);
    setFixedSize(131, 1);
}

void TMainForm::setParts(TRep* rep, TFPreviewQR* preview)
{
    m_rep = rep;
    m_preview = preview;
    m_rep->QuickRepPreview = [this] { QuickRepPreview(); };
}

void TMainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shownOnce) return;
    m_shownOnce = true;
    QTimer::singleShot(0, this, [this] { guarded([this] { BtnPreviewQRClick(); }); });
}

void TMainForm::BtnPreviewQRClick()
{
    Interaction::FileRequest request;
    request.title = QStringLiteral("Abrir laudo");
    request.filters = {QStringLiteral("Arquivos QRP (*.qrp)")};
    const Interaction::FileChoice choice = ui().openFile(request);
    if (choice.path.isEmpty()) return;
    m_rep->Prepare();
    try {
        m_rep->QRPrinter()->load(choice.path);
    } catch (const std::exception&) {
        // The tool cannot go on without its pages: the error is shown and the tool ends.
        QTimer::singleShot(0, this, &QWidget::close);
        throw;
    }
    m_rep->Preview();
    QApplication::processEvents();
}

void TMainForm::QuickRepPreview()
{
    if (!m_preview) return;
    m_preview->Preview->setPagePrinter(m_rep->QRPrinter());
    m_preview->showMaximized();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (m_preview) {
        m_preview->Preview->setPagePrinter(nullptr);
        m_preview->close();
    }
    Q_EMIT closed();
    QCoreApplication::quit();
}
