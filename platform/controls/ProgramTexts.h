#pragma once

// Both programs speak Portuguese whatever the desktop's language: Qt's own dialogs and buttons
// ("Cancelar", "Procurar em:") too. Installs Qt's pt_BR texts once; later calls do nothing.
void installPortugueseQtTexts();
