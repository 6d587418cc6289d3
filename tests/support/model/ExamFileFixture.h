#pragma once

// A whole exam document through a file, and a dump of everything in it for
// comparing documents that went through a file. Question records are
// compared through their generation-2 records, which hold every field and no
// random bytes.

#include <QDateTime>

#include "model/ZELLoader.h"
#include "model/ZELWriter.h"
#include "support/model/ExamTreeFixture.h"
#include "support/model/QuestionFixtures.h"

namespace zel::test {

// The document written as an exam file, in memory.
QByteArray SaveToBytes(TZELExamDocument& ADoc);
// Loads an exam file into the document (emptied first).
bool LoadFromBytes(TZELExamDocument& ADoc, const QByteArray& AFile,
                   const QString& AFileName = QStringLiteral("exam.zel"));

// ---- inner forms of question data and exhibit lists ----

// The designer's exhibit list (pair 4) in the form of the generation: plain
// for ZEL2 files, scrambled in the write mode's pair for ZEL30 files.
QByteArray ExhibitsForVersion(const QByteArray& AList, int ACount, int AVersion);

// A copy of the question through its generation-2 record.
std::unique_ptr<TQuestion> CopyQuestion(TQuestion& AQuestion);

// Rewrites the question's scrambled data, whose prefixes are in the pair
// of AReadMode, in the plain form.
void ToPlainForm(TQuestion& AQuestion, int AReadMode);

// Rewrites the designer's data (pair 4) in the inner form a file of the
// version holds: plain for ZEL2 files, the write mode's pair for ZEL30.
void ToInnerFormOfVersion(TQuestion& AQuestion, int AVersion);

// Digest of a question's plain generation-2 record: its content without
// random bytes. AReadMode is the pair its scrambled data are in.
QString QuestionDigest(TQuestion& AQuestion, int AReadMode = 4);

QString Digest(const QByteArray& ABytes);

void DumpHolder(TTreeNodeHolder& AHolder, const QString& AIndent, QStringList& ALines);

// A moment as stored: whole seconds in UTC; an unset date is day 0 of the
// stored date scale.
qint64 StoredMoment(const QDateTime& ADate, const QDateTime& ATime);

QStringList DumpAll(TZELExamDocument& ADoc);

// The nine question types in every field, as a third exam.
constexpr quint8 EveryQuestionType[] = {0, 1, 2, 3, 4, 5, 7, 8, 9};

void AddEveryKindExam(TZELExamDocument& ADoc);

void FillHeaderParts(TZELExamDocument& ADoc);

// A fill-in-the-blank question with one exhibit picture of ASize bytes,
// pseudo-random from ASeed, added to AParent.
void AddPictureQuestion(TZELExamDocument& ADoc, TZELQuestionContainer* AParent, qint64 ASize, unsigned ASeed);

}  // namespace zel::test
