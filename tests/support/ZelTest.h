#pragma once

// Common include of every test: GoogleTest (without GoogleMock, which no
// test needs and every test would pay for) plus printers for Qt types so that
// failed expectations show readable values.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>
#include <string>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& AValue, std::ostream* AOut) { *AOut << '"' << AValue.toStdString() << '"'; }
inline void PrintTo(const QByteArray& AValue, std::ostream* AOut) { *AOut << AValue.toHex(' ').toStdString(); }
inline void PrintTo(const QStringList& AValue, std::ostream* AOut) {
    *AOut << '[' << AValue.join(QStringLiteral(", ")).toStdString() << ']';
}
QT_END_NAMESPACE

namespace zel::test {

// A folder that lives for the whole test run (the data and config folders
// point into it).
QString RunTempDir();

// A check of process-wide state that runs after every test: it returns an
// empty text when all is well, else what is wrong (the test then fails) and
// puts the state right for the next test. Register before the tests run.
using TProcessStateCheck = std::function<std::string()>;
void AddProcessStateCheck(TProcessStateCheck ACheck);

// A text written in the source as UTF-8, as the language packs hold it.
inline QString L(const char* AText) { return QString::fromUtf8(AText); }

// The keyboard letter of a caption, lower-cased: the one after a single
// "&"; none for "&&".
inline QChar MnemonicOf(const QString& AText) {
    for (qsizetype i = 0; i + 1 < AText.size(); ++i) {
        if (AText[i] != u'&')
            continue;
        if (AText[i + 1] != u'&')
            return AText[i + 1].toLower();
        ++i;
    }
    return QChar();
}

// Bytes from a list of values 0..255, for exact layout checks.
inline QByteArray Bytes(std::initializer_list<int> AValues) {
    QByteArray result;
    for (int v : AValues)
        result.append(static_cast<char>(v));
    return result;
}

}  // namespace zel::test
