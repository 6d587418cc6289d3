#pragma once

// Test-only writers of the exam-file versions this system reads but no
// longer writes (11, 21, 22, 31 to 34, 50 to 54, 60, 61, 62), so that every
// reading path meets files we made ourselves. They write a document the way
// the writers of each generation laid it out: header form, string and blob
// encodings, scramble pair, question prefixes and the inner form of question
// data.

#include <QByteArray>
#include <QString>

#include "support/model/ExamFileFixture.h"

namespace zel::test {

// The readable versions other than the current one.
const QList<int>& OldFileVersions();

// Writes the document as a file of AVersion. The current key block becomes
// the file's (versions with a key block); question orders (54 and above)
// are the questions' positions.
QByteArray WriteOldExamFile(TZELExamDocument& ADoc, int AVersion);

// The encrypted item forms of the older versions.
void WriteKeyXorBlob40(const QByteArray& AContent, TStream& ADest);
void WriteAesBlob60(const QByteArray& AContent, TStream& ADest);
void WriteVersionBlob(const QByteArray& AContent, TStream& ADest, int AVersion);
void WriteVersionString(const QString& AText, TStream& ADest, int AVersion);

// Keeps the write scramble mode of a scope.
class TWriteModeScope {
public:
    explicit TWriteModeScope(int AMode) : FSaved(WriteScrambleMode()) { SetWriteScrambleMode(AMode); }
    ~TWriteModeScope() { SetWriteScrambleMode(FSaved); }
    TWriteModeScope(const TWriteModeScope&) = delete;
    TWriteModeScope& operator=(const TWriteModeScope&) = delete;

private:
    int FSaved;
};

}  // namespace zel::test
