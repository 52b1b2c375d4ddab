// The administration window (TfrmAdm), opened with Ctrl+Shift+I behind the access code.
#pragma once

#include <QDialog>

class Database;
class InstallationSettings;
class QPushButton;

// The restricted administration area: asks for the access code every time it is shown (a wrong
// code ends the program) and can delete every client with everything kept under the clients.
class TfrmAdm : public QDialog
{
public:
    TfrmAdm(Database& db, const InstallationSettings& settings, QWidget* parent = nullptr);

    QPushButton* Button1 = nullptr; // "Excluir todos os Clientes"
    bool accessGranted() const { return m_granted; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void Button1Click();

    Database& m_db;
    const InstallationSettings& m_settings;
    bool m_granted = false;
};
