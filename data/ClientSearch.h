#pragma once

#include <QList>
#include <QPair>
#include <QStringList>

class Database;

// The client name search. Every word typed must begin some word of the name, in any order, with
// case and accents set aside ("maria jose" and "silva" both find "MARIA JOSÉ DA SILVA"); a "%" or
// "_" typed acts as a wildcard within its word. Nothing typed lists every client. Rows come in name
// order with the columns Codigo and Nome.
struct ClientSearch
{
    QStringList sql;                           // the statement, line by line
    QList<QPair<QString, QString>> parameters; // name (without the colon) and value
};
ClientSearch clientSearch(const Database& db, const QString& typed);

// The words of a typed text as the search compares them.
QStringList searchWords(const QString& typed);
