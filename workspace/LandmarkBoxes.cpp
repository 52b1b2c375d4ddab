#include "workspace/LandmarkBoxes.h"

namespace {

struct Entry
{
    const char* view;
    const char* label;
    const char* column;
};

// The panel's headings, on one line, with the row ("Direito", "Esquerdo") where a heading has two.
const Entry kBoxes[] = {
    {"Perfil Direito", "Posterior / Prumo", "ApicePosteriorPrumo"},
    {"Perfil Direito", "Pavilhão Auditivo", "PavilhaoAuditivo"},
    {"Perfil Direito", "Acrômio", "AcromioPerfil"},
    {"Perfil Direito", "Lordose lombar", "LordoseLombar"},
    {"Perfil Direito", "Crista Ilíaca", "CristaIliacaPerfil"},
    {"Perfil Esquerdo", "Posterior / Prumo", "ApicePosteriorPrumo_E"},
    {"Perfil Esquerdo", "Pavilhão Auditivo", "PavilhaoAuditivo_E"},
    {"Perfil Esquerdo", "Acrômio", "AcromioPerfil_E"},
    {"Perfil Esquerdo", "Lordose lombar", "LordoseLombar_E"},
    {"Perfil Esquerdo", "Crista Ilíaca", "CristaIliacaPerfil_E"},
    {"Face Ventral", "Acrômio — Direito", "AcromioDireito"},
    {"Face Ventral", "Acrômio — Esquerdo", "AcromioEsquerdo"},
    {"Face Ventral", "E.I.A.S — Direito", "CristaIliacaDireita"},
    {"Face Ventral", "E.I.A.S — Esquerdo", "CristaIliacaEsquerda"},
    {"Face Ventral", "Cintura Escapular / Cintura Pélvica — Direito", "CinturaEscapular"},
    {"Face Ventral", "Cintura Escapular / Cintura Pélvica — Esquerdo", "CinturaEscapular_E"},
    {"Face Ventral", "Glabela", "Glabela"},
    {"Face Posterior", "Angulo Inferior da Escapula — Direito", "Escapula"},
    {"Face Posterior", "Angulo Inferior da Escapula — Esquerdo", "Escapula_E"},
    {"Face Posterior", "Angulo de Talhe — Direito", "AnguloTale"},
    {"Face Posterior", "Angulo de Talhe — Esquerdo", "AnguloTale_E"},
    {"Flexão A. Ventral", "Ápice da Curvatura do Torax — Direito", "EspinhaIliacaPosterior"},
    {"Flexão A. Ventral", "Ápice da Curvatura do Torax — Esquerdo", "EspinhaIliacaPosterior_E"},
    {"Flexão A. Perfil", "Espinha Íliaca Postero Superior", "EspinhaIliaca"},
    {"Flexão A. Perfil", "Ápice da Curvatura do Tórax", "ApiceTorax"},
};

} // namespace

QList<EditorHost::LandmarkBox> landmarkBoxes(const QString& view)
{
    QList<EditorHost::LandmarkBox> out;
    for (const Entry& e : kBoxes)
        if (view == QString::fromUtf8(e.view))
            out.append({QString::fromUtf8(e.label), QString::fromLatin1(e.column)});
    return out;
}
