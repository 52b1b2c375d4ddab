#pragma once

#include "exam/ExamAngles.h"

#include <functional>

class Database;

// The points and references stored with an exam's photographs, each view's by its name. The one place
// that reads them: everything else takes the postures as they are given.
exam::ExamPostures examPostures(Database& db, int exam);

// Where a reader of many exams takes each one's postures from; examPostures() in the program.
using PostureSource = std::function<exam::ExamPostures(int exam)>;
PostureSource storedPostures(Database& db);
