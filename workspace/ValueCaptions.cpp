#include "workspace/ValueCaptions.h"

#include <QHash>

namespace {

struct Entry
{
    const char* column;
    const char* caption;
    const char* unit;
};

// The landmark captions are the printouts' own, units included ("mt" for heights from the floor).
const Entry kEntries[] = {
    {"ApicePosteriorPrumo", "Ápice posterior  Prumo", "cm"},
    {"PavilhaoAuditivo", "Pavilhão Auditivo", "cm"},
    {"AcromioPerfil", "Acrômio", "cm"},
    {"LordoseLombar", "Lordose Lombar", "cm"},
    {"CristaIliacaPerfil", "Crista Ilíaca", "cm"},
    {"AVL_PavilhaoAuditivo", "Pavilhão Auditivo ao prumo", "cm"},
    {"AVL_AcromioPerfil", "Tubérculo Maior ao prumo", "cm"},
    {"AVL_LordoseLombar", "Lordose Lombar ao ápice posterior", "cm"},
    {"AVL_CristaIliacaPerfil", "Crista Ilíaca ao prumo", "cm"},
    {"ApicePosteriorPrumo_E", "Ápice posterior  Prumo", "cm"},
    {"PavilhaoAuditivo_E", "Pavilhão Auditivo", "cm"},
    {"AcromioPerfil_E", "Acrômio", "cm"},
    {"LordoseLombar_E", "Lordose Lombar", "cm"},
    {"CristaIliacaPerfil_E", "Crista Ilíaca", "cm"},
    {"AVL_PavilhaoAuditivo_E", "Pavilhão Auditivo ao prumo", "cm"},
    {"AVL_AcromioPerfil_E", "Tubérculo Maior ao prumo", "cm"},
    {"AVL_LordoseLombar_E", "Lordose Lombar ao ápice posterior", "cm"},
    {"AVL_CristaIliacaPerfil_E", "Crista Ilíaca ao prumo", "cm"},
    {"AcromioDireito", "Acrômio Direito", "mt"},
    {"AcromioEsquerdo", "Acrômio Esquerdo", "mt"},
    {"CristaIliacaDireita", "Crista Ilíaca Direita", "mt"},
    {"CristaIliacaEsquerda", "Crista Ilíaca Esquerda", "mt"},
    {"Glabela", "Glabela", "cm"},
    {"CinturaEscapular", "Cintura Escapular / Pélvica (Direito)", "cm"},
    {"CinturaEscapular_E", "Cintura Escapular / Pélvica (Esquerdo)", "cm"},
    {"DiferencaAcromio", "Diferença entre os Acrômios", "mt"},
    {"DiferencaCristaIliaca", "Diferença entre as Cristas Ilíacas", "mt"},
    {"DifCinturaEscapular", "Diferença entre as Cinturas", "cm"},
    {"Escapula", "Ângulo Inferior da Escapula Direita", "mt"},
    {"Escapula_E", "Ângulo Inferior da Escapula Esquerda", "mt"},
    {"AnguloTale", "Ângulo de Tales Direito", "cm"},
    {"AnguloTale_E", "Ângulo de Tales Esquerdo", "cm"},
    {"Diferenca_Escapula", "Diferença entre as Escapulas", "cm"},
    {"Diferenca_AnguloTale", "Diferença entre os Ângulos de Tales", "cm"},
    {"EspinhaIliacaPosterior", "Ápice da Curvatura do Dorso (Direito)", "mt"},
    {"EspinhaIliacaPosterior_E", "Ápice da Curvatura do Dorso (Esquerdo)", "mt"},
    {"Diferenca_EspinhaIliaca", "Diferença entre os lados do Dorso", "mt"},
    {"EspinhaIliaca", "Espinha Ilíaca Postero Superior", "mt"},
    {"ApiceTorax", "Ápice da Curvatura do Torax", "mt"},
    {"Diferenca_Espinha_Torax", "Diferença Torax / Espinha Ilíaca", "mt"},
};

} // namespace

ValueCaption valueCaption(const QString& column)
{
    static const QHash<QString, ValueCaption> captions = [] {
        QHash<QString, ValueCaption> h;
        for (const Entry& e : kEntries)
            h.insert(QString::fromLatin1(e.column),
                     {QString::fromUtf8(e.caption), QString::fromUtf8(e.unit)});
        return h;
    }();
    return captions.value(column, ValueCaption{column, QString()});
}
