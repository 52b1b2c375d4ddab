// The export tool's preview window (TFPreviewQR): save, print and open an exam.
#pragma once

#include <QMainWindow>
#include <QPointer>

class QAction;
class QPushButton;
class QToolBar;
class ReportPreview;
class TExportQR;

// The export tool's preview window: a tool bar ("Salvar", print, exit), "Abrir Exame" and the
// page preview. Closing it ends the tool.
class TFPreviewQR : public QMainWindow
{
    Q_OBJECT

public:
    // mainForm is closed when this window closes.
    explicit TFPreviewQR(QWidget* mainForm);

    QWidget* ControlBar1;
    QToolBar* ToolBar1;
    QAction* TBSave;
    QAction* TBPrint;
    QAction* TBExit;
    QPushButton* Button1;
    ReportPreview* Preview;
    TExportQR* EXQR;

    void TBSaveClick();
    void TBPrintClick();
    void TBExitClick();
    void Button1Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> m_mainForm;
};
