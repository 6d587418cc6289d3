#pragma once

// The stored answer of any question, read and scored without a screen. The
// type byte (bit 7 ignored) chooses the kind; each kind's own header holds
// the typed forms of its data, correct answer and answer state. A state that
// is empty or damaged is no answer: it scores 0, reviews as "" and counts
// as empty. A question whose own data are damaged scores 0 as well.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace zel {

class TQuestion;
class TStream;

// The whole of a stored state (or correct answer) handed over as a stream,
// for the typed decoders; empty for none. The stream is left at its start.
QByteArray StoredStateBytes(TStream* AStream);

// A rectangle of a picture question by its four stored edges (left, top,
// right, bottom: four int32), in picture pixels.
struct TKindRect {
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Right = 0;
    qint32 Bottom = 0;

    // Left and top inside, right and bottom outside.
    bool Contains(qint32 AX, qint32 AY) const { return AX >= Left && AX < Right && AY >= Top && AY < Bottom; }
    friend bool operator==(const TKindRect&, const TKindRect&) = default;
};

// A question's typed forms decoded once, for reading many stored states of
// it (a session, a history): the same answers as the functions below.
// Damaged question data, or a kind not wired here, read every state as no
// answer.
class TStoredAnswerReader {
public:
    explicit TStoredAnswerReader(const TQuestion& AQuestion);
    ~TStoredAnswerReader();
    TStoredAnswerReader(TStoredAnswerReader&&) noexcept;
    TStoredAnswerReader& operator=(TStoredAnswerReader&&) noexcept;

    int Score(const QByteArray& AState) const;
    QString Review(const QByteArray& AState) const;
    bool IsEmpty(const QByteArray& AState) const { return Review(AState).isEmpty(); }
    // False for a kind not wired here or damaged question data.
    bool CanRead() const { return FForms != nullptr; }

private:
    struct TForms;
    std::unique_ptr<TForms> FForms;
};

// Points earned by the stored state, 0 for no answer.
int ScoreStoredAnswer(const TQuestion& AQuestion, const QByteArray& AState);
// The review-list text of the stored state, as the kind's view shows it.
QString ReviewStoredAnswer(const TQuestion& AQuestion, const QByteArray& AState);
// Whether the stored state holds no answer (empty, damaged, or untouched).
bool StoredAnswerIsEmpty(const TQuestion& AQuestion, const QByteArray& AState);
// Whether the kind of the type byte is scored by the dispatcher.
bool StoredAnswerIsScorable(quint8 AType);

// Runs ADecode and turns a short read into the invalid-format error: every
// decoder of question data raises that one error for damage.
void DecodeQuestionBytes(const std::function<void()>& ADecode);
// Runs ADecode over a state and answers false for any damage (a short read,
// an invalid-format error, or ADecode answering false).
bool DecodeStateBytes(const std::function<bool()>& ADecode);

}  // namespace zel
