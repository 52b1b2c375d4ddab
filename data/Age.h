#pragma once

#include <QDate>
#include <QString>

// The client's age in completed years on the reference date: the difference of the years, less one
// while the reference day and month come before the birth day and month (a 29 February birthday is
// reached on 1 March in other years). A birth after the reference gives a negative number.
int completedYears(const QDate& birth, const QDate& reference);

// The age rule of the system: both texts "dd/mm/yyyy"; a text that is no valid date raises the
// invalid-date error.
int ConfereIdade(const QString& nascimento, const QString& data);
