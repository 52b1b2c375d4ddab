// The main window (TForm2): menu bar, banner and tiles that open every other window.
#pragma once

#include "app/DesignCanvas.h"
#include "app/ShellServices.h"
#include "app/Tile.h"

#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <functional>

class Database;
class InstallationSettings;
class PictureBox;
class Query;
class QAction;
class QDialog;
class QMenu;

// The main window: menu bar, banner, tiles; every other window is reached from here.
class TForm2 : public QMainWindow
{
public:
    static constexpr QSize kDesignSize{1200, 685};

    TForm2(Database& db, const InstallationSettings& settings, QWidget* parent = nullptr);
    ~TForm2() override;

    // The long-lived windows it shows, by class name; one that could not be created says so.
    void addWindow(const QString& className, QDialog* window);
    QDialog* window(const QString& className) const { return m_windows.value(className); }

    // Fills the given area of the screen (the work area by default).
    void fitTo(const QRect& area);
    void fitToWorkArea();

    ExportToolLauncher& exportLauncher() { return m_launcher; }
    DesignCanvas* canvas() const { return m_canvas; }

    // Components by name, for the window's own handlers and for tests.
    PictureBox* Image1 = nullptr;
    PictureBox* PNGButton1 = nullptr;
    PictureBox* RxGIFAnimator1 = nullptr;
    QLabel* RxLabel1 = nullptr;
    QLabel* RxLabel2 = nullptr;
    PictureBox* PNGButton2 = nullptr;
    Tile* Panel2 = nullptr;
    Tile* Panel3 = nullptr;
    Tile* Panel4 = nullptr;
    Tile* Panel5 = nullptr;
    ClickLabel* RxLabel4 = nullptr;
    ClickLabel* RxLabel5 = nullptr;
    ClickLabel* RxLabel6 = nullptr;
    ClickLabel* RxLabel7 = nullptr;
    ClickLabel* Image2 = nullptr;
    ClickLabel* Image3 = nullptr;
    ClickLabel* Image4 = nullptr;
    ClickLabel* Image5 = nullptr;
    QMenu* Arquivo1 = nullptr;
    QMenu* Cadastrar1 = nullptr;
    QMenu* Ajuda1 = nullptr;
    QAction* BackUp1 = nullptr;
    QAction* Fechar1 = nullptr;
    QAction* Clientes1 = nullptr;
    QAction* TiposdeContato1 = nullptr;
    QAction* Aprumeta1 = nullptr;
    QAction* ExportarLaudos1 = nullptr;
    QAction* Sobre1 = nullptr;
    QAction* VerificarAtualizaes1 = nullptr;
    Query* Query1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormKeyUp(QKeyEvent* event);
    void buildMenu();
    void buildCanvas();
    Tile* buildTile(const char* panel, const char* label, const char* icon, const QString& caption,
                    const QString& iconName, int top, ClickLabel*& labelOut, ClickLabel*& iconOut);
    void showWindow(const QString& className);

    // Handlers: one per control and event, several controls may share one action.
    void Panel2Click() { showWindow(QStringLiteral("TAvaliadorArticular")); }
    void Panel3Click() { showWindow(QStringLiteral("TFrmCadPacientes")); }
    void Panel4Click() { showWindow(QStringLiteral("TFrmPrincipal")); }
    void Panel5Click();
    void BackUp1Click() { showWindow(QStringLiteral("TFrmPrincipal")); }
    void Fechar1Click() { close(); }
    void Clientes1Click() { showWindow(QStringLiteral("TFrmCadPacientes")); }
    void TiposdeContato1Click() { showWindow(QStringLiteral("TFrmCadTipos")); }
    void Aprumeta1Click() { showWindow(QStringLiteral("TAvaliadorArticular")); }
    void ExportarLaudos1Click();
    void Sobre1Click() { showWindow(QStringLiteral("TFrmSobre")); }
    void VerificarAtualizaes1Click();

    Database& m_db;
    const InstallationSettings& m_settings;
    DesignCanvas* m_canvas = nullptr;
    ExportToolLauncher m_launcher;
    QHash<QString, QDialog*> m_windows;
    bool m_fillsWorkArea = false;
};
