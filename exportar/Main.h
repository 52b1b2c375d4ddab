// The export tool's main window (TMainForm): a title bar that starts the preview.
#pragma once

#include <QPointer>
#include <QWidget>

class TRep;
class TFPreviewQR;

// The export tool's main window: only its title bar shows. When first shown it asks for a report
// file and opens it in the preview window. Closing it ends the tool.
class TMainForm : public QWidget
{
    Q_OBJECT

public:
    TMainForm();

    void setParts(TRep* rep, TFPreviewQR* preview);
    void BtnPreviewQRClick();

Q_SIGNALS:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void QuickRepPreview();

    TRep* m_rep = nullptr;
    QPointer<TFPreviewQR> m_preview;
    bool m_shownOnce = false;
};
