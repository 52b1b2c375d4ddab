/*
 * Drives the functions of namespace rules through data tables and compares the derived numbers,
 * the Portuguese report text and the classification with literal expectations. A row's inputs
 * become a ValuesRecord, a rule function turns that record and a locale into a RuleResult, and
 * verifyResult() or the test slot itself checks the outcome. Qt Test runs a _data slot before its
 * namesake and repeats the test once per row. The rules are held to numbers as written with
 * fifteen significant digits, so many rows sit one such step, or one double, beside a threshold.
 * Later slots cover refused input, the table of views, and the normal ranges used when two exams
 * are compared.
 */
#include "core/AppError.h"
#include "rules/Rules.h"

#include <QtTest>
#include <cmath>
#include <cstring>
#include <limits>

using rules::ValuesRecord;

namespace {

// Used wherever the decimal sign is not what a test is about; its comma is why expected texts read
// 2,5 and not 2.5.
const QLocale kBrazil(QLocale::Portuguese, QLocale::Brazil);

// Turns the locale column of a row into a QLocale. Just "C" is told apart: another string,
// misspelt ones included, gives the Brazilian locale.
QLocale localeNamed(const QString& name)
{
    return name == QLatin1String("C") ? QLocale::c() : kBrazil;
}

// The double directly under x, one unit in the last place away. It stands for a measured value
// with binary noise: below(1.5) is about 1.4999999999999998, which still reads 1.5 at fifteen
// digits, so the rules must treat it as 1.5.
double below(double x)
{
    return std::nextafter(x, -std::numeric_limits<double>::infinity());
}

// The double directly over x, the mirror of below(). For a negative x it moves towards zero, so
// above(-1) is about -0.9999999999999999.
double above(double x)
{
    return std::nextafter(x, std::numeric_limits<double>::infinity());
}

// The written values next to x at its fifteenth significant digit, the finest a text form shows:
// the nearest values the rules can tell from x.
double writtenStep(double x)
{
    // The floor of log10 is the exponent of the leading digit, and the fifteenth digit lies
    // fourteen places after it. For 7.5 the exponent is 0, so the step is 1e-14; for 25 it would
    // be 1e-13. Zero has no leading digit and its logarithm is minus infinity, which is why both
    // callers handle it first.
    return std::pow(10.0, std::floor(std::log10(std::fabs(x))) - 14);
}
double writtenBelow(double x)
{
    // Subtracting moves away from zero for a negative x: writtenBelow(-2.5) is -2.50000000000001.
    // For 0 the step is a fixed 1e-14, the same as for numbers from 1 up to 10.
    return x == 0 ? -1e-14 : x - writtenStep(x);
}
double writtenAbove(double x)
{
    return x == 0 ? 1e-14 : x + writtenStep(x);
}

// The smallest positive double, about 4.94E-324. Rounding to significant digits keeps it different
// from 0, so it probes whether a bound at 0 is judged by the exact sign or with some absolute
// tolerance.
const double kMin = std::numeric_limits<double>::denorm_min();

// Bit for bit: QCOMPARE on doubles is fuzzy and does not tell 0 from -0.
bool sameDouble(double a, double b)
{
    // Comparing with == would also accept 0 for -0, and the sign of zero is one of the things the
    // rows pin down. The price is that an expected value has to be the exact double, with no
    // rounding slack.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Pairs columns and values by position, so the value lists in the data slots must follow the order
// of the input lists below.
ValuesRecord record(const QStringList& columns, const QVariantList& values)
{
    ValuesRecord r;
    // An invalid QVariant leaves its column out of the record, and QList::value() yields one past
    // the end, so a short list is allowed too. A null QVariant that has a type, or an empty
    // QString, is valid and does go in; tests use those as other spellings of empty.
    for (int i = 0; i < columns.size(); ++i)
        if (values.value(i).isValid()) r.insert(columns[i], values[i]);
    return r;
}

// A default-built QVariant is invalid, so record() skips it and the column is absent rather than
// present and null.
const QVariant kEmpty;

// Order apex, ear, acromion, lordosis, iliac crest, called a, p, c, l, q in the row comments. The
// order is part of the contract: viewTable() compares it with the rule table, and
// emptyStrictInput() expects the first empty column in this order to be the one named.
const QStringList kRightProfileInputs{"ApicePosteriorPrumo", "PavilhaoAuditivo", "AcromioPerfil",
                                      "LordoseLombar", "CristaIliacaPerfil"};
// The same five measurements in the same order with the suffix _E, so one list of values can feed
// both sides.
const QStringList kLeftProfileInputs{"ApicePosteriorPrumo_E", "PavilhaoAuditivo_E", "AcromioPerfil_E",
                                     "LordoseLombar_E", "CristaIliacaPerfil_E"};
// Of these seven only Glabela has to be filled in; emptyStrictInput_data() lists it alone as
// strict for this view. The other six may be empty and then count as 0 in the differences.
const QStringList kVentralInputs{"AcromioDireito",       "AcromioEsquerdo", "CristaIliacaDireita",
                                 "CristaIliacaEsquerda", "Glabela",         "CinturaEscapular",
                                 "CinturaEscapular_E"};
// The two scapula heights are in metres and the two angle columns in centimetres, as the report
// texts say, which matters for the differences derived from them.
const QStringList kPosteriorInputs{"Escapula", "Escapula_E", "AnguloTale", "AnguloTale_E"};
const QStringList kVentralFlexionInputs{"EspinhaIliacaPosterior", "EspinhaIliacaPosterior_E"};
// Unlike the pair for ventral flexion, the difference here is the second column minus the first:
// 0.95 and 1.00 give 0.05.
const QStringList kProfileFlexionInputs{"EspinhaIliaca", "ApiceTorax"};

// In the output lists the derived numbers come first and the report column last. verifyResult()
// relies on this: it reads numbers from the front and takes the last name as the report column.
const QStringList kRightProfileOutputs{"AVL_PavilhaoAuditivo", "AVL_AcromioPerfil", "AVL_LordoseLombar",
                                       "AVL_CristaIliacaPerfil", "ResultadoPerfil"};
const QStringList kLeftProfileOutputs{"AVL_PavilhaoAuditivo_E", "AVL_AcromioPerfil_E", "AVL_LordoseLombar_E",
                                      "AVL_CristaIliacaPerfil_E", "ResultadoPerfil_E"};
// Three differences and the report, in the order acromion, iliac crest, shoulder girdle. Each is
// right minus left, so a positive number means the right side is larger.
const QStringList kVentralOutputs{"DiferencaAcromio", "DiferencaCristaIliaca", "DifCinturaEscapular",
                                  "ResultadoVentral"};
const QStringList kPosteriorOutputs{"Diferenca_Escapula", "Diferenca_AnguloTale", "ResultadoPosterior"};
const QStringList kVentralFlexionOutputs{"Diferenca_EspinhaIliaca", "ResultadoFlexaoVentral"};
const QStringList kProfileFlexionOutputs{"Diferenca_Espinha_Torax", "ResultadoFlexaoPerfil"};

// Classification fragments of the profile views.
const QString kHeadNormal = "a cabeça encontra-se posicionada dentro dos paramentos fisiológicos, ";
// The fragments are compared character for character, including the comma and the blank at the
// end. This one covers 1.5 up to but not including 2.5.
const QString kHeadSlightAnte =
    "a cabeça encontra-se posicionada em discreta anteropulsão em relação ao eixo gravitacional com "
    "aumento da lordose cervical, ";
// Covers 2.5 up to but not including 4.
const QString kHeadModerateAnte =
    "a cabeça encontra-se posicionada em moderada anteropulsão em relação ao eixo gravitacional com "
    "aumento da lordose cervical, ";
// From 4 upwards, with no upper limit: 1e300 still lands here.
const QString kHeadStrongAnte =
    "a cabeça encontra-se posicionada em acentuada anteropulsão em relação ao eixo gravitacional com "
    "aumento da lordose cervical, ";
// Between -1 and 0, both excluded. Even the smallest negative double belongs here, while 0 itself
// gets no head fragment.
const QString kHeadSlightRetro =
    "a cabeça encontra-se posicionada em discreta retropulsão em relação ao eixo gravitacional em "
    "retificação cervical, ";
// Above -2.5 up to and including -1. On the negative side a bound belongs to the more severe
// grade, just as it does on the positive side.
const QString kHeadModerateRetro =
    "a cabeça encontra-se posicionada em moderada retropulsão em relação ao eixo gravitacional em "
    "retificação cervical, ";
// From -2.5 downwards, the bound included.
const QString kHeadStrongRetro =
    "a cabeça encontra-se posicionada em acentuada retropulsão em relação ao eixo gravitacional em "
    "retificação cervical, ";
// Covers 0 up to but not including 1. Unlike the head, a value of exactly 0 is normal here, and a
// negative value gives an empty fragment instead of a retropulsion text.
const QString kTubNormal =
    "em relação ao eixo gravitacional o Tubérculo Maior encontra-se posicionado dentro dos parâmetros de "
    "normalidade, ";
// Covers 1 up to but not including 2.1.
const QString kTubSlight =
    "em relação ao eixo gravitacional o Tubérculo Maior encontra-se posicionado em discreta anteropulsão, ";
// Covers 2.1 up to but not including 3.5. How 2.1 itself comes to belong here is the subject of
// tubercleThresholdIsExtendedTwoPointOne().
const QString kTubModerate =
    "em relação ao eixo gravitacional o Tubérculo Maior encontra-se posicionado em moderada anteropulsão, ";
const QString kTubStrong =
    "em relação ao eixo gravitacional o Tubérculo Maior encontra-se posicionado em acentuada anteropulsão, ";
// Holds strictly between 1 and 7.5; both bounds fall to the neighbouring texts. On the right side
// the fragment ends in a comma because the hip text follows it.
const QString kLordNormalR = "Lordose lombar dentro dos parâmetros de Normalidade, ";
const QString kLordNormalL = "Lordose lombar dentro dos parâmetros de Normalidade.";
const QString kLordIncreaseR = "aumento da Lordose lombar fisiólogica, ";
// Ends in a full stop and a blank, while the other two left-side lordosis texts end at the full
// stop. The comparison is exact, so the blank counts.
const QString kLordIncreaseL = "aumento da Lordose lombar fisiólogica. ";
// Applies to 1 and everything under it, negative values included, so there is no empty case for
// the lordosis.
const QString kLordRectR = "retificação da Lordose lombar fisiólogica, ";
const QString kLordRectL = "retificação da Lordose lombar fisiólogica.";
// Covers 0 up to but not including 7. The texts ending in L differ from those ending in R just by
// the leading "e ".
const QString kHipWellR = "em relação ao eixo o quadril encontra-se bem posicionado. ";
const QString kHipWellL = "e em relação ao eixo o quadril encontra-se bem posicionado. ";
const QString kHipAnteR = "em relação ao eixo o quadril encontra-se em ateropulsão. ";
const QString kHipAnteL = "e em relação ao eixo o quadril encontra-se em ateropulsão. ";
const QString kHipRetroR = "em relação ao eixo o quadril encontra-se em retroversão. ";
const QString kHipRetroL = "e em relação ao eixo o quadril encontra-se em retroversão. ";

// The profile record for one derived value: every other input 0, so the derived value is the
// given value itself (x − 0 and 0 − … keep their bits, negative zero included).
ValuesRecord profileRecordFor(const QString& kind, double v, const QStringList& inputs)
{
    // A kind that matches none of the tests below leaves five zeros, so a misspelt kind in a row
    // does not stop the test here.
    QVariantList values{0.0, 0.0, 0.0, 0.0, 0.0}; // a, p, c, l, q
    if (kind == "head") values[1] = v;
    if (kind == "tubercle") values[2] = v;
    // The lordosis is the apex minus its own input, so the value goes into the apex to keep its
    // sign and bits. The other three differences then become 0 minus v, which is harmless because
    // fragmentOf() looks at the lordosis alone for this kind.
    if (kind == "lordosis") values[0] = v; // a − l with l = 0
    if (kind == "hip") values[4] = v;
    return record(inputs, values);
}

// Picks the fragment that belongs to the input set by profileRecordFor(); the two functions must
// use the same kind names. Anything that is not one of the first three names is taken as the hip.
QString fragmentOf(const rules::ProfileClassification& c, const QString& kind)
{
    if (kind == "head") return c.head;
    if (kind == "tubercle") return c.tubercle;
    if (kind == "lordosis") return c.lordosis;
    return c.hip;
}

// Shared check of a whole RuleResult. A failing macro returns from this helper and not from the
// caller, so the slot goes on to its next line, though the row is already recorded as failed.
void verifyResult(const rules::RuleResult& result, const QStringList& outputs, const QList<double>& derived,
                  const QString& report)
{
    // Comes first because the loops below index result.columns by position; on a mismatch the
    // function returns before it can read past the end.
    QCOMPARE(result.columns.size(), outputs.size());
    for (int i = 0; i < outputs.size(); ++i)
        QCOMPARE(result.columns[i].column, outputs[i]);
    // The derived list is one shorter than the outputs, since the last output holds the report
    // text. A profile has four numbers and five columns, a flexion view one number and two
    // columns.
    for (int i = 0; i < derived.size(); ++i) {
        const QVariant v = result.columns[i].value;
        QCOMPARE(v.typeId(), QMetaType::Double);
        // The message prints seventeen significant digits, enough to tell two neighbouring doubles
        // apart. With fewer, a failure could read "2.2 instead of 2.2".
        QVERIFY2(sameDouble(v.toDouble(), derived[i]), qPrintable(QString("%1: %2 instead of %3")
                                                                      .arg(outputs[i])
                                                                      .arg(v.toDouble(), 0, 'g', 17)
                                                                      .arg(derived[i], 0, 'g', 17)));
    }
    // The report accessors are checked against the last output name, so appending a column after
    // the report would fail here.
    QCOMPARE(result.reportColumn(), outputs.constLast());
    QCOMPARE(result.reportText(), report);
}

} // namespace

// Qt Test finds the slots through the meta-object and runs them in the order declared. A slot with
// the suffix _data supplies the rows of the slot it is named after and is not run as a test of its
// own. No fixture is kept between slots; every row builds its own records.
class TestRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void profileReport_data();
    void profileReport();
    void profileClassification_data();
    void profileClassification();
    // Has no _data partner: it loops over its own array and names the failing case in the message
    // instead.
    void tubercleThresholdIsExtendedTwoPointOne();
    void differencesAsWritten_data();
    void differencesAsWritten();
    void ventralReport_data();
    void ventralReport();
    void posteriorReport_data();
    void posteriorReport();
    void flexionReport_data();
    void flexionReport();
    void emptyStrictInput_data();
    void emptyStrictInput();
    void valueThatIsNoNumber_data();
    void valueThatIsNoNumber();
    void viewTable();
    void normalRangeMatchesProfileClassification_data();
    void normalRangeMatchesProfileClassification();
    void changeTowardsNormal_data();
    void changeTowardsNormal();
};

// Rows for the two profile reports. The derived numbers are ear minus apex, acromion minus apex,
// apex minus lordosis, and crest minus apex. Inputs 1, 3, 2.5, 4 and 1.5 give 2, 1.5, -3 and 0.5.
// The text shows the lordosis input itself and not its difference, so the third number is checked
// by the derived list alone.
void TestRules::profileReport_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QVariantList>("inputs"); // a, p, c, l, q
    // The expected doubles are matched bit for bit, so the literals here are the nearest doubles
    // to the decimal results, not the results of binary subtraction.
    QTest::addColumn<QList<double>>("derived");
    QTest::addColumn<QString>("report");

    QTest::newRow("right, whole and half values")
        << "Perfil Direito"
        << "pt_BR" << QVariantList{1.0, 3.0, 2.5, 4.0, 1.5} << QList<double>{2, 1.5, -3, 0.5}
        << "Na avaliação gráfica, o Pavilhão Auditivo encontra-se posicionado a 3 cm do ápice posterior e "
           "2 cm em relação ao eixo gravitacional.  O Tubérculo Maior encontra-se distanciado 2,5 cm do "
           "ápice posterior e 1,5 cm do fio de prumo.  Foi mensurado uma distancia de 4 cm entre o ápice "
           "da lordose lombar e o ápice posterior. A Crista Ilíaca encontra-se distanciada em 1,5 cm do "
           "ápice posterior e 0,5 cm do fio de prumo. ";
    // Same inputs as the row above so that the texts can be set side by side. The single
    // difference is "e a 0,5 cm" where the right side says "e 0,5 cm".
    QTest::newRow("left, same values: 'a ' before the last difference")
        << "Perfil Esquerdo"
        << "pt_BR" << QVariantList{1.0, 3.0, 2.5, 4.0, 1.5} << QList<double>{2, 1.5, -3, 0.5}
        << "Na avaliação gráfica, o Pavilhão Auditivo encontra-se posicionado a 3 cm do ápice posterior e "
           "2 cm em relação ao eixo gravitacional.  O Tubérculo Maior encontra-se distanciado 2,5 cm do "
           "ápice posterior e 1,5 cm do fio de prumo.  Foi mensurado uma distancia de 4 cm entre o ápice "
           "da lordose lombar e o ápice posterior. A Crista Ilíaca encontra-se distanciada em 1,5 cm do "
           "ápice posterior e a 0,5 cm do fio de prumo. ";
    // The record may hold int and qlonglong values next to doubles. The expected numbers and text
    // match the first row, so the storage type of an input must not show in the output.
    QTest::newRow("whole numbers stored as integers")
        << "Perfil Direito"
        << "pt_BR" << QVariantList{1, 3, 2.5, qlonglong(4), 1.5} << QList<double>{2, 1.5, -3, 0.5}
        << "Na avaliação gráfica, o Pavilhão Auditivo encontra-se posicionado a 3 cm do ápice posterior e "
           "2 cm em relação ao eixo gravitacional.  O Tubérculo Maior encontra-se distanciado 2,5 cm do "
           "ápice posterior e 1,5 cm do fio de prumo.  Foi mensurado uma distancia de 4 cm entre o ápice "
           "da lordose lombar e o ápice posterior. A Crista Ilíaca encontra-se distanciada em 1,5 cm do "
           "ápice posterior e 0,5 cm do fio de prumo. ";
    // The decimal sign follows the locale passed to the rule, while the wording stays Portuguese
    // and the stored numbers stay the same.
    QTest::newRow("decimal point locale")
        << "Perfil Direito"
        << "C" << QVariantList{1.0, 3.0, 2.5, 4.0, 1.5} << QList<double>{2, 1.5, -3, 0.5}
        << "Na avaliação gráfica, o Pavilhão Auditivo encontra-se posicionado a 3 cm do ápice posterior e "
           "2 cm em relação ao eixo gravitacional.  O Tubérculo Maior encontra-se distanciado 2.5 cm do "
           "ápice posterior e 1.5 cm do fio de prumo.  Foi mensurado uma distancia de 4 cm entre o ápice "
           "da lordose lombar e o ápice posterior. A Crista Ilíaca encontra-se distanciada em 1.5 cm do "
           "ápice posterior e 0.5 cm do fio de prumo. ";
    // In doubles 3.3 - 1.1 comes out as 2.1999999999999997, and 0.1 + 0.2 is 0.30000000000000004.
    // The row demands exactly 2.2 and, after taking off 1.1, exactly -0.8, so the subtraction has
    // to be done on the decimal values.
    QTest::newRow("binary noise in the inputs, differences as written")
        << "Perfil Direito"
        << "pt_BR" << QVariantList{1.1, 3.3, 0.1 + 0.2, 1.1, 0.1} << QList<double>{2.2, -0.8, 0, -1}
        << "Na avaliação gráfica, o Pavilhão Auditivo encontra-se posicionado a 3,3 cm do ápice posterior "
           "e 2,2 cm em relação ao eixo gravitacional.  O Tubérculo Maior encontra-se distanciado 0,3 cm "
           "do ápice posterior e -0,8 cm do fio de prumo.  Foi mensurado uma distancia de 1,1 cm entre o "
           "ápice da lordose lombar e o ápice posterior. A Crista Ilíaca encontra-se distanciada em 0,1 cm "
           "do ápice posterior e -1 cm do fio de prumo. ";
    QTest::newRow("negative differences")
        << "Perfil Esquerdo"
        << "pt_BR" << QVariantList{2.0, 1.5, 1.0, 3.0, 0.5} << QList<double>{-0.5, -1, -1, -1.5}
        << "Na avaliação gráfica, o Pavilhão Auditivo encontra-se posicionado a 1,5 cm do ápice posterior "
           "e -0,5 cm em relação ao eixo gravitacional.  O Tubérculo Maior encontra-se distanciado 1 cm do "
           "ápice posterior e -1 cm do fio de prumo.  Foi mensurado uma distancia de 3 cm entre o ápice da "
           "lordose lombar e o ápice posterior. A Crista Ilíaca encontra-se distanciada em 0,5 cm do ápice "
           "posterior e a -1,5 cm do fio de prumo. ";
    // By IEEE rules -0 - 0 is -0, so plain subtraction would store a negative zero for the ear,
    // the acromion and the crest. The expected values are +0, and sameDouble() tells the two
    // apart. In the text, too, a negative zero input reads 0.
    QTest::newRow("negative zero everywhere, differences +0")
        << "Perfil Direito"
        << "pt_BR" << QVariantList{0.0, -0.0, -0.0, 0.0, -0.0} << QList<double>{0.0, 0.0, 0.0, 0.0}
        << "Na avaliação gráfica, o Pavilhão Auditivo encontra-se posicionado a 0 cm do ápice posterior e "
           "0 cm em relação ao eixo gravitacional.  O Tubérculo Maior encontra-se distanciado 0 cm do "
           "ápice posterior e 0 cm do fio de prumo.  Foi mensurado uma distancia de 0 cm entre o ápice da "
           "lordose lombar e o ápice posterior. A Crista Ilíaca encontra-se distanciada em 0 cm do ápice "
           "posterior e 0 cm do fio de prumo. ";
    // Shows where the text changes form: 999999999999999 has fifteen digits and stays plain, while
    // 1e15 needs sixteen and becomes 1E15. The acromion input 123456789012345678 is cut to fifteen
    // digits before subtracting, so its stored difference is 1.23456789012346e17.
    QTest::newRow("large magnitudes in exponent form")
        << "Perfil Direito"
        << "pt_BR" << QVariantList{0.0, 1e20, 123456789012345678.0, 1e15, 999999999999999.0}
        << QList<double>{1e20, 1.23456789012346e17, -1e15, 999999999999999.0}
        << "Na avaliação gráfica, o Pavilhão Auditivo encontra-se posicionado a 1E20 cm do ápice posterior "
           "e 1E20 cm em relação ao eixo gravitacional.  O Tubérculo Maior encontra-se distanciado "
           "1,23456789012346E17 cm do ápice posterior e 1,23456789012346E17 cm do fio de prumo.  Foi "
           "mensurado uma distancia de 1E15 cm entre o ápice da lordose lombar e o ápice posterior. A "
           "Crista Ilíaca encontra-se distanciada em 999999999999999 cm do ápice posterior e "
           "999999999999999 cm do fio de prumo. ";
    // At the small end 0.0001 is still written plainly and 1e-5 turns into 2E-5 style, without a
    // padded exponent. The lordosis is 1e-5 minus -1.5e-7, which is 1.015e-05. Subtracting 1e-5
    // from the smallest double leaves -1e-05, as the tiny part is far beyond the digits kept.
    QTest::newRow("small magnitudes in exponent form")
        << "Perfil Esquerdo"
        << "pt_BR" << QVariantList{1e-5, 2e-5, 0.0001, -1.5e-7, kMin}
        << QList<double>{1e-05, 9e-05, 1.015e-05, -1e-05}
        << "Na avaliação gráfica, o Pavilhão Auditivo encontra-se posicionado a 2E-5 cm do ápice posterior "
           "e 1E-5 cm em relação ao eixo gravitacional.  O Tubérculo Maior encontra-se distanciado 0,0001 "
           "cm do ápice posterior e 9E-5 cm do fio de prumo.  Foi mensurado uma distancia de -1,5E-7 cm "
           "entre o ápice da lordose lombar e o ápice posterior. A Crista Ilíaca encontra-se distanciada "
           "em 4,94065645841247E-324 cm do ápice posterior e a -1E-5 cm do fio de prumo. ";
}

void TestRules::profileReport()
{
    // QFETCH looks a column up by the variable's own name and type, so renaming or retyping a
    // column in the _data slot has to be repeated here.
    QFETCH(QString, view);
    QFETCH(QString, locale);
    QFETCH(QVariantList, inputs);
    QFETCH(QList<double>, derived);
    QFETCH(QString, report);

    // One flag selects the input names, the function and the output names together, so a row
    // cannot mix the two sides. A view other than "Perfil Direito" is taken as the left side.
    const bool right = view == "Perfil Direito";
    const ValuesRecord values = record(right ? kRightProfileInputs : kLeftProfileInputs, inputs);
    const rules::RuleResult result = right ? rules::perfilDireito(values, localeNamed(locale))
                                           : rules::perfilEsquerdo(values, localeNamed(locale));
    verifyResult(result, right ? kRightProfileOutputs : kLeftProfileOutputs, derived, report);
    // Both profile rules must deliver a classification; ventralReport() checks that its rule
    // delivers none.
    QVERIFY(result.classification.has_value());
}

// Walks each of the four judgements from far below to far above its thresholds. At a threshold
// there are usually three rows, one written step under it, on it, and one step over it, which
// fixes the side the bound belongs to. For 1.5 these are 1.49999999999999, 1.5 and
// 1.50000000000001.
void TestRules::profileClassification_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("left");

    // Besides repeating the fragment, the double parameter turns an integer argument such as -1
    // into a double. Rows streamed directly have to write 1.0 or 7.0, because the column accepts
    // its declared type only.
    const auto both = [](const char* name, const QString& kind, double v, const QString& fragment) {
        QTest::newRow(name) << kind << v << fragment << fragment;
    };

    // Head: h = p − a, the same fragments on both sides.
    both("head -huge", "head", -1e300, kHeadStrongRetro);
    both("head below -2.5", "head", writtenBelow(-2.5), kHeadStrongRetro);
    both("head -2.5", "head", -2.5, kHeadStrongRetro);
    both("head above -2.5", "head", writtenAbove(-2.5), kHeadModerateRetro);
    both("head below -1", "head", writtenBelow(-1), kHeadModerateRetro);
    both("head -1", "head", -1, kHeadModerateRetro);
    both("head above -1", "head", writtenAbove(-1), kHeadSlightRetro);
    both("head -tiny", "head", -kMin, kHeadSlightRetro);
    // Exactly 0 lies between slight retropulsion and normal and has no text at all. Negative zero
    // must fall into the same gap, so the test for below zero cannot look at the sign bit.
    both("head 0", "head", 0.0, QString());
    both("head -0", "head", -0.0, QString());
    both("head +tiny", "head", kMin, kHeadNormal);
    both("head below 1.5", "head", writtenBelow(1.5), kHeadNormal);
    both("head 1.5", "head", 1.5, kHeadSlightAnte);
    both("head above 1.5", "head", writtenAbove(1.5), kHeadSlightAnte);
    both("head below 2.5", "head", writtenBelow(2.5), kHeadSlightAnte);
    both("head 2.5", "head", 2.5, kHeadModerateAnte);
    both("head above 2.5", "head", writtenAbove(2.5), kHeadModerateAnte);
    both("head below 4", "head", writtenBelow(4), kHeadModerateAnte);
    both("head 4", "head", 4, kHeadStrongAnte);
    both("head above 4", "head", writtenAbove(4), kHeadStrongAnte);
    both("head huge", "head", 1e300, kHeadStrongAnte);

    // Greater tubercle: t = c − a, the same fragments on both sides.
    both("tubercle -huge", "tubercle", -1e300, QString());
    both("tubercle -tiny", "tubercle", -kMin, QString());
    both("tubercle -0", "tubercle", -0.0, kTubNormal);
    both("tubercle 0", "tubercle", 0.0, kTubNormal);
    both("tubercle +tiny", "tubercle", kMin, kTubNormal);
    both("tubercle below 1", "tubercle", writtenBelow(1), kTubNormal);
    both("tubercle 1", "tubercle", 1, kTubSlight);
    both("tubercle above 1", "tubercle", writtenAbove(1), kTubSlight);
    both("tubercle 2", "tubercle", 2, kTubSlight);
    // This is 2.09999999999999, the last written value still called slight. Together with the row
    // after it, it leaves 2.1 no room for a tolerance of a full written step.
    both("tubercle below 2.1", "tubercle", writtenBelow(2.1), kTubSlight);
    both("tubercle 2.1 counts as above", "tubercle", 2.1, kTubModerate);
    both("tubercle above 2.1", "tubercle", writtenAbove(2.1), kTubModerate);
    both("tubercle below 3.5", "tubercle", writtenBelow(3.5), kTubModerate);
    both("tubercle 3.5", "tubercle", 3.5, kTubStrong);
    both("tubercle above 3.5", "tubercle", writtenAbove(3.5), kTubStrong);
    both("tubercle huge", "tubercle", 1e300, kTubStrong);

    // Lumbar lordosis: d = a − l; the two sides end their fragments differently.
    QTest::newRow("lordosis -huge") << "lordosis" << -1e300 << kLordRectR << kLordRectL;
    QTest::newRow("lordosis -0") << "lordosis" << -0.0 << kLordRectR << kLordRectL;
    QTest::newRow("lordosis below 1") << "lordosis" << writtenBelow(1) << kLordRectR << kLordRectL;
    QTest::newRow("lordosis 1") << "lordosis" << 1.0 << kLordRectR << kLordRectL;
    QTest::newRow("lordosis above 1") << "lordosis" << writtenAbove(1) << kLordNormalR << kLordNormalL;
    QTest::newRow("lordosis below 7.5") << "lordosis" << writtenBelow(7.5) << kLordNormalR << kLordNormalL;
    QTest::newRow("lordosis 7.5") << "lordosis" << 7.5 << kLordIncreaseR << kLordIncreaseL;
    QTest::newRow("lordosis above 7.5")
        << "lordosis" << writtenAbove(7.5) << kLordIncreaseR << kLordIncreaseL;
    QTest::newRow("lordosis huge") << "lordosis" << 1e300 << kLordIncreaseR << kLordIncreaseL;

    // Hip: e = q − a; the left side's fragments begin with "e ".
    QTest::newRow("hip -huge") << "hip" << -1e300 << kHipRetroR << kHipRetroL;
    QTest::newRow("hip -tiny") << "hip" << -kMin << kHipRetroR << kHipRetroL;
    QTest::newRow("hip -0") << "hip" << -0.0 << kHipWellR << kHipWellL;
    QTest::newRow("hip 0") << "hip" << 0.0 << kHipWellR << kHipWellL;
    QTest::newRow("hip +tiny") << "hip" << kMin << kHipWellR << kHipWellL;
    QTest::newRow("hip below 7") << "hip" << writtenBelow(7) << kHipWellR << kHipWellL;
    QTest::newRow("hip 7") << "hip" << 7.0 << kHipAnteR << kHipAnteL;
    QTest::newRow("hip above 7") << "hip" << writtenAbove(7) << kHipAnteR << kHipAnteL;
    QTest::newRow("hip huge") << "hip" << 1e300 << kHipAnteR << kHipAnteL;

    // A measured value a bit of binary noise off a threshold is the threshold as written.
    both("head measured 1.5", "head", below(1.5), kHeadSlightAnte);
    // Noise towards zero: -0.9999999999999999 would be slight when compared raw, but it is written
    // as -1 and so counts as moderate.
    both("head measured -1", "head", above(-1), kHeadModerateRetro);
    both("tubercle measured 1", "tubercle", below(1), kTubSlight);
    both("tubercle measured 2.1", "tubercle", below(2.1), kTubModerate);
    QTest::newRow("lordosis measured 7.5") << "lordosis" << below(7.5) << kLordIncreaseR << kLordIncreaseL;
    QTest::newRow("lordosis measured 1") << "lordosis" << above(1) << kLordRectR << kLordRectL;
    QTest::newRow("hip measured 7") << "hip" << below(7) << kHipAnteR << kHipAnteL;
}

// Runs both sides with the same value and looks at one fragment of each. The full texts and
// numbers are left to profileReport().
void TestRules::profileClassification()
{
    QFETCH(QString, kind);
    QFETCH(double, value);
    QFETCH(QString, right);
    QFETCH(QString, left);

    const rules::RuleResult r =
        rules::perfilDireito(profileRecordFor(kind, value, kRightProfileInputs), kBrazil);
    const rules::RuleResult l =
        rules::perfilEsquerdo(profileRecordFor(kind, value, kLeftProfileInputs), kBrazil);
    // Guards the dereferences below; reading an empty optional would be undefined behaviour.
    QVERIFY(r.classification && l.classification);
    QCOMPARE(fragmentOf(*r.classification, kind), right);
    QCOMPARE(fragmentOf(*l.classification, kind), left);
    // The classification never reaches the stored report.
    if (!right.isEmpty()) QVERIFY(!r.reportText().contains(right));
    // Every string contains the empty string, so without the isEmpty() test the rows that expect
    // no fragment would fail here.
    if (!left.isEmpty()) QVERIFY(!l.reportText().contains(left));
}

// Pins the comparison at 2.1 to extended precision. The double nearest 2.1 is slightly above the
// decimal value, about 2.10000000000000009, and the extended constant lies just under that double.
// A strict greater-than against 2.1L therefore takes in the double 2.1 itself.
void TestRules::tubercleThresholdIsExtendedTwoPointOne()
{
    // 64 mantissa bits identify the 80-bit format. Where long double is as narrow as double, 2.1L
    // equals the double 2.1 and the first check of the premise could not hold, so the test is
    // skipped there.
    if constexpr (std::numeric_limits<long double>::digits != 64) {
        QSKIP("long double is not the 80-bit extended format here");
    } else {
        // The premise: extended 2.1 lies strictly between the double nearest 2.1 and the one before.
        QVERIFY(2.1L < static_cast<long double>(2.1));
        QVERIFY(2.1L > static_cast<long double>(below(2.1)));
        // Greater tubercle c and apex a: the stored difference c − a, worked out as written, is
        // judged against extended 2.1, so a difference of 2,1 is moderate however it was reached.
        struct Case
        {
            double c, a;
            bool moderate;
        };
        // Several pairs reach 2.1 by different routes. In doubles 4.1 - 2.0 gives
        // 2.0999999999999996, the neighbour under 2.1, so it passes only if the difference is
        // worked out in decimals. The values 2.09999999999999 and 2.10000000000001 mark one
        // written step to either side.
        const Case cases[] = {{2.1, 0, true},
                              {3.1, 1, true},
                              {4.2, 2.1, true},
                              {below(2.1), 0, true},
                              {4.1, 2.0, true},
                              {1.0, -1.1, true},
                              {2.09999999999999, 0, false},
                              {2.10000000000001, 0, true},
                              {2.0, 0, false},
                              {-1.0, -3.0, false}};
        for (const Case& x : cases) {
            const rules::RuleResult result =
                rules::perfilDireito(record(kRightProfileInputs, {x.a, 0.0, x.c, 0.0, 0.0}), kBrazil);
            const double t = result.value("AVL_AcromioPerfil").toDouble();
            const bool moderate = result.classification->tubercle == kTubModerate;
            const QByteArray name =
                QByteArray::number(x.c, 'g', 17) + " - " + QByteArray::number(x.a, 'g', 17);
            // First the grade is compared with the expected one, then with what the stored number
            // gives against 2.1L. The second check ties the text to the stored column, so the rule
            // cannot judge one number and save another.
            QVERIFY2(moderate == x.moderate, name.constData());
            QVERIFY2(moderate == (static_cast<long double>(t) > 2.1L), name.constData());
        }
    }
}

// Single differences that binary arithmetic gets wrong or that lie on a threshold, spread over the
// six views. Each row names one column, its exact double, and a piece of text that depends on it.
void TestRules::differencesAsWritten_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<ValuesRecord>("values");
    QTest::addColumn<QString>("column");
    QTest::addColumn<double>("derived"); // bit for bit
    QTest::addColumn<QString>(
        "reported"); // the piece of the report that shows it, or the fragment it decides

    // Typed values, and measured ones a bit of binary noise off what their boxes show.
    const double measured86 = below(8.6);
    QTest::newRow("8,6 - 1,1 is 7,5: increased lordosis") << "Perfil Direito"
                                                          << ValuesRecord{{"ApicePosteriorPrumo", measured86},
                                                                          {"PavilhaoAuditivo", 3.0},
                                                                          {"AcromioPerfil", 2.0},
                                                                          {"LordoseLombar", 1.1},
                                                                          {"CristaIliacaPerfil", 1.0}}
                                                          << "AVL_LordoseLombar" << 7.5 << kLordIncreaseR;
    QTest::newRow("ear 1,45 - 1,12") << "Perfil Esquerdo"
                                     << ValuesRecord{{"ApicePosteriorPrumo_E", 1.12},
                                                     {"PavilhaoAuditivo_E", 1.45},
                                                     {"AcromioPerfil_E", 2.0},
                                                     {"LordoseLombar_E", 1.1},
                                                     {"CristaIliacaPerfil_E", 1.0}}
                                     << "AVL_PavilhaoAuditivo_E" << 0.33
                                     << " e 0,33 cm em relação ao eixo gravitacional. ";
    // Subtracting a negative apex adds: 5.9 minus -1.1 is 7, and 7 already belongs to
    // anteropulsion.
    QTest::newRow("hip at the threshold 7, negative apex") << "Perfil Direito"
                                                           << ValuesRecord{{"ApicePosteriorPrumo", -1.1},
                                                                           {"PavilhaoAuditivo", 3.0},
                                                                           {"AcromioPerfil", 2.0},
                                                                           {"LordoseLombar", 1.1},
                                                                           {"CristaIliacaPerfil", 5.9}}
                                                           << "AVL_CristaIliacaPerfil" << 7.0 << kHipAnteR;
    QTest::newRow("acromion 1,45 - 1,12")
        << "Face Ventral"
        << ValuesRecord{{"AcromioDireito", 1.45}, {"AcromioEsquerdo", 1.12}, {"Glabela", 0.0}}
        << "DiferencaAcromio" << 0.33 << "assimetria da cintura escapular";
    QTest::newRow("girdles 1,12 - 1,45: negative")
        << "Face Ventral"
        << ValuesRecord{{"Glabela", 0.0}, {"CinturaEscapular", 1.12}, {"CinturaEscapular_E", 1.45}}
        << "DifCinturaEscapular" << -0.33 << " é de -0,33 cm. ";
    // The left column is absent from the record. The difference is then 1.45 - 0, so a missing
    // side is a zero and not a reason to refuse the record.
    QTest::newRow("empty left girdle counts as 0")
        << "Face Ventral" << ValuesRecord{{"Glabela", 0.0}, {"CinturaEscapular", 1.45}}
        << "DifCinturaEscapular" << 1.45 << " é de 1,45 cm. ";
    // One spine is absent and the other holds an empty text; both count as 0, and the result is
    // symmetry. The fragment runs on to "e de membros" because "simetria do quadril" alone would
    // also be found inside "assimetria do quadril".
    QTest::newRow("empty iliac spines: symmetric hip")
        << "Face Ventral" << ValuesRecord{{"Glabela", 0.0}, {"CristaIliacaEsquerda", QString()}}
        << "DiferencaCristaIliaca" << 0.0 << "simetria do quadril e de membros inferiores";
    // Heights are in metres and the difference is stored in centimetres: 1.46 - 1.4633 is -0.0033
    // m, times 100 gives -0.33. The scaling must not bring binary noise back in, since the result
    // is compared bit for bit.
    QTest::newRow("scapulae 1,46 - 1,4633 m is -0,33 cm")
        << "Face Posterior"
        << ValuesRecord{{"Escapula", 1.46},
                        {"Escapula_E", 1.4633},
                        {"AnguloTale", 2.0},
                        {"AnguloTale_E", 2.0}}
        << "Diferenca_Escapula" << -0.33 << "A diferença entre as escapulas é de -0,33 cm.";
    // The two heights differ by one double and read the same, so the difference has to be +0 and
    // the scapulae aligned. The word before "alinhados" is part of the search text, since
    // "desalinhados" ends in the same letters.
    QTest::newRow("scapulae measured equal to what is typed")
        << "Face Posterior"
        << ValuesRecord{{"Escapula", measured86},
                        {"Escapula_E", 8.6},
                        {"AnguloTale", 2.0},
                        {"AnguloTale_E", 2.0}}
        << "Diferenca_Escapula" << 0.0 << "encontram-se alinhados.";
    QTest::newRow("Tales angles 3,3 - 1,2")
        << "Face Posterior"
        << ValuesRecord{{"Escapula", 1.0}, {"Escapula_E", 1.0}, {"AnguloTale", 3.3}, {"AnguloTale_E", 1.2}}
        << "Diferenca_AnguloTale" << 2.1 << " é de 2,1 cm . ";
    // Shows why rounding afterwards is not enough. The binary difference of 1.13 and 1.04 still
    // reads 0.0899999999999999 at fifteen digits, so the inputs must be taken as decimals before
    // they are subtracted.
    QTest::newRow("back apexes 1,13 - 1,04, no 0,0899999999999999")
        << "Flexão A. Ventral"
        << ValuesRecord{{"EspinhaIliacaPosterior", 1.13}, {"EspinhaIliacaPosterior_E", 1.04}}
        << "Diferenca_EspinhaIliaca" << 0.09 << " é de 0,09 m . ";
    QTest::newRow("iliac spine and back apex equal as written")
        << "Flexão A. Perfil" << ValuesRecord{{"EspinhaIliaca", measured86}, {"ApiceTorax", 8.6}}
        << "Diferenca_Espinha_Torax" << 0.0 << " 90º de flexão anterior .";
}

// Reaches the rule through ruleForView(), so the rows can name a view of any kind. ViewRule::rule
// is called with the record and a fixed locale.
void TestRules::differencesAsWritten()
{
    QFETCH(QString, view);
    QFETCH(ValuesRecord, values);
    QFETCH(QString, column);
    QFETCH(double, derived);
    QFETCH(QString, reported);

    const rules::RuleResult result = rules::ruleForView(view)->rule(values, kBrazil);
    const double stored = result.value(column).toDouble();
    QVERIFY2(sameDouble(stored, derived), qPrintable(QString::number(stored, 'g', 17)));
    // Views without a classification get an empty one, so the line below can append four fragments
    // in either case. The text looked for may then be in the report or in the classification; the
    // row does not say which.
    const rules::ProfileClassification c = result.classification.value_or(rules::ProfileClassification{});
    const QString judged = result.reportText() + c.head + c.tubercle + c.lordosis + c.hip;
    QVERIFY2(judged.contains(reported), qPrintable(judged));
}

// Rows for the ventral report, whose closing sentence is put together from four judgements:
// glabela, girdles, acromions and iliac spines. The first three rows keep the spines equal; later
// ones vary them too.
void TestRules::ventralReport_data()
{
    QTest::addColumn<QString>("locale");
    // AcromioDireito, AcromioEsquerdo, CristaIliacaDireita, CristaIliacaEsquerda, Glabela,
    // CinturaEscapular, CinturaEscapular_E; an invalid QVariant is an empty column.
    QTest::addColumn<QVariantList>("inputs");
    QTest::addColumn<QList<double>>("derived");
    QTest::addColumn<QString>("report");

    QTest::newRow("everything equal, glabela 0")
        << "pt_BR" << QVariantList{1.5, 1.5, 0.9, 0.9, 0.0, 2.0, 2.0} << QList<double>{0, 0, 0}
        << "A Glabela está posicionada a 0 cm em relação ao eixo. O Acrômio direito está distanciado em "
           "1,5 mt do solo e o esquerdo 1,5 mt . A EIAS direita está distanciada em 0,9 mt do solo e a "
           "esquerda 0,9 mt . A relação entre as cinturas escapular e pélvica, o lado direito apresenta 2 "
           "cm e o esquerdo 2 cm , a diferença entre o lado direito e esquerdo é de 0 cm. O resultado "
           "sugere alinhamento da Glabela, as Cinturas Escapular e Pélvica estão alinhadas, simetria da "
           "cintura escapular, simetria do quadril e de membros inferiores";
    // A negative glabela adds no phrase of its own, so the sentence starts directly with the
    // girdles. 3 - 2 is positive, which puts the concavity on the left. 1.45 - 1.40 must be stored
    // as 0.05, although binary subtraction leaves a small remainder above it.
    QTest::newRow("negative glabela, acromion 1.45 and 1.40")
        << "pt_BR" << QVariantList{1.45, 1.40, 0.95, 0.95, -0.5, 3.0, 2.0} << QList<double>{0.05, 0, 1}
        << "A Glabela está posicionada a -0,5 cm em relação ao eixo. O Acrômio direito está distanciado em "
           "1,45 mt do solo e o esquerdo 1,4 mt . A EIAS direita está distanciada em 0,95 mt do solo e a "
           "esquerda 0,95 mt . A relação entre as cinturas escapular e pélvica, o lado direito apresenta 3 "
           "cm e o esquerdo 2 cm , a diferença entre o lado direito e esquerdo é de 1 cm. O resultado "
           "sugere a relação das cinturas Escapular e Pélvica apresenta concavidade à esquerda, assimetria "
           "da cintura escapular, sugerindo alteração dos músculos do ombro e dorso e/ou alteração da "
           "coluna vertebral simetria do quadril e de membros inferiores";
    QTest::newRow("decimal point locale")
        << "C" << QVariantList{1.45, 1.40, 0.95, 0.95, -0.5, 3.0, 2.0} << QList<double>{0.05, 0, 1}
        << "A Glabela está posicionada a -0.5 cm em relação ao eixo. O Acrômio direito está distanciado em "
           "1.45 mt do solo e o esquerdo 1.4 mt . A EIAS direita está distanciada em 0.95 mt do solo e a "
           "esquerda 0.95 mt . A relação entre as cinturas escapular e pélvica, o lado direito apresenta 3 "
           "cm e o esquerdo 2 cm , a diferença entre o lado direito e esquerdo é de 1 cm. O resultado "
           "sugere a relação das cinturas Escapular e Pélvica apresenta concavidade à esquerda, assimetria "
           "da cintura escapular, sugerindo alteração dos músculos do ombro e dorso e/ou alteração da "
           "coluna vertebral simetria do quadril e de membros inferiores";
    // An empty input prints as nothing, which leaves the two blanks in "esquerdo  cm", yet it
    // counts as 0 in the difference: 2 - 0 is 2. A positive glabela adds the misalignment phrase.
    QTest::newRow("left girdle empty, positive glabela, hip asymmetric")
        << "pt_BR" << QVariantList{1.5, 1.5, 1.0, 0.98, 1.5, 2.0, kEmpty} << QList<double>{0, 0.02, 2}
        << "A Glabela está posicionada a 1,5 cm em relação ao eixo. O Acrômio direito está distanciado em "
           "1,5 mt do solo e o esquerdo 1,5 mt . A EIAS direita está distanciada em 1 mt do solo e a "
           "esquerda 0,98 mt . A relação entre as cinturas escapular e pélvica, o lado direito apresenta 2 "
           "cm e o esquerdo  cm , a diferença entre o lado direito e esquerdo é de 2 cm. O resultado "
           "sugere desalinhamento da Glabela, a relação das cinturas Escapular e Pélvica apresenta "
           "concavidade à esquerda, simetria da cintura escapular, assimetria do quadril e/ou assimetria "
           "dos membros inferiores";
    // Uses an absent column, a null double and an empty text as three forms of empty; they must
    // read alike. The glabela of -0 is written as 0 and counts as aligned, so its sign bit has no
    // effect.
    QTest::newRow("only glabela, negative zero")
        << "pt_BR"
        << QVariantList{kEmpty, QVariant(QMetaType::fromType<double>()), kEmpty, QString(), -0.0, kEmpty,
                        kEmpty}
        << QList<double>{0, 0, 0}
        << "A Glabela está posicionada a 0 cm em relação ao eixo. O Acrômio direito está distanciado em  "
           "mt do solo e o esquerdo  mt . A EIAS direita está distanciada em  mt do solo e a esquerda  mt "
           ". A relação entre as cinturas escapular e pélvica, o lado direito apresenta  cm e o esquerdo  "
           "cm , a diferença entre o lado direito e esquerdo é de 0 cm. O resultado sugere alinhamento da "
           "Glabela, as Cinturas Escapular e Pélvica estão alinhadas, simetria da cintura escapular, "
           "simetria do quadril e de membros inferiores";
    // A difference of -0.0000001 is enough for a concavity on the right, and the smallest positive
    // glabela is enough for misalignment: these two judgements compare with exactly 0.
    QTest::newRow("girdles 1.2 and 1.2000001, tiny positive glabela")
        << "pt_BR" << QVariantList{1.5, 1.5, 1.0, 1.0, kMin, 1.2, 1.2000001} << QList<double>{0, 0, -1e-07}
        << "A Glabela está posicionada a 4,94065645841247E-324 cm em relação ao eixo. O Acrômio direito "
           "está distanciado em 1,5 mt do solo e o esquerdo 1,5 mt . A EIAS direita está distanciada em 1 "
           "mt do solo e a esquerda 1 mt . A relação entre as cinturas escapular e pélvica, o lado direito "
           "apresenta 1,2 cm e o esquerdo 1,2000001 cm , a diferença entre o lado direito e esquerdo é de "
           "-1E-7 cm. O resultado sugere desalinhamento da Glabela, a relação das cinturas "
           "Escapular e Pélvica apresenta concavidade à direita, simetria da cintura escapular, simetria "
           "do quadril e de membros inferiores";
    // The counterpart of the row above. The right acromion is one double over 1.5 and reads the
    // same as the left, so the shoulders are symmetric. The tiny negative glabela again gives no
    // phrase.
    QTest::newRow("girdles 1.2 and 1.20, tiny negative glabela, acromions equal as written")
        << "pt_BR" << QVariantList{above(1.5), 1.5, -0.0, 0.0, -kMin, 1.2, 1.20} << QList<double>{0, 0, 0}
        << "A Glabela está posicionada a -4,94065645841247E-324 cm em relação ao eixo. O Acrômio direito "
           "está distanciado em 1,5 mt do solo e o esquerdo 1,5 mt . A EIAS direita está distanciada em 0 "
           "mt do solo e a esquerda 0 mt . A relação entre as cinturas escapular e pélvica, o lado direito "
           "apresenta 1,2 cm e o esquerdo 1,2 cm , a diferença entre o lado direito e esquerdo é de 0 cm. "
           "O resultado sugere as Cinturas Escapular e Pélvica estão alinhadas, simetria da cintura "
           "escapular, simetria do quadril e de membros inferiores";
    // 1e16 - 2 is stored as 9999999999999998, sixteen digits, while the text shows it as 1E16.
    // Fifteen digits thus limit how inputs are read and how numbers are printed, not the stored
    // difference. The acromions show that a negative left side adds: 1e300 - -1e300 is 2e300.
    QTest::newRow("large magnitudes")
        << "pt_BR" << QVariantList{1e300, -1e300, 1e-300, 0.0, 1e16, 1e16, 2.0}
        << QList<double>{2e300, 1e-300, 9999999999999998.0}
        << "A Glabela está posicionada a 1E16 cm em relação ao eixo. O Acrômio direito está distanciado em "
           "1E300 mt do solo e o esquerdo -1E300 mt . A EIAS direita está distanciada em 1E-300 mt do solo "
           "e a esquerda 0 mt . A relação entre as cinturas escapular e pélvica, o lado direito apresenta "
           "1E16 cm e o esquerdo 2 cm , a diferença entre o lado direito e esquerdo é de 1E16 cm. O "
           "resultado sugere desalinhamento da Glabela, a relação das cinturas Escapular e Pélvica "
           "apresenta concavidade à esquerda, assimetria da cintura escapular, sugerindo alteração dos "
           "músculos do ombro e dorso e/ou alteração da coluna vertebral assimetria do quadril e/ou "
           "assimetria dos membros inferiores";
}

void TestRules::ventralReport()
{
    QFETCH(QString, locale);
    QFETCH(QVariantList, inputs);
    QFETCH(QList<double>, derived);
    QFETCH(QString, report);

    const rules::RuleResult result = rules::faceVentral(record(kVentralInputs, inputs), localeNamed(locale));
    verifyResult(result, kVentralOutputs, derived, report);
    // This view has no classification, and the optional must stay empty rather than hold four
    // blank texts.
    QVERIFY(!result.classification);
}

// Rows for the posterior report. The scapula difference is scaled from metres to centimetres, so
// 1.25 and 1.20 give 5; the angle columns are already in centimetres and are simply subtracted,
// 10.5 - 12 giving -1.5.
void TestRules::posteriorReport_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QVariantList>("inputs"); // Escapula, Escapula_E, AnguloTale, AnguloTale_E
    QTest::addColumn<QList<double>>("derived");
    QTest::addColumn<QString>("report");

    QTest::newRow("scapulae 1.25 and 1.20, equal Tales angles")
        << "pt_BR" << QVariantList{1.25, 1.20, 12.0, 12.0} << QList<double>{5, 0}
        << "Na avaliação gráfica, o ângulo inferior da escapula direita encontra-se a 1,25 m em relação ao "
           "chão e a esquerda a 1,2 m .A diferença entre as escapulas é de 5 cm. O ângulo de Tales direito "
           "apresenta 12 cm e o esquerdo 12 cm. A diferença entre o ângulo de Tales direito e o esquerdo é "
           "de 0 cm . A analise comparativa das medidas encontradas na face posterior sugere que os "
           "ângulos inferiores das escapulas encontram-se desalinhados. O ângulo de Tales direito e "
           "esquerdo são proporcionais.";
    QTest::newRow("decimal point locale")
        << "C" << QVariantList{1.25, 1.20, 12.0, 12.0} << QList<double>{5, 0}
        << "Na avaliação gráfica, o ângulo inferior da escapula direita encontra-se a 1.25 m em relação ao "
           "chão e a esquerda a 1.2 m .A diferença entre as escapulas é de 5 cm. O ângulo de Tales direito "
           "apresenta 12 cm e o esquerdo 12 cm. A diferença entre o ângulo de Tales direito e o esquerdo é "
           "de 0 cm . A analise comparativa das medidas encontradas na face posterior sugere que os "
           "ângulos inferiores das escapulas encontram-se desalinhados. O ângulo de Tales direito e "
           "esquerdo são proporcionais.";
    QTest::newRow("equal scapulae, different Tales angles")
        << "pt_BR" << QVariantList{1.2, 1.20, 10.5, 12.0} << QList<double>{0, -1.5}
        << "Na avaliação gráfica, o ângulo inferior da escapula direita encontra-se a 1,2 m em relação ao "
           "chão e a esquerda a 1,2 m .A diferença entre as escapulas é de 0 cm. O ângulo de Tales direito "
           "apresenta 10,5 cm e o esquerdo 12 cm. A diferença entre o ângulo de Tales direito e o esquerdo "
           "é de -1,5 cm . A analise comparativa das medidas encontradas na face posterior sugere que os "
           "ângulos inferiores das escapulas encontram-se alinhados. Foi encontrado diferença entre o "
           "ângulo de Tales direito e esquerdo.";
    // The scaling keeps the sign: 1.1 - 1.3 is -0.2 m, stored as exactly -20. Angles of -0 and 0
    // are equal, their difference is +0, and both print as 0.
    QTest::newRow("right scapula lower, Tales -0 and 0")
        << "pt_BR" << QVariantList{1.1, 1.3, -0.0, 0.0} << QList<double>{-20, 0}
        << "Na avaliação gráfica, o ângulo inferior da escapula direita encontra-se a 1,1 m em relação ao "
           "chão e a esquerda a 1,3 m .A diferença entre as escapulas é de -20 cm. O ângulo de Tales "
           "direito apresenta 0 cm e o esquerdo 0 cm. A diferença entre o ângulo de Tales direito e o "
           "esquerdo é de 0 cm . A analise comparativa das medidas encontradas na face posterior sugere "
           "que os ângulos inferiores das escapulas encontram-se desalinhados. O ângulo de Tales direito e "
           "esquerdo são proporcionais.";
    QTest::newRow("scapulae -0 and 0, small Tales difference")
        << "pt_BR" << QVariantList{-0.0, 0.0, 1e-5, 0.0} << QList<double>{0, 1e-5}
        << "Na avaliação gráfica, o ângulo inferior da escapula direita encontra-se a 0 m em relação ao "
           "chão e a esquerda a 0 m .A diferença entre as escapulas é de 0 cm. O ângulo de Tales direito "
           "apresenta 1E-5 cm e o esquerdo 0 cm. A diferença entre o ângulo de Tales direito e o esquerdo "
           "é de 1E-5 cm . A analise comparativa das medidas encontradas na face posterior sugere que os "
           "ângulos inferiores das escapulas encontram-se alinhados. Foi encontrado diferença entre o "
           "ângulo de Tales direito e esquerdo.";
    // above(1.2) prints as 1,2, so the heights must also be equal for the judgement, or the text
    // would call two identical numbers misaligned.
    QTest::newRow("scapulae equal as written, large angles")
        << "pt_BR" << QVariantList{1.2, above(1.2), 1e20, 1e20} << QList<double>{0, 0}
        << "Na avaliação gráfica, o ângulo inferior da escapula direita encontra-se a 1,2 m em relação ao "
           "chão e a esquerda a 1,2 m .A diferença entre as escapulas é de 0 cm. O ângulo de Tales direito "
           "apresenta 1E20 cm e o esquerdo 1E20 cm. A diferença entre o ângulo de Tales direito e o "
           "esquerdo é de 0 cm . A analise comparativa das medidas encontradas na face posterior sugere "
           "que os ângulos inferiores das escapulas encontram-se alinhados. O ângulo de Tales direito e "
           "esquerdo são proporcionais.";
}

void TestRules::posteriorReport()
{
    QFETCH(QString, locale);
    QFETCH(QVariantList, inputs);
    QFETCH(QList<double>, derived);
    QFETCH(QString, report);

    const rules::RuleResult result =
        rules::facePosterior(record(kPosteriorInputs, inputs), localeNamed(locale));
    verifyResult(result, kPosteriorOutputs, derived, report);
}

// Rows for both flexion views, which share the shape of two inputs and one number but subtract in
// opposite directions: the ventral one takes x - y, the profile one y - x.
void TestRules::flexionReport_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QVariantList>("inputs"); // x, y
    QTest::addColumn<double>("derived");
    QTest::addColumn<QString>("report");

    QTest::newRow("ventral, right apex higher")
        << "Flexão A. Ventral"
        << "pt_BR" << QVariantList{0.52, 0.50} << 0.02
        << "Na avaliação gráfica, o ápice da curvatura dorsal direita encontra-se a 0,52 m em relação ao "
           "solo e a esquerda a 0,5 m . A diferença entre a direita e a esquerda é de 0,02 m . A analise "
           "das medidas encontradas sugere gibosidade à direita.";
    QTest::newRow("ventral, decimal point locale")
        << "Flexão A. Ventral"
        << "C" << QVariantList{0.52, 0.50} << 0.02
        << "Na avaliação gráfica, o ápice da curvatura dorsal direita encontra-se a 0.52 m em relação ao "
           "solo e a esquerda a 0.5 m . A diferença entre a direita e a esquerda é de 0.02 m . A analise "
           "das medidas encontradas sugere gibosidade à direita.";
    QTest::newRow("ventral, equal")
        << "Flexão A. Ventral"
        << "pt_BR" << QVariantList{0.5, 0.5} << 0.0
        << "Na avaliação gráfica, o ápice da curvatura dorsal direita encontra-se a 0,5 m em relação ao "
           "solo e a esquerda a 0,5 m . A diferença entre a direita e a esquerda é de 0 m . A analise das "
           "medidas encontradas sugere simetria de dorso.";
    // The sign decides the side: 0.48 - 0.50 is -0.02, so the left apex is the higher one.
    QTest::newRow("ventral, left apex higher")
        << "Flexão A. Ventral"
        << "pt_BR" << QVariantList{0.48, 0.50} << -0.02
        << "Na avaliação gráfica, o ápice da curvatura dorsal direita encontra-se a 0,48 m em relação ao "
           "solo e a esquerda a 0,5 m . A diferença entre a direita e a esquerda é de -0,02 m . A analise "
           "das medidas encontradas sugere gibosidade à esquerda.";
    QTest::newRow("ventral, -0 and 0 are equal")
        << "Flexão A. Ventral"
        << "pt_BR" << QVariantList{-0.0, 0.0} << 0.0
        << "Na avaliação gráfica, o ápice da curvatura dorsal direita encontra-se a 0 m em relação ao solo "
           "e a esquerda a 0 m . A diferença entre a direita e a esquerda é de 0 m . A analise das medidas "
           "encontradas sugere simetria de dorso.";
    QTest::newRow("ventral, equal as written")
        << "Flexão A. Ventral"
        << "pt_BR" << QVariantList{above(0.5), 0.5} << 0.0
        << "Na avaliação gráfica, o ápice da curvatura dorsal direita encontra-se a 0,5 m em relação ao "
           "solo e a esquerda a 0,5 m . A diferença entre a direita e a esquerda é de 0 m . A analise das "
           "medidas encontradas sugere simetria de dorso.";
    // The two blanks before 90º belong to the expected text. The other two outcomes of this view
    // have one blank after "sugere".
    QTest::newRow("profile, equal: two spaces before 90º")
        << "Flexão A. Perfil"
        << "pt_BR" << QVariantList{1.0, 1.0} << 0.0
        << "Na avaliação gráfica, a Espinha Iliaca encontra-se a 1 m em relação ao solo e o ápice da "
           "curvatura do dorso a 1 m . A diferença entre elas é de 0 m . A analise das medidas encontradas "
           "sugere  90º de flexão anterior .";
    QTest::newRow("profile, back apex higher")
        << "Flexão A. Perfil"
        << "pt_BR" << QVariantList{0.95, 1.00} << 0.05
        << "Na avaliação gráfica, a Espinha Iliaca encontra-se a 0,95 m em relação ao solo e o ápice da "
           "curvatura do dorso a 1 m . A diferença entre elas é de 0,05 m . A analise das medidas "
           "encontradas sugere flexão anterior maior que 90º.";
    QTest::newRow("profile, back apex lower")
        << "Flexão A. Perfil"
        << "pt_BR" << QVariantList{1.00, 0.95} << -0.05
        << "Na avaliação gráfica, a Espinha Iliaca encontra-se a 1 m em relação ao solo e o ápice da "
           "curvatura do dorso a 0,95 m . A diferença entre elas é de -0,05 m . A analise das medidas "
           "encontradas sugere flexão anterior menor que 90º.";
    // Taking 1e300 from the smallest negative double leaves -1e300, since the tiny part has no
    // effect at that size. The text still shows the tiny input itself.
    QTest::newRow("profile, large and tiny magnitudes")
        << "Flexão A. Perfil"
        << "pt_BR" << QVariantList{1e300, -kMin} << -1e300
        << "Na avaliação gráfica, a Espinha Iliaca encontra-se a 1E300 m em relação ao solo e o ápice da "
           "curvatura do dorso a -4,94065645841247E-324 m . A diferença entre elas é de -1E300 m . A "
           "analise das medidas encontradas sugere flexão anterior menor que 90º.";
}

void TestRules::flexionReport()
{
    QFETCH(QString, view);
    QFETCH(QString, locale);
    QFETCH(QVariantList, inputs);
    QFETCH(double, derived);
    QFETCH(QString, report);

    // As in profileReport(), one flag picks input names, function and output names, here with the
    // ventral view as the named case.
    const bool ventral = view == "Flexão A. Ventral";
    const ValuesRecord values = record(ventral ? kVentralFlexionInputs : kProfileFlexionInputs, inputs);
    const rules::RuleResult result = ventral ? rules::flexaoVentral(values, localeNamed(locale))
                                             : rules::flexaoPerfil(values, localeNamed(locale));
    verifyResult(result, ventral ? kVentralFlexionOutputs : kProfileFlexionOutputs, {derived}, report);
}

// For each strict input, builds a record that is complete but for that input, in three forms of
// empty. With the two kinds of extra rows below, the right profile alone yields 15 + 1 + 1 = 17
// rows.
void TestRules::emptyStrictInput_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<ValuesRecord>("values");
    QTest::addColumn<QString>("column"); // the column the error must name

    // strict holds the inputs a rule refuses to do without, in reading order. It equals inputs for
    // five views and is just Glabela for the ventral one.
    struct View
    {
        QString name;
        QStringList inputs;
        QStringList strict;
    };
    const QList<View> views{
        {"Perfil Direito", kRightProfileInputs, kRightProfileInputs},
        {"Perfil Esquerdo", kLeftProfileInputs, kLeftProfileInputs},
        {"Face Ventral", kVentralInputs, {"Glabela"}},
        {"Face Posterior", kPosteriorInputs, kPosteriorInputs},
        {"Flexão A. Ventral", kVentralFlexionInputs, kVentralFlexionInputs},
        {"Flexão A. Perfil", kProfileFlexionInputs, kProfileFlexionInputs},
    };
    for (const View& v : views) {
        // 1.5 is an ordinary number for any column, so the input emptied below is the single
        // reason for refusal.
        ValuesRecord full;
        for (const QString& c : v.inputs)
            full.insert(c, 1.5);
        for (const QString& c : v.strict) {
            ValuesRecord absent = full;
            absent.remove(c);
            QTest::addRow("%s: %s absent", qPrintable(v.name), qPrintable(c)) << v.name << absent << c;
            ValuesRecord null = full;
            null.insert(c, QVariant(QMetaType::fromType<double>()));
            QTest::addRow("%s: %s null", qPrintable(v.name), qPrintable(c)) << v.name << null << c;
            ValuesRecord emptyText = full;
            emptyText.insert(c, QString());
            QTest::addRow("%s: %s empty text", qPrintable(v.name), qPrintable(c)) << v.name << emptyText << c;
        }
        // Every input empty: the first one read is named.
        QTest::addRow("%s: nothing typed", qPrintable(v.name))
            << v.name << ValuesRecord() << v.strict.first();
        // The last input empty with later ones filled: reading stops at the first empty one.
        if (v.strict.size() > 1) {
            ValuesRecord lastTwo = full;
            lastTwo.remove(v.strict[v.strict.size() - 2]);
            lastTwo.remove(v.strict.last());
            // With the last two strict inputs missing, the error must name the earlier one; for
            // the right profile that is LordoseLombar and not CristaIliacaPerfil.
            QTest::addRow("%s: two last empty", qPrintable(v.name))
                << v.name << lastTwo << v.strict[v.strict.size() - 2];
        }
    }
}

// Checks that a refusal is an AppError with the exact message and that it leaves the record alone.
void TestRules::emptyStrictInput()
{
    QFETCH(QString, view);
    QFETCH(ValuesRecord, values);
    QFETCH(QString, column);

    const rules::ViewRule* rule = rules::ruleForView(view);
    QVERIFY(rule);
    ValuesRecord stored = values;
    try {
        // The rule is evaluated before applyTo() is called on its result, so an exception from the
        // rule means nothing is written. QFAIL is reached when neither call throws, and it leaves
        // the function at once.
        rule->rule(stored, kBrazil).applyTo(stored);
        QFAIL("the rule must refuse an empty input");
    } catch (const AppError& e) {
        QCOMPARE(e.message(), QString("Field '%1' must have a value").arg(column));
    }
    QCOMPARE(stored, values); // nothing written
}

// Text that cannot be read as a number is refused in strict and in optional inputs alike; being
// allowed to be empty does not make a column accept anything else.
void TestRules::valueThatIsNoNumber_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<ValuesRecord>("values");
    QTest::addColumn<QString>("message");

    // AnguloTale_E is missing here as well, but Escapula_E comes earlier in reading order, so its
    // message wins. The comma is the Brazilian decimal sign; it is the trailing letter that spoils
    // the number.
    QTest::newRow("strict input") << "Face Posterior"
                                  << ValuesRecord{{"Escapula", 1.2},
                                                  {"Escapula_E", "1,2x"},
                                                  {"AnguloTale", 3.0}}
                                  << "Input value '1,2x' is not valid for field Escapula_E";
    QTest::newRow("numeric input") << "Face Ventral"
                                   << ValuesRecord{{"AcromioDireito", "abc"}, {"Glabela", 0.0}}
                                   << "Input value 'abc' is not valid for field AcromioDireito";
}

void TestRules::valueThatIsNoNumber()
{
    QFETCH(QString, view);
    QFETCH(ValuesRecord, values);
    QFETCH(QString, message);

    ValuesRecord stored = values;
    try {
        // Same pattern as in emptyStrictInput(): the exception has to leave before applyTo(), and
        // the comparison at the end confirms it.
        rules::ruleForView(view)->rule(stored, kBrazil).applyTo(stored);
        QFAIL("the rule must refuse a value that is no number");
    } catch (const AppError& e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(stored, values);
}

// Compares the table of views with the lists at the top of the file, in order, and then runs each
// rule to see that the columns it really writes are the ones the table announces.
void TestRules::viewTable()
{
    struct Expected
    {
        QString view;
        rules::Rule rule;
        QStringList inputs;
        QStringList outputs;
    };
    const QList<Expected> expected{
        {"Perfil Direito", &rules::perfilDireito, kRightProfileInputs, kRightProfileOutputs},
        {"Perfil Esquerdo", &rules::perfilEsquerdo, kLeftProfileInputs, kLeftProfileOutputs},
        {"Face Ventral", &rules::faceVentral, kVentralInputs, kVentralOutputs},
        {"Face Posterior", &rules::facePosterior, kPosteriorInputs, kPosteriorOutputs},
        {"Flexão A. Ventral", &rules::flexaoVentral, kVentralFlexionInputs, kVentralFlexionOutputs},
        {"Flexão A. Perfil", &rules::flexaoPerfil, kProfileFlexionInputs, kProfileFlexionOutputs},
    };
    // Checked first, since the loop indexes the table by the positions of the expected list.
    QCOMPARE(rules::viewRules().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const rules::ViewRule& r = rules::viewRules()[i];
        QCOMPARE(r.view, expected[i].view);
        // Compares addresses, so ruleForView() has to return the entry inside the table and not a
        // copy of it.
        QCOMPARE(rules::ruleForView(expected[i].view), &r);
        QVERIFY(r.rule == expected[i].rule);
        QCOMPARE(r.inputs, expected[i].inputs);
        QCOMPARE(r.outputs, expected[i].outputs);

        ValuesRecord values;
        // Equal inputs of 2.0 satisfy all six rules. What the rules conclude from them is not
        // looked at here, just which columns come out.
        for (const QString& c : r.inputs)
            values.insert(c, 2.0);
        const rules::RuleResult result = r.rule(values, kBrazil);
        QStringList written;
        for (const rules::ColumnValue& c : result.columns)
            written << c.column;
        QCOMPARE(written, r.outputs);

        // Writing the result puts every column into the record and leaves the inputs alone.
        ValuesRecord stored = values;
        // Starts from a copy of the inputs, so the two loops below can tell columns that were
        // added from columns that were already there.
        result.applyTo(stored);
        for (const QString& c : r.inputs)
            QCOMPARE(stored.value(c), QVariant(2.0));
        for (const rules::ColumnValue& c : result.columns)
            QCOMPARE(stored.value(c.column), c.value);
    }
    // The lookup wants the full name with the same capitals: an empty name, a lower-case one and
    // the last word of a real view all give nullptr.
    QCOMPARE(rules::ruleForView(QString()), nullptr);
    QCOMPARE(rules::ruleForView("perfil direito"), nullptr);
    QCOMPARE(rules::ruleForView("Ventral"), nullptr);
}

// Eight bounds with five values around each make forty rows. The pairs hold the index of the
// derived value and the bound: head 0 and 1.5, tubercle 0 and 1, lordosis 1 and 7.5, hip 0 and 7.
// Seventeen digits in the row name keep neighbouring doubles apart.
void TestRules::normalRangeMatchesProfileClassification_data()
{
    QTest::addColumn<int>("derived"); // index into the profile's derived values
    QTest::addColumn<double>("value");

    // Each profile bound, the written values on either side of it, and the doubles next to it.
    const QList<QPair<int, double>> bounds{{0, 0}, {0, 1.5}, {1, 0}, {1, 1},
                                           {2, 1}, {2, 7.5}, {3, 0}, {3, 7}};
    for (const auto& [derived, bound] : bounds)
        for (double value : {writtenBelow(bound), below(bound), bound, above(bound), writtenAbove(bound)})
            QTest::addRow("%s %.17g", qPrintable(kRightProfileOutputs[derived]), value) << derived << value;
}

// The comparison of exams calls a value normal exactly where the profile classification does.
void TestRules::normalRangeMatchesProfileClassification()
{
    QFETCH(int, derived);
    QFETCH(double, value);

    // With the apex at 0, the derived values are p, c, −l and q.
    QVariantList inputs{0.0, 0.5, 0.5, -3.0, 1.0};
    // Index 0 is the apex, so derived value i comes from input i + 1. The lordosis is 0 - l, hence
    // the changed sign: to get 7.5 its input must be -7.5.
    inputs[derived == 2 ? 3 : derived + 1] = derived == 2 ? -value : value;
    const rules::RuleResult result = rules::perfilDireito(record(kRightProfileInputs, inputs), kBrazil);
    const rules::ProfileClassification& c = *result.classification;
    const QString text = QList<QString>{c.head, c.tubercle, c.lordosis, c.hip}[derived];
    // Recognises a normal fragment by its wording. "dentro dos" occurs in the normal texts of
    // head, tubercle and lordosis, "bem posicionado" in that of the hip. An empty fragment, as for
    // a head at 0, counts as not normal.
    const bool classifiedNormal =
        text.contains(QStringLiteral("dentro dos")) || text.contains(QStringLiteral("bem posicionado"));

    const auto range = rules::normalRange(kRightProfileOutputs[derived]);
    QVERIFY(range);
    // The comparison judges the value as stored.
    QCOMPARE(range->contains(result.value(kRightProfileOutputs[derived]).toDouble()), classifiedNormal);
}

// Rows for changeOf(), which compares two stored values by their distance from the column's normal
// range. Moving closer is Better, moving away is Worse, and two values inside the range, or
// equally far from it, are Unchanged.
void TestRules::changeTowardsNormal_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QVariant>("after");
    QTest::addColumn<rules::Change>("change");

    using rules::Change;
    const QString head = QStringLiteral("AVL_PavilhaoAuditivo");
    // 1.5 has distance 0 from the range and still is not in it, so distance alone cannot decide:
    // going inside must count as an improvement. The value is taken as it is here, without the
    // rounding the rules apply to their inputs.
    QTest::newRow("into the range at its excluded bound")
        << head << QVariant(1.5) << QVariant(below(1.5)) << Change::Better;
    QTest::newRow("out of the range onto its excluded bound")
        << head << QVariant(below(1.5)) << QVariant(1.5) << Change::Worse;
    // Both values are outside. 2.0 is 0.5 past the bound and 1.5 sits right on it, so the head has
    // come nearer.
    QTest::newRow("outside, nearer") << head << QVariant(2.0) << QVariant(1.5) << Change::Better;
    QTest::newRow("outside, farther") << head << QVariant(-1.0) << QVariant(-2.0) << Change::Worse;
    // Movement inside the range is not graded, even though 1.4 is much closer to the bound than
    // 0.2.
    QTest::newRow("normal both times") << head << QVariant(0.2) << QVariant(1.4) << Change::Unchanged;
    QTest::newRow("head at zero is not normal") << head << QVariant(0.0) << QVariant(0.1) << Change::Better;
    // Zero belongs to the tubercle's range but not to the head's, so the same starting value gives
    // opposite judgements in these two rows. The left-side column name must find the same range as
    // the right.
    QTest::newRow("tubercle at zero is normal")
        << QStringLiteral("AVL_AcromioPerfil_E") << QVariant(0.0) << QVariant(-0.1) << Change::Worse;
    QTest::newRow("lordosis leaving at the top")
        << QStringLiteral("AVL_LordoseLombar") << QVariant(7.4) << QVariant(7.5) << Change::Worse;
    // 8.4 is 0.9 above 7.5, and 0.1 is 0.9 below 1. In doubles the first distance comes out
    // slightly larger than the second, and this must not be reported as an improvement.
    QTest::newRow("as far below the range as above it before")
        << QStringLiteral("AVL_LordoseLombar") << QVariant(8.4) << QVariant(0.1) << Change::Unchanged;
    QTest::newRow("symmetry reached")
        << QStringLiteral("DiferencaAcromio") << QVariant(0.02) << QVariant(0.0) << Change::Better;
    // Where symmetry is the norm the range is the single value 0, so 2 and -2 are equally far from
    // it and swapping sides changes nothing.
    QTest::newRow("asymmetry swapping sides, as large")
        << QStringLiteral("Diferenca_Escapula") << QVariant(2.0) << QVariant(-2.0) << Change::Unchanged;
    QTest::newRow("flexion nearer 90 degrees")
        << QStringLiteral("Diferenca_Espinha_Torax") << QVariant(-0.1) << QVariant(0.05) << Change::Better;
    // A raw measurement has no normal range, so a change in it is neither good nor bad.
    QTest::newRow("a height the rules do not judge")
        << QStringLiteral("AcromioDireito") << QVariant(1.4) << QVariant(1.5) << Change::Unjudged;
    // With one exam empty there is nothing to compare, even for a column that has a range.
    QTest::newRow("empty before") << head << QVariant() << QVariant(1.0) << Change::Unjudged;
    QTest::newRow("empty after") << head << QVariant(3.0) << QVariant() << Change::Unjudged;
}

void TestRules::changeTowardsNormal()
{
    QFETCH(QString, column);
    QFETCH(QVariant, before);
    QFETCH(QVariant, after);
    QFETCH(rules::Change, change);

    const auto optional = [](const QVariant& v) {
        return v.isValid() ? std::optional(v.toDouble()) : std::nullopt;
    };
    QCOMPARE(rules::changeOf(column, optional(before), optional(after)), change);
}

// The tests need no window system, so the main function creates a QCoreApplication. The include
// after it brings in the meta-object code, which is needed because the Q_OBJECT class is defined
// in a source file and not in a header.
QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
