#pragma once

#include <QString>

// A libpq connection string as it may be shown or printed: the password, in either the key=value
// form or a postgresql:// URI (user:password@ and ?password=), replaced by "***". A string that
// cannot be read to the end is cut where reading stopped, so nothing after it is shown.
QString shownConnection(const QString& connectionInfo);
