#include "data/ClientSearch.h"

#include "platform/dataset/Database.h"
#include "platform/dataset/NameCollation.h"

QStringList searchWords(const QString& typed)
{
    return foldForSearch(typed).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

ClientSearch clientSearch(const Database& db, const QString& typed)
{
    ClientSearch search;
    search.sql << QStringLiteral("Select Codigo,Nome") << QStringLiteral("From Clientes");
    // A blank before the name makes the start of every word follow a blank.
    const QString name = QStringLiteral("' ' || ") + db.searchFolded(QStringLiteral("Nome"));
    const QStringList words = searchWords(typed);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString parameter = QStringLiteral("Palavra%1").arg(i + 1);
        search.sql << QStringLiteral("%1 %2 Like :%3")
                          .arg(i == 0 ? QStringLiteral("Where") : QStringLiteral("And"), name, parameter);
        search.parameters.append({parameter, QStringLiteral("% ") + words[i] + QLatin1Char('%')});
    }
    search.sql << QStringLiteral("Order By Nome");
    return search;
}
