/*
 * Text helpers for localized output. FormatText fills specifiers in a single left-to-right pass,
 * LocalizedNumber groups the digits the way the shown language does, and DialogFilterOf rewrites a
 * bar-separated filter into Qt's list of filters.
 */
#include "services/base/TextFormat.h"

#include "services/base/LocalizationStore.h"
#include "services/base/QtTranslations.h"

#include <QLocale>

namespace zel {

QString FormatText(const QString& AText, const QStringList& AArguments) {
    QString result;
    result.reserve(AText.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        // A "%" as the last character has no specifier after it and is copied as it is.
        if (c != QLatin1Char('%') || i + 1 >= AText.size()) {
            result += c;
            continue;
        }
        const QChar spec = AText[i + 1];
        if (spec == QLatin1Char('s') || spec == QLatin1Char('d')) {
            if (next < AArguments.size())
                result += AArguments[next];
            // next advances even past the last argument, so later specifiers stay empty. Example:
            // "%s of %d" with ["3"] gives "3 of ".
            ++next;
            ++i;
        } else if (spec == QLatin1Char('%')) {
            result += QLatin1Char('%');
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}

QString LocalizedNumber(qint64 AValue) {
    std::optional<QLocale> locale;
    if (const TLocalizationStore* store = GlobalLocalizationStore())
        locale = QtLocaleOfLanguage(ShownLanguageTitle(*store));
    QLocale shown = locale.value_or(QLocale(QLocale::English, QLocale::UnitedStates));
    // Clears OmitGroupSeparator so the digits are always grouped.
    shown.setNumberOptions(shown.numberOptions() & ~QLocale::OmitGroupSeparator);
    return shown.toString(AValue);
}

QString DialogFilterOf(const QString& APipeFilter) {
    const QStringList parts = APipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Names and patterns are read in pairs, and a trailing name without patterns is dropped.
    // Example: "Text (*.txt)|*.txt;*.log" gives "Text (*.txt *.log)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        filters.append(parts[i].section(QLatin1Char('('), 0, 0).trimmed() + QStringLiteral(" (") +
                       patterns.join(QLatin1Char(' ')).trimmed() + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

}  // namespace zel
