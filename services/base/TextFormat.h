#pragma once

#include <QString>
#include <QStringList>

namespace zel {

// Fills "%s" and "%d" of a localized text with the arguments in order. A
// translation is outside input: it is never a printf format, a missing
// argument leaves its specifier empty, extra arguments are dropped, "%%"
// is one percent sign and any other "%" stays as it is.
QString FormatText(const QString& AText, const QStringList& AArguments);

// AValue written as the language the program shows writes numbers, its
// digits grouped ("2,000,000" in English, "2 000 000" in Russian); a
// language no locale knows writes them as English does.
QString LocalizedNumber(qint64 AValue);

// A file filter written "Name (*.a;*.b)|*.a;*.b|..." as a file dialog's
// filter list. The dialog reads the patterns in the brackets, separated by
// blanks: the ones after each bar are put there, so a name that lists them
// with semicolons still finds its files.
QString DialogFilterOf(const QString& APipeFilter);

}  // namespace zel
