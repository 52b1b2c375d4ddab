// The backup window (TFrmPrincipal) the main window's "Backup" opens.
#pragma once

// The backup window: the main window's "Backup" opens it, and its button opens the backup dialog.

#include "data/InstallationSettings.h"
#include "platform/controls/WidgetsOnFirstShow.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QStatusBar;
class QTimer;

class TFrmPrincipal : public WidgetsMadeOnFirstShow<QDialog>
{
    Q_OBJECT
public:
    // Created once at start-up; its clock runs from then on, shown or not.
    explicit TFrmPrincipal(const InstallationSettings& settings, QWidget* parent = nullptr);

    // Handlers.
    void BackUp1Click(); // "Iniciar BackUp"
    // "Restaurar Backup": the store replaced by a backup folder's tables, after the user confirms;
    // the store as it was is kept in a folder beside it, which the closing message names.
    void RestaurarClick();
    void Timer1Timer();

    // The access level shown in the status bar; nothing in the system changes it from 0.
    int level() const { return m_level; }

    QPushButton* BitBtn1 = nullptr;
    QPushButton* BtRestaurar = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QList<QLabel*> statusPanels; // level, time, date
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The picture, the buttons and the status bar with the clock's time; under WidgetsOnFirstShow
    // when the window is first shown.
    void buildWidgets() override;

    const InstallationSettings& m_settings;
    int m_level = 0;
};
