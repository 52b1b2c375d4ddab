#include "workspace/ExamPostures.h"

#include "exam/ExamSession.h"

exam::ExamPostures examPostures(Database& db, int exam)
{
    return exam::ExamSession(db).postures(exam);
}

PostureSource storedPostures(Database& db)
{
    return [&db](int exam) { return examPostures(db, exam); };
}
