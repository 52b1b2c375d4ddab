#include "data/Age.h"

#include "core/TextForm.h"

int completedYears(const QDate& birth, const QDate& reference)
{
    int years = reference.year() - birth.year();
    if (reference.month() < birth.month() ||
        (reference.month() == birth.month() && reference.day() < birth.day()))
        --years;
    return years;
}

int ConfereIdade(const QString& nascimento, const QString& data)
{
    const QDate birth = parseDate(nascimento);
    const QDate reference = parseDate(data);
    return completedYears(birth, reference);
}
