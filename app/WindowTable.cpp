#include "app/WindowTable.h"

#include "app/ErrorMessages.h"
#include "app/Sobre.h"
#include "app/frmAdmin.h"
#include "backup/Principal.h"
#include "editor/ResizeDialog.h"
#include "registers/CadPacientes.h"
#include "registers/CadTipos.h"
#include "registers/ConsPacientes.h"
#include "workspace/FrmAvaliadorArticular.h"

const std::vector<WindowEntry>& windowTable()
{
    static const std::vector<WindowEntry> table = {
        {QStringLiteral("TFrmCadPacientes"), 300,
         [](WindowContext& c) -> QDialog* { return new TFrmCadPacientes(c.db, c.mainWindow); }},
        // Its place in the start-up order is where the Portuguese error messages come into force.
        {QStringLiteral("TFrmPrincipal"), 800,
         [](WindowContext& c) -> QDialog* {
             auto* window = new TFrmPrincipal(c.settings, c.mainWindow);
             installErrorTranslation();
             return window;
         }},
        {QStringLiteral("TFrmConsPacientes"), 0,
         [](WindowContext& c) -> QDialog* { return new TFrmConsPacientes(c.db, c.mainWindow); }},
        {QStringLiteral("TFrmCadTipos"), 500,
         [](WindowContext& c) -> QDialog* { return new TFrmCadTipos(c.db, c.mainWindow); }},
        {QStringLiteral("TFrmSobre"), 0,
         [](WindowContext& c) -> QDialog* { return new TFrmSobre(c.settings, c.mainWindow); }},
        {QStringLiteral("TAvaliadorArticular"), 600,
         [](WindowContext& c) -> QDialog* { return new TAvaliadorArticular(c.db, c.mainWindow); }},
        {QStringLiteral("TfResize"), TfResize::kHelpTopic,
         [](WindowContext& c) -> QDialog* { return new TfResize(c.mainWindow); }},
        {QStringLiteral("TfrmAdm"), 0,
         [](WindowContext& c) -> QDialog* { return new TfrmAdm(c.db, c.settings, c.mainWindow); }},
    };
    return table;
}
