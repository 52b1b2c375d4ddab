// The ventral and posterior face rules. Each difference is worked out on its inputs as written, and
// the two sides count as level exactly when that difference is 0.

#include "core/Decimal.h"
#include "core/TextForm.h"
#include "rules/RuleSupport.h"
#include "rules/Rules.h"

namespace rules {

namespace {

// The glabella is judged directly on its measured distance, not on a left and right difference. A
// value below 0 matches neither test and adds no words, so the report goes straight on to the
// girdles.
QString glabelaFragment(double g)
{
    if (g == 0) return QStringLiteral("alinhamento da Glabela, ");
    if (g > 0) return QStringLiteral("desalinhamento da Glabela, ");
    return {};
}

// From the right girdle value less the left one.
QString girdlesFragment(double girdleDiff)
{
    // Comparing a double with 0 by == holds here because faceVentral() passes a result of
    // exactDifference(). A plain subtraction could leave a tiny binary remainder and turn equal
    // sides into a concavity.
    if (girdleDiff == 0) return QStringLiteral("as Cinturas Escapular e Pélvica estão alinhadas, ");
    // The sign names the side: right 10 and left 8 give 2, a concavity to the left, while right 8
    // and left 10 give -2 and reach the last return, a concavity to the right.
    if (girdleDiff > 0)
        return QStringLiteral(
            "a relação das cinturas Escapular e Pélvica apresenta concavidade à esquerda, ");
    return QStringLiteral("a relação das cinturas Escapular e Pélvica apresenta concavidade à direita, ");
}

// The direction of the difference is not worded here; 0.02 and -0.02 give the same text. The
// asymmetric text carries its own trailing space, so faceVentral() adds a separator only after the
// symmetric one.
QString shoulderGirdleFragment(double acromionDiff)
{
    if (acromionDiff == 0) return QStringLiteral("simetria da cintura escapular");
    return QStringLiteral(
        "assimetria da cintura escapular, sugerindo alteração dos músculos do ombro e dorso "
        "e/ou alteração da coluna vertebral ");
}

// Closes the ventral report, so neither text ends in a separator.
QString hipFragment(double crestDiff)
{
    if (crestDiff == 0) return QStringLiteral("simetria do quadril e de membros inferiores");
    return QStringLiteral("assimetria do quadril e/ou assimetria dos membros inferiores");
}

} // namespace

namespace detail {

// The face reports call a view normal when its two sides are level and the glabella is on the axis.
NormalRanges faceNormalRanges()
{
    // The same 0 to 0 range serves every entry. The glabella is the one entry that is a measured
    // input; the others are differences that the rules write.
    const NormalRange level = NormalRange::exactly(0);
    return {{ventral::kGlabela, level},
            {ventral::kDiferencaAcromio, level},
            {ventral::kDiferencaCristaIliaca, level},
            {ventral::kDifCinturaEscapular, level},
            {posterior::kDiferencaEscapula, level},
            {posterior::kDiferencaAnguloTale, level}};
}

} // namespace detail

// Reads seven inputs, forms three right-less-left differences and builds one report from them.
// Only the glabella is required.
RuleResult faceVentral(const ValuesRecord& values, const QLocale& locale)
{
    using namespace detail::ventral;
    using detail::Input;
    // An empty height counts as 0 and leaves its place in the report blank. With 1.4 on the right
    // and nothing on the left the difference is 1.4, so the view reads as asymmetric.
    const Input acromionRight = detail::numericInput(values, kAcromioDireito, locale);
    const Input acromionLeft = detail::numericInput(values, kAcromioEsquerdo, locale);
    const Input crestRight = detail::numericInput(values, kCristaIliacaDireita, locale);
    const Input crestLeft = detail::numericInput(values, kCristaIliacaEsquerda, locale);
    // An empty glabella raises an error here, before any result exists, so the record stays as it
    // was.
    const Input glabela = detail::strictInput(values, kGlabela, locale);
    const Input girdleRight = detail::numericInput(values, kCinturaEscapular, locale);
    const Input girdleLeft = detail::numericInput(values, kCinturaEscapularE, locale);

    // Keep the order right less left: the sign is stored in the columns, and girdlesFragment()
    // reads the side from it.
    const double acromionDiff = exactDifference(acromionRight.value, acromionLeft.value);
    const double crestDiff = exactDifference(crestRight.value, crestLeft.value);
    const double girdleDiff = exactDifference(girdleRight.value, girdleLeft.value);

    const QString shoulder = shoulderGirdleFragment(acromionDiff);
    // The symmetric shoulder-girdle fragment has no separator of its own and would run straight
    // into the hip fragment ("…escapularsimetria do quadril…").
    const QString shoulderSeparator = acromionDiff == 0 ? QStringLiteral(", ") : QString();

    // Input texts and differences are formatted with the same locale, so the decimal separator is
    // the same throughout the sentence.
    const QString report =
        QStringLiteral("A Glabela está posicionada a ") + glabela.text +
        QStringLiteral(" cm em relação ao eixo. ") +
        QStringLiteral("O Acrômio direito está distanciado em ") + acromionRight.text +
        QStringLiteral(" mt do solo e o esquerdo ") + acromionLeft.text + QStringLiteral(" mt .") +
        QStringLiteral(" A EIAS direita está distanciada em ") + crestRight.text + QStringLiteral(" mt ") +
        QStringLiteral("do solo e a esquerda ") + crestLeft.text + QStringLiteral(" mt . ") +
        QStringLiteral("A relação entre as cinturas escapular e pélvica, ") +
        QStringLiteral("o lado direito apresenta ") + girdleRight.text + QStringLiteral(" cm e o esquerdo ") +
        girdleLeft.text + QStringLiteral(" cm , a diferença entre o lado direito e esquerdo é de ") +
        numberText(girdleDiff, locale) + QStringLiteral(" cm. O resultado sugere ") +
        glabelaFragment(glabela.value) + girdlesFragment(girdleDiff) + shoulder + shoulderSeparator +
        hipFragment(crestDiff);

    // The report must stay the last column, because RuleResult finds it by position. The order
    // also matches the outputs listed in ventralRule().
    RuleResult result;
    result.columns = {{kDiferencaAcromio, acromionDiff},
                      {kDiferencaCristaIliaca, crestDiff},
                      {kDifCinturaEscapular, girdleDiff},
                      {kResultado, report}};
    return result;
}

// Unlike the ventral rule, all four inputs are required, so one empty measurement stops the whole
// view.
RuleResult facePosterior(const ValuesRecord& values, const QLocale& locale)
{
    using namespace detail::posterior;
    using detail::Input;
    const Input a = detail::strictInput(values, kEscapula, locale);
    const Input b = detail::strictInput(values, kEscapulaE, locale);
    const Input c = detail::strictInput(values, kAnguloTale, locale);
    const Input d = detail::strictInput(values, kAnguloTaleE, locale);

    // The scapula heights are in metres, their difference is reported in centimetres.
    const double scapulaDiff = exactDifference(a.value, b.value, 2);
    // This difference stays in the unit of its inputs. The scapula one is shifted by two decimal
    // places: 1.32 m less 1.30 m becomes 2 cm.
    const double talesDiff = exactDifference(c.value, d.value);

    // The wording tells only level from not level. Which side is higher shows in the sign of the
    // difference, positive when the right one is.
    const QString scapulae =
        scapulaDiff == 0
            ? QStringLiteral("que os ângulos inferiores das escapulas encontram-se alinhados.")
            : QStringLiteral("que os ângulos inferiores das escapulas encontram-se desalinhados.");
    // Both texts start with a space because they follow the full stop that ends the scapula
    // sentence.
    const QString tales =
        talesDiff == 0
            ? QStringLiteral(" O ângulo de Tales direito e esquerdo são proporcionais.")
            : QStringLiteral(" Foi encontrado diferença entre o ângulo de Tales direito e esquerdo.");

    const QString report =
        QStringLiteral("Na avaliação gráfica, o ângulo inferior da escapula direita encontra-se a ") +
        a.text + QStringLiteral(" m em relação ao chão e a esquerda a ") + b.text + QStringLiteral(" m .") +
        QStringLiteral("A diferença entre as escapulas é de ") + numberText(scapulaDiff, locale) +
        QStringLiteral(" cm.") + QStringLiteral(" O ângulo de Tales direito apresenta ") + c.text +
        QStringLiteral(" cm e o esquerdo ") + d.text +
        QStringLiteral(" cm. A diferença entre o ângulo de Tales direito e o esquerdo é de ") +
        numberText(talesDiff, locale) + QStringLiteral(" cm . ") +
        QStringLiteral("A analise comparativa das medidas encontradas na face posterior sugere ") + scapulae +
        tales;

    RuleResult result;
    result.columns = {
        {kDiferencaEscapula, scapulaDiff}, {kDiferencaAnguloTale, talesDiff}, {kResultado, report}};
    return result;
}

} // namespace rules
