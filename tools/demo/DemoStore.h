#pragma once

#include <QList>
#include <QString>

class Database;

// The demonstration data of a new store: what a clinic that has used the program for a while has,
// made through the exam session exactly as the program makes it. Two clients with their contacts; the
// first with two exams a few months apart, photographed, measured from their markers, evaluated and
// stamped; the second with one exam photographed and not yet measured.
namespace demo {

inline const QString kClient = QStringLiteral("MARIA APARECIDA DOS SANTOS");
inline const QString kOtherClient = QStringLiteral("JOÃO PEDRO OLIVEIRA");

struct DemoContents
{
    int client = 0;
    QList<int> exams; // the first client's, oldest first
    int otherClient = 0;
    int otherExam = 0;
};

// Fills a store that has no client yet; a store with clients is refused with AppError and left as it
// was, so demonstration data never mixes with a clinic's own.
DemoContents fillDemoStore(Database& db, const QString& evaluator);

} // namespace demo
