#pragma once

#include "platform/dataset/Schema.h"

// The eleven tables of the system, in the order they are opened.
const QList<TableDef>& aprumetaTables();

// The six views of an exam, in the order their photograph records are created.
const QStringList& viewNames();
