#pragma once

#include <QString>
#include <QStringList>

namespace zel {

// Fills "%s" and "%d" of a localized text with the arguments in order. A
// translation is outside input: it is never a printf format, a missing
// argument leaves its specifier empty, extra arguments are dropped, "%%"
// is one percent sign and any other "%" stays as it is.
QString FormatText(const QString& AText, const QStringList& AArguments);

}  // namespace zel
