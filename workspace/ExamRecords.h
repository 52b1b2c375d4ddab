#pragma once

#include "workspace/ExamReports.h"

class Database;

// What the printouts show of an exam, read straight from the store: the client of its exam record,
// the date its photograph records carry, every column of its values record (texts in their text
// form, evaluation photographs as PNG), and the installation's web address. Throws AppError for an
// exam that does not exist.
ExamReportData readExamReportData(Database& db, const QString& exam, const QString& webAddress);

// The evaluation photograph of a values record as the printouts carry it: the record's bitmap,
// losslessly compressed; empty when the record holds none.
QByteArray printablePicture(const QByteArray& blob);
