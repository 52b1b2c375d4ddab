#pragma once

#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <memory>

class Database;
class DataSet;
class Query;

// Reading exams straight from the store, for what is made of them without a window.
namespace storereads {

// An open query; its parameters are given as texts.
std::unique_ptr<Query> openQuery(Database& db, const QStringList& sql,
                                 const QList<QPair<QString, QString>>& params = {});

// A column of the current row by its kind: numbers as doubles, dates as QDate, anything else as its
// text; an empty value, or no row, gives a null QVariant.
QVariant valueOf(const DataSet& set, const QString& column);

} // namespace storereads
