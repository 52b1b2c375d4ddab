#include "registers/ClientSearch.h"

#include "platform/dataset/Query.h"

void prepareClientSearch(Query& query)
{
    query.setSql({QStringLiteral("Select Codigo,Nome"), QStringLiteral("From Clientes"),
                  QStringLiteral("Where Upper(Nome) Like Upper(:VarNome)"), QStringLiteral("Order By Nome")});
}

void runClientSearch(Query& query, const QString& typed)
{
    query.close();
    query.setParam(QStringLiteral("VarNome"), typed + QLatin1Char('%'));
    query.prepare();
    query.open();
}
