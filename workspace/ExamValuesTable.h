#pragma once

#include "workspace/ExamPostures.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Database;

// The exams as a table for spreadsheets and statistics tools: one row per exam with the client, the
// age at the exam, the date, the evaluation number and evaluator, then every landmark value, every
// derived value, every postural angle and every report text of the six views.
struct ExamValuesTable
{
    QStringList header; // the client and exam headings, then the value columns by their names
    // Numbers as doubles, dates as QDate, texts as QString; an empty value is a null QVariant.
    QList<QVariantList> rows;
};

// The exams of one client (`client` is its code), or of every client when empty, by client code and
// then exam number. The angles come from each exam's postures, as stored unless `postures` is given.
ExamValuesTable readExamValues(Database& db, const QString& client = {}, PostureSource postures = {});

enum class CsvStyle
{
    Brazilian, // UTF-8 with a byte-order mark, ";" between fields, "," before decimals
    C,         // UTF-8, "," between fields, "." before decimals
};

// RFC 4180 text: the Brazilian style heads the value and angle columns with caption, view and unit, the
// C style with their names; texts quoted with inner quotes doubled (line breaks kept inside the quotes) and
// an apostrophe before one that starts like a formula, numbers in their text form with at most 15 significant
// digits, dates "dd/mm/yyyy", rows ended by CR LF.
QByteArray toCsv(const ExamValuesTable& table, CsvStyle style);
