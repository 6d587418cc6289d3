// Scoring a 2,000-question session from its stored answer states with the
// typed answers alone (no view, no screen), against decoding the same
// states with the same decoders and no scoring. Each question's own forms
// are decoded once, as a session holds its questions while it scores.

#include "BenchRatio.h"

#include "model/FillInTheBlankKind.h"
#include "model/HotAreaKind.h"
#include "model/MultipleChoiceKind.h"
#include "model/PointAndShootKind.h"
#include "model/QuestionKinds.h"
#include "model/SelectAndPlaceKind.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"

#include <QGuiApplication>

#include <memory>
#include <random>
#include <vector>

using namespace zel;

namespace {

// Both benchmarks walk this many stored states per iteration.
constexpr int kQuestions = 2000;

// Writes each value with WriteStreamInteger in order and returns the bytes; the question data and
// correct answers below are built this way.
QByteArray Ints(std::initializer_list<qint32> AValues) {
    TMemoryStream stream;
    for (qint32 v : AValues)
        WriteStreamInteger(v, stream);
    return stream.Bytes();
}

// One question owned together with its encoded answer state.
struct TSessionItem {
    std::unique_ptr<TQuestion> Question;
    QByteArray State;
};

// Six kinds in turn, each answered in one of a few ways.
struct TSession {
    // Items, Readers and Places share indexes: entry i of each belongs to the same question.
    std::vector<TSessionItem> Items;
    std::vector<TStoredAnswerReader> Readers;
    // What the floor needs to decode a state: the counts and places.
    std::vector<TSelectAndPlaceQuestionForm> Places;

    TSession() {
        // A fixed seed gives the same kinds, answers and complexities on every run, so the two
        // benchmarks see identical input.
        std::mt19937 random(20261213);
        // Shared by every hot-area question.
        const QByteArray areas = Ints({8, 0, 0, 10, 10, 20, 0, 30, 10, 40, 0, 50, 10, 60, 0, 70, 10, 0, 20, 10, 30,
                                       20, 20, 30, 30, 40, 20, 50, 30, 60, 20, 70, 30});
        // A count of 6, then for each entry one byte (1 for the first three, 2 for the last three)
        // and five integers; for example i = 2 adds byte 1 and then 0, 40, 0, 55, 15.
        QByteArray places = Ints({6});
        for (int i = 0; i < 6; ++i)
            places += QByteArray(1, char(i < 3 ? 1 : 2)) + Ints({0, i * 20, 0, i * 20 + 15, 15});
        for (int n = 0; n < kQuestions; ++n) {
            const quint8 kinds[] = {qtSingleChoice, qtMultipleChoice, qtFillInTheBlank,
                                    qtHotArea,      qtSelectAndPlace, qtPointAndShoot};
            // Kinds follow n % 6, so of 2,000 questions the first two kinds get 334 each and the
            // other four get 333.
            const quint8 kind = kinds[n % 6];
            auto question = CreateQuestionOfType(kind);
            question->ComplexityLevel = 1 + int(random() % 9);
            QByteArray state;
            switch (kind) {
            case qtSingleChoice:
            case qtMultipleChoice: {
                // Single and multiple choice share one class and differ only in the correct string
                // ("C" against "AD"), each with 5 choices.
                auto& choice = dynamic_cast<TMultipleChoiceQuestion&>(*question);
                choice.ChoiceCount = 5;
                choice.SetCorrectAnswerString(kind == qtSingleChoice ? QStringLiteral("C") : QStringLiteral("AD"));
                TMultipleChoiceAnswer answer = TMultipleChoiceAnswer::Unanswered(5);
                // The choice order is shuffled with the same generator, and the response is one of
                // five, the empty one among them.
                std::shuffle(answer.Order.begin(), answer.Order.end(), random);
                const char* responses[] = {"A", "AB", "C", "BD", ""};
                answer.Response = QString::fromLatin1(responses[random() % 5]);
                state = answer.Encode();
                break;
            }
            case qtFillInTheBlank: {
                auto& blank = dynamic_cast<TFillInTheBlankQuestion&>(*question);
                blank.SetRightAnswerCount(3);
                TFillInTheBlankCorrectAnswer correct;
                correct.Answers = {QStringLiteral("New York"), QStringLiteral("NYC"), QStringLiteral("Big Apple")};
                blank.CorrectAnswerData().SetBytes(correct.Encode(blank.DataCodec()));
                // The responses differ from the accepted answers in case and spacing, and one of
                // them matches none.
                const char* responses[] = {"  new   york ", "Boston", "nyc", "big apple"};
                state = TFillInTheBlankAnswer{QString::fromLatin1(responses[random() % 4])}.Encode();
                break;
            }
            case qtHotArea: {
                question->QuestionData().SetBytes(areas);
                THotAreaCorrectAnswer correct;
                for (int i = 0; i < 8; ++i)
                    correct.Flags.push_back(i % 3 == 0);
                question->CorrectAnswerData().SetBytes(correct.Encode());
                THotAreaAnswer answer = THotAreaAnswer::Unanswered(8);
                for (int i = 0; i < 8; ++i)
                    answer.Checked[static_cast<size_t>(i)] = random() % 2;
                answer.Activity = true;
                state = answer.Encode();
                break;
            }
            case qtSelectAndPlace: {
                question->QuestionData().SetBytes(places);
                question->CorrectAnswerData().SetBytes(Ints({6, -1, -1, -1, 2, 0, 1}));
                const TSelectAndPlaceData data = TSelectAndPlaceData::Decode(places);
                TSelectAndPlaceAnswer answer = TSelectAndPlaceAnswer::Unanswered(data);
                // Move each object to its own target or to the next one.
                const int shift = int(random() % 3);
                // Object o leaves slot o and goes to slot 3 + (o + shift) % 3: with shift 1,
                // object 0 goes to slot 4, object 1 to slot 5 and object 2 to slot 3.
                for (int object = 0; object < 3; ++object) {
                    answer.Holdings[static_cast<size_t>(object)] = -1;
                    answer.Holdings[static_cast<size_t>(3 + (object + shift) % 3)] = object;
                }
                answer.Activity = true;
                state = answer.Encode();
                break;
            }
            // Point-and-shoot: the aim box spans from 12 before to 13 after the point on each
            // axis, so X = 40 gives 28 to 53.
            default: {
                question->CorrectAnswerData().SetBytes(Ints({10, 10, 50, 50}));
                TPointAndShootAnswer answer;
                answer.X = int(random() % 80);
                answer.Y = int(random() % 80);
                answer.AimLeft = answer.X - 12;
                answer.AimTop = answer.Y - 12;
                answer.AimRight = answer.X + 13;
                answer.AimBottom = answer.Y + 13;
                answer.Activity = true;
                state = answer.Encode();
                break;
            }
            }
            // The reader and the decoded places are made from the question before it is moved into
            // Items.
            Readers.emplace_back(*question);
            // Only select-and-place questions get decoded places; the cast there is of a question
            // created as select-and-place, and every other kind stores an empty form.
            Places.push_back(kind == qtSelectAndPlace
                                 ? TSelectAndPlaceQuestionForm::Decode(dynamic_cast<TImageQuestion&>(*question))
                                 : TSelectAndPlaceQuestionForm());
            Items.push_back({std::move(question), state});
        }
    }
};

// Built on first use and shared, so neither benchmark pays for building 2,000 questions.
const TSession& Session() {
    static const TSession session;
    return session;
}

// Each state is scored by the reader made from its own question, and the scores are summed.
void BM_ScoreSessionFromStates(benchmark::State& AState) {
    const TSession& session = Session();
    for (auto _ : AState) {
        int total = 0;
        for (size_t i = 0; i < session.Items.size(); ++i)
            total += session.Readers[i].Score(session.Items[i].State);
        benchmark::DoNotOptimize(total);
    }
}

// The same states through the same decoders, nothing scored.
void BM_DecodeSessionStates(benchmark::State& AState) {
    const TSession& session = Session();
    for (auto _ : AState) {
        int decoded = 0;
        for (size_t i = 0; i < session.Items.size(); ++i) {
            const TSessionItem& item = session.Items[i];
            // Each decoder is given the same counts the session built: 5 choices, 8 hot areas and,
            // for select-and-place, the places decoded at setup.
            switch (item.Question->QuestionKindType()) {
            case qtSingleChoice:
            case qtMultipleChoice:
                decoded += TMultipleChoiceAnswer::Decode(item.State, 5).has_value();
                break;
            case qtFillInTheBlank:
                decoded += TFillInTheBlankAnswer::Decode(item.State).has_value();
                break;
            case qtHotArea:
                decoded += THotAreaAnswer::Decode(item.State, 8).has_value();
                break;
            case qtSelectAndPlace:
                decoded += TSelectAndPlaceAnswer::Decode(item.State, session.Places[i].Data, true).has_value();
                break;
            default:
                decoded += TPointAndShootAnswer::Decode(item.State).has_value();
                break;
            }
        }
        benchmark::DoNotOptimize(decoded);
    }
}

// Microseconds, since one pass over 2,000 states is short.
BENCHMARK(BM_ScoreSessionFromStates)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeSessionStates)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return zel::bench::RunBenchProgram<QGuiApplication>(
        argc, argv, {},
        [](const zel::bench::TRatioReporter& AReporter) {
            // The printed ratio is the scoring time over the decode-only floor.
            AReporter.PrintRatio("scoring a 2,000-question session from stored states", "BM_ScoreSessionFromStates",
                                 "BM_DecodeSessionStates");
        });
}
