// The two forward-flexion rules: same shape, different landmarks, order of difference and texts.
// The conclusion follows the sign of the difference as stored, worked out on the inputs as written.

#include "core/Decimal.h"
#include "core/TextForm.h"
#include "rules/RuleSupport.h"
#include "rules/Rules.h"

namespace rules {

namespace detail {

const FlexionColumns& ventralFlexionColumns()
{
    static const FlexionColumns columns{
        QStringLiteral("EspinhaIliacaPosterior"), QStringLiteral("EspinhaIliacaPosterior_E"),
        QStringLiteral("Diferenca_EspinhaIliaca"), QStringLiteral("ResultadoFlexaoVentral")};
    return columns;
}

const FlexionColumns& profileFlexionColumns()
{
    static const FlexionColumns columns{QStringLiteral("EspinhaIliaca"), QStringLiteral("ApiceTorax"),
                                        QStringLiteral("Diferenca_Espinha_Torax"),
                                        QStringLiteral("ResultadoFlexaoPerfil")};
    return columns;
}

// A level back in ventral flexion ("simetria de dorso") and the spine level with the apex of the back
// in profile flexion (90º) are the normal findings.
NormalRanges flexionNormalRanges()
{
    return {{ventralFlexionColumns().derived, NormalRange::exactly(0)},
            {profileFlexionColumns().derived, NormalRange::exactly(0)}};
}

} // namespace detail

RuleResult flexaoVentral(const ValuesRecord& values, const QLocale& locale)
{
    const detail::FlexionColumns& col = detail::ventralFlexionColumns();
    const detail::Input x = detail::strictInput(values, col.first, locale);
    const detail::Input y = detail::strictInput(values, col.second, locale);
    const double diff = exactDifference(x.value, y.value);

    QString conclusion;
    if (diff == 0)
        conclusion = QStringLiteral("simetria de dorso.");
    else if (diff > 0)
        conclusion = QStringLiteral("gibosidade à direita.");
    else
        conclusion = QStringLiteral("gibosidade à esquerda.");

    const QString report =
        QStringLiteral("Na avaliação gráfica, o ápice da curvatura dorsal direita encontra-se a ") + x.text +
        QStringLiteral(" m em relação ao solo e a esquerda a ") + y.text + QStringLiteral(" m .") +
        QStringLiteral(" A diferença entre a direita e a esquerda é de ") + numberText(diff, locale) +
        QStringLiteral(" m . ") + QStringLiteral("A analise das medidas encontradas sugere ") + conclusion;

    RuleResult result;
    result.columns = {{col.derived, diff}, {col.report, report}};
    return result;
}

RuleResult flexaoPerfil(const ValuesRecord& values, const QLocale& locale)
{
    const detail::FlexionColumns& col = detail::profileFlexionColumns();
    const detail::Input x = detail::strictInput(values, col.first, locale);  // iliac spine
    const detail::Input y = detail::strictInput(values, col.second, locale); // apex of the back
    const double diff = exactDifference(y.value, x.value);

    QString conclusion;
    if (diff == 0)
        conclusion = QStringLiteral(" 90º de flexão anterior .");
    else if (diff < 0) // the back apex below the iliac spine
        conclusion = QStringLiteral("flexão anterior menor que 90º.");
    else
        conclusion = QStringLiteral("flexão anterior maior que 90º.");

    const QString report = QStringLiteral("Na avaliação gráfica, a Espinha Iliaca encontra-se a ") + x.text +
                           QStringLiteral(" m em relação ao solo e o ápice da curvatura do dorso a ") +
                           y.text + QStringLiteral(" m .") + QStringLiteral(" A diferença entre elas é de ") +
                           numberText(diff, locale) + QStringLiteral(" m . ") +
                           QStringLiteral("A analise das medidas encontradas sugere ") + conclusion;

    RuleResult result;
    result.columns = {{col.derived, diff}, {col.report, report}};
    return result;
}

} // namespace rules
