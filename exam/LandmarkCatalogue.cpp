#include "exam/LandmarkCatalogue.h"

#include <QHash>
#include <algorithm>

namespace exam {

QString unitSymbol(Unit unit)
{
    return unit == Unit::Metre ? QStringLiteral("m") : QStringLiteral("cm");
}

QString printedUnit(Unit unit)
{
    return unit == Unit::Metre ? QStringLiteral("mt") : QStringLiteral("cm");
}

int unitDigits(Unit unit)
{
    return unit == Unit::Metre ? 3 : 2;
}

namespace {

Box box(const QString& column, Side side, Cell cell, const char* panelCaption, const char* printCaption,
        Unit unit, const char* hint)
{
    return {column,
            side,
            cell,
            QString::fromUtf8(panelCaption),
            QString::fromUtf8(printCaption),
            unit,
            unitDigits(unit),
            QString::fromUtf8(hint)};
}

DerivedValue derived(const QString& column, const char* printCaption, Unit unit)
{
    return {column, QString::fromUtf8(printCaption), unit};
}

Heading heading(const char* text, int row, int column)
{
    return {QString::fromUtf8(text), {row, column}};
}

// The right and left profiles differ only in the columns' "_E" and the side.
View profile(const char* name, Side side)
{
    const bool left = side == Side::Left;
    const auto c = [left](const char* column) -> QString {
        return QLatin1String(column) + (left ? QStringLiteral("_E") : QString());
    };
    View v;
    v.name = QString::fromUtf8(name);
    const char* const labels[] = {"Posterior / Prumo", "Pavilhão Auditivo", "Acrômio", "Lordose lombar",
                                  "Crista Ilíaca"};
    for (int row = 0; row < 5; ++row)
        v.headings << heading(labels[row], row, 0);
    const auto cm = Unit::Centimetre;
    v.boxes = {
        box(c("ApicePosteriorPrumo"), side, {0, 1}, labels[0], "Ápice posterior  Prumo", cm,
            "Distância na horizontal do ápice posterior (o ponto mais posterior do dorso) ao fio de prumo, "
            "em centímetros. Positiva com o prumo à frente do ápice."),
        box(c("PavilhaoAuditivo"), side, {1, 1}, labels[1], "Pavilhão Auditivo", cm,
            "Distância na horizontal do ápice posterior ao pavilhão auditivo, em centímetros, positiva para "
            "a frente. O Avaliar a refere ao fio de prumo."),
        box(c("AcromioPerfil"), side, {2, 1}, labels[2], "Acrômio", cm,
            "Tubérculo maior do úmero: distância na horizontal do ápice posterior, em centímetros, positiva "
            "para a frente. O Avaliar a refere ao fio de prumo."),
        box(c("LordoseLombar"), side, {3, 1}, labels[3], "Lordose Lombar", cm,
            "Distância na horizontal entre o ápice da lordose lombar e o ápice posterior, em centímetros, "
            "positiva para a frente."),
        box(c("CristaIliacaPerfil"), side, {4, 1}, labels[4], "Crista Ilíaca", cm,
            "Crista ilíaca: distância na horizontal do ápice posterior, em centímetros, positiva para a "
            "frente. O Avaliar a refere ao fio de prumo."),
    };
    v.derived = {derived(c("AVL_PavilhaoAuditivo"), "Pavilhão Auditivo ao prumo", cm),
                 derived(c("AVL_AcromioPerfil"), "Tubérculo Maior ao prumo", cm),
                 derived(c("AVL_LordoseLombar"), "Lordose Lombar ao ápice posterior", cm),
                 derived(c("AVL_CristaIliacaPerfil"), "Crista Ilíaca ao prumo", cm)};
    v.reportColumn = c("ResultadoPerfil");
    v.photoColumn = left ? QStringLiteral("FotoPerfilEsquerdo") : QStringLiteral("FotoPerfilDireito");
    return v;
}

View ventral()
{
    const auto m = Unit::Metre;
    const auto cm = Unit::Centimetre;
    View v;
    v.name = QStringLiteral("Face Ventral");
    v.headings = {heading("Acrômio", 0, 1),
                  heading("E.I.A.S", 0, 2),
                  heading("Cintura Escapular /\nCintura Pélvica", 0, 3),
                  heading("Glabela", 0, 4),
                  heading("Direito", 1, 0),
                  heading("Esquerdo", 2, 0)};
    v.boxes = {
        box(QStringLiteral("AcromioDireito"), Side::Right, {1, 1}, "Acrômio — Direito", "Acrômio Direito", m,
            "Altura do acrômio direito acima do solo, em metros (por exemplo 1,458)."),
        box(QStringLiteral("AcromioEsquerdo"), Side::Left, {2, 1}, "Acrômio — Esquerdo", "Acrômio Esquerdo",
            m, "Altura do acrômio esquerdo acima do solo, em metros (por exemplo 1,458)."),
        box(QStringLiteral("CristaIliacaDireita"), Side::Right, {1, 2}, "E.I.A.S — Direito",
            "Crista Ilíaca Direita", m,
            "Altura da espinha ilíaca ântero-superior direita acima do solo, em metros."),
        box(QStringLiteral("CristaIliacaEsquerda"), Side::Left, {2, 2}, "E.I.A.S — Esquerdo",
            "Crista Ilíaca Esquerda", m,
            "Altura da espinha ilíaca ântero-superior esquerda acima do solo, em metros."),
        box(QStringLiteral("Glabela"), Side::None, {1, 4}, "Glabela", "Glabela", cm,
            "Distância na horizontal da glabela ao eixo (o fio de prumo), em centímetros; não é a altura. "
            "0 quando está sobre o eixo, positiva quando desalinhada."),
        box(QStringLiteral("CinturaEscapular"), Side::Right, {1, 3},
            "Cintura Escapular / Cintura Pélvica — Direito", "Cintura Escapular / Pélvica (Direito)", cm,
            "Distância entre a cintura escapular e a cintura pélvica do lado direito, em centímetros. "
            "Maior que a do lado esquerdo: concavidade à esquerda."),
        box(QStringLiteral("CinturaEscapular_E"), Side::Left, {2, 3},
            "Cintura Escapular / Cintura Pélvica — Esquerdo", "Cintura Escapular / Pélvica (Esquerdo)", cm,
            "Distância entre a cintura escapular e a cintura pélvica do lado esquerdo, em centímetros. "
            "Maior que a do lado direito: concavidade à direita."),
    };
    v.derived = {derived(QStringLiteral("DiferencaAcromio"), "Diferença entre os Acrômios", m),
                 derived(QStringLiteral("DiferencaCristaIliaca"), "Diferença entre as Cristas Ilíacas", m),
                 derived(QStringLiteral("DifCinturaEscapular"), "Diferença entre as Cinturas", cm)};
    v.reportColumn = QStringLiteral("ResultadoVentral");
    v.photoColumn = QStringLiteral("FotoVentral");
    return v;
}

View posterior()
{
    const auto m = Unit::Metre;
    const auto cm = Unit::Centimetre;
    View v;
    v.name = QStringLiteral("Face Posterior");
    v.headings = {heading("Angulo Inferior\n da Escapula", 0, 1), heading("Angulo de \n      Talhe", 0, 2),
                  heading("Direito", 1, 0), heading("Esquerdo", 2, 0)};
    v.boxes = {
        box(QStringLiteral("Escapula"), Side::Right, {1, 1}, "Angulo Inferior da Escapula — Direito",
            "Ângulo Inferior da Escapula Direita", m,
            "Altura do ângulo inferior da escápula direita acima do solo, em metros."),
        box(QStringLiteral("Escapula_E"), Side::Left, {2, 1}, "Angulo Inferior da Escapula — Esquerdo",
            "Ângulo Inferior da Escapula Esquerda", m,
            "Altura do ângulo inferior da escápula esquerda acima do solo, em metros."),
        box(QStringLiteral("AnguloTale"), Side::Right, {1, 2}, "Angulo de Talhe — Direito",
            "Ângulo de Tales Direito", cm,
            "Ângulo de Tales direito (o espaço entre o braço e o tronco): a largura na horizontal, em "
            "centímetros."),
        box(QStringLiteral("AnguloTale_E"), Side::Left, {2, 2}, "Angulo de Talhe — Esquerdo",
            "Ângulo de Tales Esquerdo", cm,
            "Ângulo de Tales esquerdo (o espaço entre o braço e o tronco): a largura na horizontal, em "
            "centímetros."),
    };
    v.derived = {derived(QStringLiteral("Diferenca_Escapula"), "Diferença entre as Escapulas", cm),
                 derived(QStringLiteral("Diferenca_AnguloTale"), "Diferença entre os Ângulos de Tales", cm)};
    v.reportColumn = QStringLiteral("ResultadoPosterior");
    v.photoColumn = QStringLiteral("FotoPosterior");
    return v;
}

View ventralFlexion()
{
    const auto m = Unit::Metre;
    View v;
    v.name = QStringLiteral("Flexão A. Ventral");
    v.headings = {heading("Ápice da Curvatura \n      do Torax", 0, 1), heading("Direito", 1, 0),
                  heading("Esquerdo", 2, 0)};
    v.boxes = {
        box(QStringLiteral("EspinhaIliacaPosterior"), Side::Right, {1, 1},
            "Ápice da Curvatura do Torax — Direito", "Ápice da Curvatura do Dorso (Direito)", m,
            "Em flexão anterior: altura acima do solo do ápice da curvatura do dorso do lado direito, em "
            "metros. Mais alto que o esquerdo: gibosidade à direita."),
        box(QStringLiteral("EspinhaIliacaPosterior_E"), Side::Left, {2, 1},
            "Ápice da Curvatura do Torax — Esquerdo", "Ápice da Curvatura do Dorso (Esquerdo)", m,
            "Em flexão anterior: altura acima do solo do ápice da curvatura do dorso do lado esquerdo, em "
            "metros. Mais alto que o direito: gibosidade à esquerda."),
    };
    v.derived = {derived(QStringLiteral("Diferenca_EspinhaIliaca"), "Diferença entre os lados do Dorso", m)};
    v.reportColumn = QStringLiteral("ResultadoFlexaoVentral");
    v.photoColumn = QStringLiteral("FotoFlexaoVentral");
    return v;
}

View profileFlexion()
{
    const auto m = Unit::Metre;
    View v;
    v.name = QStringLiteral("Flexão A. Perfil");
    v.headings = {heading(" Espinha Íliaca\nPostero Superior", 0, 0),
                  heading("Ápice da Curvatura\n      do Tórax", 0, 1)};
    v.boxes = {
        box(QStringLiteral("EspinhaIliaca"), Side::None, {1, 0}, "Espinha Íliaca Postero Superior",
            "Espinha Ilíaca Postero Superior", m,
            "Em flexão anterior: altura da espinha ilíaca póstero-superior acima do solo, em metros."),
        box(QStringLiteral("ApiceTorax"), Side::None, {1, 1}, "Ápice da Curvatura do Tórax",
            "Ápice da Curvatura do Torax", m,
            "Em flexão anterior: altura do ápice da curvatura do dorso acima do solo, em metros. Acima da "
            "espinha ilíaca: flexão maior que 90º."),
    };
    v.derived = {derived(QStringLiteral("Diferenca_Espinha_Torax"), "Diferença Torax / Espinha Ilíaca", m)};
    v.reportColumn = QStringLiteral("ResultadoFlexaoPerfil");
    v.photoColumn = QStringLiteral("FotoFlexaoPerfil");
    return v;
}

} // namespace

const QList<View>& views()
{
    static const QList<View> all{profile("Perfil Direito", Side::Right),
                                 profile("Perfil Esquerdo", Side::Left),
                                 ventral(),
                                 posterior(),
                                 ventralFlexion(),
                                 profileFlexion()};
    return all;
}

const View* findView(const QString& name)
{
    for (const View& v : views())
        if (v.name == name) return &v;
    return nullptr;
}

namespace {

struct Index
{
    QHash<QString, const View*> views;
    QHash<QString, const Box*> boxes;
    QHash<QString, ColumnCaption> captions;
};

const Index& index()
{
    static const Index built = [] {
        Index i;
        for (const View& v : views()) {
            for (const Box& b : v.boxes) {
                i.views.insert(b.column, &v);
                i.boxes.insert(b.column, &b);
                i.captions.insert(b.column, {b.printCaption, b.unit});
            }
            for (const DerivedValue& d : v.derived) {
                i.views.insert(d.column, &v);
                i.captions.insert(d.column, {d.printCaption, d.unit});
            }
            i.views.insert(v.reportColumn, &v);
        }
        return i;
    }();
    return built;
}

} // namespace

const Box* findBox(const QString& column)
{
    return index().boxes.value(column);
}

const View* viewOfColumn(const QString& column)
{
    return index().views.value(column);
}

std::optional<ColumnCaption> columnCaption(const QString& column)
{
    const auto it = index().captions.constFind(column);
    if (it == index().captions.cend()) return std::nullopt;
    return *it;
}

QList<const Box*> boxesInPanelOrder(const View& view)
{
    QList<const Box*> out;
    for (const Box& b : view.boxes)
        out << &b;
    std::stable_sort(out.begin(), out.end(), [](const Box* a, const Box* b) {
        if (a->cell.column != b->cell.column) return a->cell.column < b->cell.column;
        return a->cell.row < b->cell.row;
    });
    return out;
}

} // namespace exam
