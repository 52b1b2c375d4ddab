// The right and left profile rules. They are twins: the left side's columns end in "_E", and the
// two differ only in one piece of the report and in the lordosis and hip classifications.

#include "core/Decimal.h"
#include "core/TextForm.h"
#include "rules/RuleSupport.h"
#include "rules/Rules.h"

namespace rules {

namespace detail {

// The initializer fills ProfileColumns by position: five inputs, then four differences, then the
// report. All fields are QString, so two swapped names would still compile and send values to the
// wrong columns.
const ProfileColumns& rightProfileColumns()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference,
    // and other static tables can use it whatever their initialization order.
    static const ProfileColumns columns{
        QStringLiteral("ApicePosteriorPrumo"),    QStringLiteral("PavilhaoAuditivo"),
        QStringLiteral("AcromioPerfil"),          QStringLiteral("LordoseLombar"),
        QStringLiteral("CristaIliacaPerfil"),     QStringLiteral("AVL_PavilhaoAuditivo"),
        QStringLiteral("AVL_AcromioPerfil"),      QStringLiteral("AVL_LordoseLombar"),
        QStringLiteral("AVL_CristaIliacaPerfil"), QStringLiteral("ResultadoPerfil"),
    };
    return columns;
}

// Must list its names in the same order as the right side, since evaluateProfile() runs the same
// code on either set.
const ProfileColumns& leftProfileColumns()
{
    static const ProfileColumns columns{
        QStringLiteral("ApicePosteriorPrumo_E"),    QStringLiteral("PavilhaoAuditivo_E"),
        QStringLiteral("AcromioPerfil_E"),          QStringLiteral("LordoseLombar_E"),
        QStringLiteral("CristaIliacaPerfil_E"),     QStringLiteral("AVL_PavilhaoAuditivo_E"),
        QStringLiteral("AVL_AcromioPerfil_E"),      QStringLiteral("AVL_LordoseLombar_E"),
        QStringLiteral("AVL_CristaIliacaPerfil_E"), QStringLiteral("ResultadoPerfil_E"),
    };
    return columns;
}

} // namespace detail

namespace {

// Where each classification says "normal"; the fragments below and the comparison of exams both
// judge by these bounds.
constexpr NormalRange kHeadNormal{0, 1.5, false, false};
// Includes 0 but not 1: a tubercle exactly on the axis is normal, and one at 1 already counts as
// slightly forward.
constexpr NormalRange kTubercleNormal{0, 1, true, false};
// Excludes both ends: 1 already reads as a flattened lordosis and 7.5 as an increased one.
constexpr NormalRange kLordosisNormal{1, 7.5, false, false};
// Includes 0 but not 7, where the hip already counts as moved forward.
constexpr NormalRange kHipNormal{0, 7, true, false};

// Selects the column set and the wording that differs between the two sides; the thresholds are
// shared.
enum class Side
{
    Right,
    Left
};

// Each test in turn; a later test that holds replaces what an earlier one chose.
QString headFragment(double h)
{
    // Stays empty when no test holds, which happens at exactly 0, the excluded lower bound of the
    // normal range.
    QString f;
    // The forward thresholds must stay in rising order. For 3 the text is first normal, then
    // slight at 1.5, then moderate at 2.5, and the test for 4 leaves it there. Reversed, the
    // slight text would overwrite the stronger ones.
    if (h > kHeadNormal.low)
        f = QStringLiteral("a cabeça encontra-se posicionada dentro dos paramentos fisiológicos, ");
    if (h >= kHeadNormal.high)
        f = QStringLiteral("a cabeça encontra-se posicionada em discreta anteropulsão em relação ao eixo "
                           "gravitacional com aumento da lordose cervical, ");
    if (h >= 2.5)
        f = QStringLiteral("a cabeça encontra-se posicionada em moderada anteropulsão em relação ao eixo "
                           "gravitacional com aumento da lordose cervical, ");
    if (h >= 4)
        f = QStringLiteral("a cabeça encontra-se posicionada em acentuada anteropulsão em relação ao eixo "
                           "gravitacional com aumento da lordose cervical, ");
    // The backward tests need falling thresholds for the same reason: -1.5 is first slight, then
    // moderate at -1, and does not reach -2.5. They cannot hold together with the forward ones.
    if (h < kHeadNormal.low)
        f = QStringLiteral("a cabeça encontra-se posicionada em discreta retropulsão em relação ao eixo "
                           "gravitacional em retificação cervical, ");
    if (h <= -1)
        f = QStringLiteral("a cabeça encontra-se posicionada em moderada retropulsão em relação ao eixo "
                           "gravitacional em retificação cervical, ");
    if (h <= -2.5)
        f = QStringLiteral("a cabeça encontra-se posicionada em acentuada retropulsão em relação ao eixo "
                           "gravitacional em retificação cervical, ");
    return f;
}

// The moderate threshold has always been the constant 2.1 held in 80-bit extended precision, which
// lies just below the double nearest 2.1 and above the double before it. For a double t,
// "t > extended 2.1" is therefore exactly "t >= double 2.1"; written so, it holds on every platform,
// including those whose long double is a plain double.
bool aboveModerateTubercle(double t)
{
    return t >= 2.1;
}

// Works by replacement like headFragment(): 2.5 passes the tests at 0, 1 and 2.1 and ends as
// moderate. A negative value passes none and gives an empty text.
QString tubercleFragment(double t)
{
    QString f;
    if (t >= kTubercleNormal.low)
        f = QStringLiteral(
            "em relação ao eixo gravitacional o Tubérculo Maior encontra-se posicionado dentro "
            "dos parâmetros de normalidade, ");
    if (t >= kTubercleNormal.high)
        f = QStringLiteral("em relação ao eixo gravitacional o Tubérculo Maior encontra-se posicionado em "
                           "discreta anteropulsão, ");
    if (aboveModerateTubercle(t))
        f = QStringLiteral("em relação ao eixo gravitacional o Tubérculo Maior encontra-se posicionado em "
                           "moderada anteropulsão, ");
    // Must come after the moderate test, which also holds from 3.5 upwards and would otherwise
    // replace this text.
    if (t >= 3.5)
        f = QStringLiteral("em relação ao eixo gravitacional o Tubérculo Maior encontra-se posicionado em "
                           "acentuada anteropulsão, ");
    return f;
}

// Takes the apex distance less the lumbar one, so a smaller value means a flatter curve. The side
// changes only the punctuation that ends the text.
QString lordosisFragment(double d, Side side)
{
    const bool right = side == Side::Right;
    QString f;
    if (d > kLordosisNormal.low)
        f = right ? QStringLiteral("Lordose lombar dentro dos parâmetros de Normalidade, ")
                  : QStringLiteral("Lordose lombar dentro dos parâmetros de Normalidade.");
    // Replaces the normal text chosen just above: 9 passes both tests and ends as increased.
    if (d >= kLordosisNormal.high)
        f = right ? QStringLiteral("aumento da Lordose lombar fisiólogica, ")
                  : QStringLiteral("aumento da Lordose lombar fisiólogica. ");
    // Complements the first test, so a number always gets a text. Exactly 1 and negative values
    // land here.
    if (d <= kLordosisNormal.low)
        f = right ? QStringLiteral("retificação da Lordose lombar fisiólogica, ")
                  : QStringLiteral("retificação da Lordose lombar fisiólogica.");
    return f;
}

// The tests at 0 and below 0 cover every number between them, so the text is not left empty. The
// left side's texts begin with "e", joining them to what precedes.
QString hipFragment(double e, Side side)
{
    const bool right = side == Side::Right;
    QString f;
    if (e >= kHipNormal.low)
        f = right ? QStringLiteral("em relação ao eixo o quadril encontra-se bem posicionado. ")
                  : QStringLiteral("e em relação ao eixo o quadril encontra-se bem posicionado. ");
    // Has to follow the test at 0, which holds for these values too: 7 is first well placed, then
    // replaced here.
    if (e >= kHipNormal.high)
        f = right ? QStringLiteral("em relação ao eixo o quadril encontra-se em ateropulsão. ")
                  : QStringLiteral("e em relação ao eixo o quadril encontra-se em ateropulsão. ");
    if (e < kHipNormal.low)
        f = right ? QStringLiteral("em relação ao eixo o quadril encontra-se em retroversão. ")
                  : QStringLiteral("e em relação ao eixo o quadril encontra-se em retroversão. ");
    return f;
}

// The shared body of both profile rules. It picks the column set by side, reads the inputs, forms
// the differences, then uses them three ways: in the report, in the columns and in the
// classification.
RuleResult evaluateProfile(const ValuesRecord& values, const QLocale& locale, Side side)
{
    using detail::Input;
    const detail::ProfileColumns& col =
        side == Side::Right ? detail::rightProfileColumns() : detail::leftProfileColumns();

    // All five inputs are required. This one is the reference from which the four differences are
    // measured, so its value affects every result.
    const Input a = detail::strictInput(values, col.apex, locale);
    const Input p = detail::strictInput(values, col.ear, locale);
    const Input c = detail::strictInput(values, col.tubercle, locale);
    const Input l = detail::strictInput(values, col.lordosis, locale);
    const Input q = detail::strictInput(values, col.crest, locale);

    // On the inputs as written, so that a measured 8,6 less 1,1 is 7,5 and meets the threshold at 7,5.
    const double head = exactDifference(p.value, a.value);
    const double tubercle = exactDifference(c.value, a.value);
    // The operands are turned round here: the reference comes first, unlike in the other three.
    // With a reference of 10, a lumbar value of 6 gives 4, inside the normal range, whereas the
    // other order would give -4 and read as flattened.
    const double lordosis = exactDifference(a.value, l.value);
    const double hip = exactDifference(q.value, a.value);

    // The report quotes the lumbar distance as measured but not its difference from the apex; that
    // one goes only to its column and the classification.
    const QString report =
        QStringLiteral("Na avaliação gráfica, o Pavilhão Auditivo encontra-se posicionado a ") + p.text +
        QStringLiteral(" cm do ápice posterior e ") + numberText(head, locale) +
        QStringLiteral(" cm em relação ao eixo gravitacional. ") +
        QStringLiteral(" O Tubérculo Maior encontra-se distanciado ") + c.text +
        QStringLiteral(" cm do ápice posterior e ") + numberText(tubercle, locale) +
        QStringLiteral(" cm do fio de prumo. ") + QStringLiteral(" Foi mensurado uma distancia de ") +
        l.text + QStringLiteral(" cm entre o ápice da lordose lombar ") +
        QStringLiteral("e o ápice posterior.") +
        QStringLiteral(" A Crista Ilíaca encontra-se distanciada em ") + q.text +
        (side == Side::Right ? QStringLiteral(" cm do ápice posterior e ")
                             : QStringLiteral(" cm do ápice posterior e a ")) +
        numberText(hip, locale) + QStringLiteral(" cm do fio de prumo. ");

    // The four differences come first and the report last, the position where reportText() looks
    // for it.
    RuleResult result;
    result.columns = {{col.earDiff, head},
                      {col.tubercleDiff, tubercle},
                      {col.lordosisDiff, lordosis},
                      {col.crestDiff, hip},
                      {col.report, report}};
    // Kept apart from the columns so that applyTo() does not write these texts into the exam
    // record.
    result.classification = ProfileClassification{headFragment(head), tubercleFragment(tubercle),
                                                  lordosisFragment(lordosis, side), hipFragment(hip, side)};
    return result;
}

} // namespace

namespace detail {

// Gives each side's four differences the same constants that the fragments test, so changing a
// bound moves the report wording and the comparison of exams together.
NormalRanges profileNormalRanges()
{
    NormalRanges ranges;
    // The loop runs over pointers, so the column sets are not copied; both point to statics that
    // outlive it.
    for (const ProfileColumns* c : {&rightProfileColumns(), &leftProfileColumns()})
        ranges << qMakePair(c->earDiff, kHeadNormal) << qMakePair(c->tubercleDiff, kTubercleNormal)
               << qMakePair(c->lordosisDiff, kLordosisNormal) << qMakePair(c->crestDiff, kHipNormal);
    return ranges;
}

} // namespace detail

// Fixes the side, because the Rule function type used in the table of views has no parameter for
// it.
RuleResult perfilDireito(const ValuesRecord& values, const QLocale& locale)
{
    return evaluateProfile(values, locale, Side::Right);
}

// The left counterpart, with the same signature so that both fit the table.
RuleResult perfilEsquerdo(const ValuesRecord& values, const QLocale& locale)
{
    return evaluateProfile(values, locale, Side::Left);
}

} // namespace rules
