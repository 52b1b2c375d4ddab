#include "exam/LandmarkProtocol.h"

namespace exam {

namespace {

Landmark point(const char* id, const char* name, const char* where, Side side = Side::None)
{
    const QString n = QString::fromUtf8(name);
    return {QLatin1String(id), n, n + QStringLiteral(": ") + QString::fromUtf8(where), side};
}

// The same landmark on the client's right and left, in that order.
QList<Landmark> pair(const char* idRight, const char* idLeft, const char* nameRight, const char* nameLeft,
                     const char* where)
{
    return {point(idRight, nameRight, where, Side::Right), point(idLeft, nameLeft, where, Side::Left)};
}

BoxFormula box(const char* column, BoxGeometry geometry, const char* pointId, const char* from = "")
{
    return {QLatin1String(column), geometry, QLatin1String(pointId), QLatin1String(from)};
}

AngleFormula angle(const char* id, const char* name, AngleGeometry geometry, const char* a, const char* b,
                   const char* c = "", const char* d = "", Side side = Side::None)
{
    return {QLatin1String(id), QString::fromUtf8(name), geometry,         QLatin1String(a),
            QLatin1String(b),  QLatin1String(c),        QLatin1String(d), side};
}

// Trochanter, knee and malleolus outline the limb in the frontal views; iliac spine, patella and
// tibial tuberosity give the Q angle.
QList<AngleFormula> lowerLimbAngles()
{
    using G = AngleGeometry;
    return {
        angle("AnguloFrontalMembroInferiorDireito", "Ângulo frontal do membro inferior direito", G::Bend,
              "TrocanterDireito", "JoelhoDireito", "MaleoloLateralDireito", "", Side::Right),
        angle("AnguloFrontalMembroInferiorEsquerdo", "Ângulo frontal do membro inferior esquerdo", G::Bend,
              "TrocanterEsquerdo", "JoelhoEsquerdo", "MaleoloLateralEsquerdo", "", Side::Left),
        angle("AnguloQDireito", "Ângulo Q direito", G::QAngle, "EIASDireita", "PatelaDireita",
              "TuberosidadeTibialDireita", "", Side::Right),
        angle("AnguloQEsquerdo", "Ângulo Q esquerdo", G::QAngle, "EIASEsquerda", "PatelaEsquerda",
              "TuberosidadeTibialEsquerda", "", Side::Left),
    };
}

ViewProtocol ventral()
{
    ViewProtocol p;
    p.view = QStringLiteral("Face Ventral");
    p.key = QStringLiteral("ventral");
    p.facing = Facing::Camera;
    p.landmarks << point("Glabela", "Glabela", "ponto entre as sobrancelhas, acima do nariz")
                << pair("TragusDireito", "TragusEsquerdo", "Trágus direito", "Trágus esquerdo",
                        "saliência de cartilagem à frente do orifício da orelha")
                << pair("AcromioDireito", "AcromioEsquerdo", "Acrômio direito", "Acrômio esquerdo",
                        "ponto mais lateral do acrômio")
                << pair("EIASDireita", "EIASEsquerda", "EIAS direita", "EIAS esquerda",
                        "espinha ilíaca ântero-superior, a saliência óssea da frente da bacia")
                << pair("TrocanterDireito", "TrocanterEsquerdo", "Trocânter maior direito",
                        "Trocânter maior esquerdo",
                        "saliência óssea na face lateral da coxa, abaixo da bacia")
                << pair("JoelhoDireito", "JoelhoEsquerdo", "Joelho direito", "Joelho esquerdo",
                        "linha articular na face lateral do joelho")
                << pair("PatelaDireita", "PatelaEsquerda", "Patela direita", "Patela esquerda",
                        "centro da patela")
                << pair("TuberosidadeTibialDireita", "TuberosidadeTibialEsquerda",
                        "Tuberosidade da tíbia direita", "Tuberosidade da tíbia esquerda",
                        "saliência óssea da tíbia logo abaixo da patela")
                << pair("MaleoloLateralDireito", "MaleoloLateralEsquerdo", "Maléolo lateral direito",
                        "Maléolo lateral esquerdo", "ponta óssea da face de fora do tornozelo");
    using B = BoxGeometry;
    p.boxes = {
        box("AcromioDireito", B::Height, "AcromioDireito"),
        box("AcromioEsquerdo", B::Height, "AcromioEsquerdo"),
        box("CristaIliacaDireita", B::Height, "EIASDireita"),
        box("CristaIliacaEsquerda", B::Height, "EIASEsquerda"),
        box("Glabela", B::DistanceToPlumb, "Glabela"),
        // Each side's trunk height from the iliac spine to the acromion: the shorter side is the
        // concave one.
        box("CinturaEscapular", B::HeightAbove, "AcromioDireito", "EIASDireita"),
        box("CinturaEscapular_E", B::HeightAbove, "AcromioEsquerdo", "EIASEsquerda"),
    };
    using G = AngleGeometry;
    p.angles = {
        angle("AlinhamentoHorizontalCabeca", "Alinhamento horizontal da cabeça", G::LineTilt, "TragusDireito",
              "TragusEsquerdo"),
        angle("AlinhamentoHorizontalAcromios", "Alinhamento horizontal dos acrômios", G::LineTilt,
              "AcromioDireito", "AcromioEsquerdo"),
        angle("AlinhamentoHorizontalEIAS", "Alinhamento horizontal das EIAS", G::LineTilt, "EIASDireita",
              "EIASEsquerda"),
        angle("AnguloAcromiosEIAS", "Ângulo entre acrômios e EIAS", G::BetweenLines, "AcromioDireito",
              "AcromioEsquerdo", "EIASDireita", "EIASEsquerda"),
    };
    p.angles << lowerLimbAngles();
    return p;
}

ViewProtocol posterior()
{
    ViewProtocol p;
    p.view = QStringLiteral("Face Posterior");
    p.key = QStringLiteral("posterior");
    p.facing = Facing::Away;
    p.landmarks
        << pair("AcromioDireito", "AcromioEsquerdo", "Acrômio direito", "Acrômio esquerdo",
                "ponto mais lateral do acrômio")
        << pair("EscapulaDireita", "EscapulaEsquerda", "Ângulo inferior da escápula direita",
                "Ângulo inferior da escápula esquerda", "ponta de baixo da escápula")
        << point("CinturaDireita", "Cintura direita",
                 "ponto mais fundo da curva da cintura, na borda do tronco (triângulo de Tales)", Side::Right)
        << point("BracoDireito", "Braço direito",
                 "borda de dentro do braço, na altura do ponto da cintura (triângulo de Tales)", Side::Right)
        << point("CinturaEsquerda", "Cintura esquerda",
                 "ponto mais fundo da curva da cintura, na borda do tronco (triângulo de Tales)", Side::Left)
        << point("BracoEsquerdo", "Braço esquerdo",
                 "borda de dentro do braço, na altura do ponto da cintura (triângulo de Tales)", Side::Left)
        << pair("EIPSDireita", "EIPSEsquerda", "EIPS direita", "EIPS esquerda",
                "espinha ilíaca póstero-superior, a covinha acima da nádega");
    using B = BoxGeometry;
    p.boxes = {
        box("Escapula", B::Height, "EscapulaDireita"),
        box("Escapula_E", B::Height, "EscapulaEsquerda"),
        // The Tales triangle's opening: the gap between arm and waist, across.
        box("AnguloTale", B::HorizontalWidth, "BracoDireito", "CinturaDireita"),
        box("AnguloTale_E", B::HorizontalWidth, "BracoEsquerdo", "CinturaEsquerda"),
    };
    using G = AngleGeometry;
    p.angles = {
        angle("AlinhamentoHorizontalAcromios", "Alinhamento horizontal dos acrômios", G::LineTilt,
              "AcromioDireito", "AcromioEsquerdo"),
        angle("AlinhamentoHorizontalEscapulas", "Alinhamento horizontal das escápulas", G::LineTilt,
              "EscapulaDireita", "EscapulaEsquerda"),
        angle("AlinhamentoHorizontalEIPS", "Alinhamento horizontal das EIPS", G::LineTilt, "EIPSDireita",
              "EIPSEsquerda"),
    };
    return p;
}

ViewProtocol profile(bool right)
{
    ViewProtocol p;
    const auto c = [right](const char* column) -> QString {
        return QLatin1String(column) + (right ? QString() : QStringLiteral("_E"));
    };
    p.view = right ? QStringLiteral("Perfil Direito") : QStringLiteral("Perfil Esquerdo");
    p.key = right ? QStringLiteral("perfil-direito") : QStringLiteral("perfil-esquerdo");
    p.facing = right ? Facing::PictureRight : Facing::PictureLeft;
    p.landmarks = {
        point("Tragus", "Trágus", "saliência de cartilagem à frente do orifício da orelha"),
        point("C7", "C7",
              "processo espinhoso da sétima vértebra cervical, o mais saliente na base do pescoço"),
        point("TuberculoMaior", "Tubérculo maior do úmero",
              "ponto mais lateral do ombro, logo abaixo do acrômio"),
        point("ApicePosterior", "Ápice posterior",
              "ponto mais posterior do dorso (ápice da cifose torácica)"),
        point("ApiceLordose", "Ápice da lordose lombar", "ponto mais fundo da curva lombar"),
        point("CristaIliaca", "Crista ilíaca", "ponto mais alto da crista ilíaca, na lateral da bacia"),
        point("Trocanter", "Trocânter maior", "saliência óssea na face lateral da coxa, abaixo da bacia"),
        point("Joelho", "Joelho", "linha articular na face lateral do joelho"),
        point("MaleoloLateral", "Maléolo lateral", "ponta óssea da face de fora do tornozelo"),
    };
    using B = BoxGeometry;
    const auto fromApex = [&c](const char* column, const char* pointId) {
        return BoxFormula{c(column), B::ForwardOf, QLatin1String(pointId), QStringLiteral("ApicePosterior")};
    };
    p.boxes = {
        {c("ApicePosteriorPrumo"), B::PlumbForwardOf, QStringLiteral("ApicePosterior"), {}},
        fromApex("PavilhaoAuditivo", "Tragus"),
        fromApex("AcromioPerfil", "TuberculoMaior"),
        fromApex("LordoseLombar", "ApiceLordose"),
        fromApex("CristaIliacaPerfil", "CristaIliaca"),
    };
    using G = AngleGeometry;
    p.angles = {
        angle("AnguloCraniovertebral", "Ângulo craniovertebral", G::AboveHorizontal, "C7", "Tragus"),
        angle("AlinhamentoVerticalCabeca", "Alinhamento vertical da cabeça", G::FromVertical, "Tragus",
              "TuberculoMaior"),
        angle("AlinhamentoVerticalTronco", "Alinhamento vertical do tronco", G::FromVertical,
              "TuberculoMaior", "Trocanter"),
        angle("AlinhamentoVerticalCorpo", "Alinhamento vertical do corpo", G::FromVertical, "TuberculoMaior",
              "MaleoloLateral"),
        angle("AnguloJoelho", "Ângulo do joelho", G::Bend, "Trocanter", "Joelho", "MaleoloLateral"),
    };
    return p;
}

ViewProtocol ventralFlexion()
{
    ViewProtocol p;
    p.view = QStringLiteral("Flexão A. Ventral");
    p.key = QStringLiteral("flexao-ventral");
    p.facing = Facing::Camera;
    p.landmarks << pair("ApiceDorsoDireito", "ApiceDorsoEsquerdo", "Ápice do dorso direito",
                        "Ápice do dorso esquerdo",
                        "ponto mais alto do dorso daquele lado, com o cliente em flexão");
    p.boxes = {box("EspinhaIliacaPosterior", BoxGeometry::Height, "ApiceDorsoDireito"),
               box("EspinhaIliacaPosterior_E", BoxGeometry::Height, "ApiceDorsoEsquerdo")};
    p.angles = {angle("InclinacaoDorso", "Inclinação do dorso em flexão", AngleGeometry::LineTilt,
                      "ApiceDorsoDireito", "ApiceDorsoEsquerdo")};
    return p;
}

ViewProtocol profileFlexion()
{
    ViewProtocol p;
    p.view = QStringLiteral("Flexão A. Perfil");
    p.key = QStringLiteral("flexao-perfil");
    // Only heights are taken here, so the side the client faces does not matter.
    p.facing = Facing::PictureRight;
    p.landmarks = {
        point("EIPS", "Espinha ilíaca póstero-superior",
              "a covinha acima da nádega, com o cliente em flexão"),
        point("ApiceDorso", "Ápice da curvatura do dorso",
              "ponto mais alto do dorso, com o cliente em flexão"),
    };
    p.boxes = {box("EspinhaIliaca", BoxGeometry::Height, "EIPS"),
               box("ApiceTorax", BoxGeometry::Height, "ApiceDorso")};
    return p;
}

} // namespace

const Landmark* ViewProtocol::landmark(const QString& id) const
{
    for (const Landmark& l : landmarks)
        if (l.id == id) return &l;
    return nullptr;
}

const QList<ViewProtocol>& viewProtocols()
{
    static const QList<ViewProtocol> all{profile(true), profile(false),   ventral(),
                                         posterior(),   ventralFlexion(), profileFlexion()};
    return all;
}

const ViewProtocol* findProtocol(const QString& viewOrKey)
{
    for (const ViewProtocol& p : viewProtocols())
        if (p.view == viewOrKey || p.key == viewOrKey) return &p;
    return nullptr;
}

QString protocolKeysText()
{
    QStringList keys;
    for (const ViewProtocol& p : viewProtocols())
        keys << p.key;
    const QString last = keys.takeLast();
    return keys.join(QStringLiteral(", ")) + QStringLiteral(" ou ") + last;
}

} // namespace exam
