#include "services/base/TextFormat.h"

namespace zel {

QString FormatText(const QString& AText, const QStringList& AArguments) {
    QString result;
    result.reserve(AText.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        if (c != QLatin1Char('%') || i + 1 >= AText.size()) {
            result += c;
            continue;
        }
        const QChar spec = AText[i + 1];
        if (spec == QLatin1Char('s') || spec == QLatin1Char('d')) {
            if (next < AArguments.size())
                result += AArguments[next];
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

}  // namespace zel
