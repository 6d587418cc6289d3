/*
 * Turns parsed questions, or the questions of another exam file read through a reader, into
 * questions of the open exam document. For a parsed source, ImportParsed makes one container.
 * AddParsedQuestions then gives each question its warnings and charges its pictures to a
 * per-import budget, ConvertQuestion encodes its rich text, answer map and exhibits into byte
 * layouts, and AddToContainer hands it over. For an exam file, ImportZEL maps styles and sections,
 * then walks exams, question sets and questions by row, taking only the rows the check list
 * selects. FAddedExam and FAddedSections record what a parsed import made, so that a refused or
 * cancelled run can be undone.
 */
#include "import/ImportProcessor.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QXmlStreamReader>

#include "import/ImportPictureBudget.h"
#include "import/RTFExamParser.h"
#include "import/ZELImportParser.h"
#include "model/FillInTheBlankKind.h"
#include "model/HotAreaKind.h"
#include "model/MultipleChoiceKind.h"
#include "model/SelectAndPlaceKind.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELReader.h"
#include "model/ZELReferenceObjects.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"
#include "platform/WorkPoll.h"
#include "services/base/TextFormat.h"

namespace zel {

namespace {

// The form every question made from a parsed source is written in: blocks
// behind scrambled lengths.
constexpr int kImportFormatVersion = 34;

// A small element tree of an answer map.
struct TMapNode {
    QString Name;
    QString Text;
    // Children are held by value and read through Child, which returns a pointer into this vector.
    std::vector<TMapNode> Children;
    // Linear search for the first child with that name; null when none, and a later child with the
    // same name is never reached.
    const TMapNode* Child(const QString& AName) const {
        for (const TMapNode& child : Children)
            if (child.Name == AName)
                return &child;
        return nullptr;
    }
};

// At most this many open elements, root included; adding a child at this depth makes the whole map
// unreadable.
constexpr int kMaxMapDepth = 64;

// The root element of the map text; false when there is none (no XML).
bool ReadAnswerMap(const QString& AText, TMapNode& ARoot) {
    QXmlStreamReader xml(AText.toUtf8());
    std::vector<TMapNode*> stack;
    bool haveRoot = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (stack.empty()) {
                // Only the first top-level element is taken as the root.
                if (haveRoot)
                    break;
                haveRoot = true;
                ARoot.Name = xml.name().toString();
                stack.push_back(&ARoot);
            } else {
                // The check runs before the push, so the stack holds the root plus at most 63 open
                // descendants.
                if (stack.size() >= kMaxMapDepth)
                    return false;
                // Only the innermost open element gains children, and its ancestors' vectors do
                // not change while it is open, so the pointers held in stack stay valid.
                stack.back()->Children.push_back({xml.name().toString(), {}, {}});
                stack.push_back(&stack.back()->Children.back());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (!stack.empty())
                stack.pop_back();
            // Closing the root empties the stack and ends the read, so nothing after the root
            // element is parsed or checked for errors.
            if (stack.empty())
                break;
        } else if (token == QXmlStreamReader::Characters && !stack.empty()) {
            // Text is appended to the innermost open element, so text broken by child elements or
            // entities is joined in that element.
            stack.back()->Text += xml.text();
        }
    }
    // A parse error met before the root closes makes the map unreadable, even when a root was
    // found.
    return haveRoot && !xml.hasError();
}

// Reads the first child named AName as a trimmed integer; false when the child is missing or its
// text is no integer, and in the latter case AValue holds 0 from toInt.
bool ChildInt(const TMapNode& ANode, const char* AName, qint32& AValue) {
    const TMapNode* child = ANode.Child(QString::fromLatin1(AName));
    if (!child)
        return false;
    bool ok = false;
    AValue = child->Text.trimmed().toInt(&ok);
    return ok;
}

// ---- byte layouts of the question kinds ----

// Multiple choice: question text, the choices (four empty ones when there
// are none), explanation; the answer letters as single-byte text.
void EncodeMultipleChoice(TMultipleChoiceQuestion& AQuestion, const QByteArray& AText,
                          std::vector<QByteArray> AChoices, const QByteArray& AExplanation,
                          const QString& ALetters) {
    TMultipleChoiceData data;
    data.QuestionText = AText;
    // With no choices given, four empty ones are stored, so ChoiceCount becomes 4 rather than 0.
    if (AChoices.empty())
        AChoices.resize(4);
    data.Choices = std::move(AChoices);
    data.Explanation = AExplanation;
    AQuestion.ChoiceCount = static_cast<int>(data.Choices.size());
    // The question bytes use the question's own codec, while the answer letters are encoded
    // without one.
    AQuestion.QuestionData().SetBytes(data.Encode(AQuestion.DataCodec()));
    TMultipleChoiceCorrectAnswer answer;
    answer.Letters = ALetters;
    AQuestion.CorrectAnswerData().SetBytes(answer.Encode());
}

// Fill in the blank: question text and explanation; one accepted answer.
void EncodeFillInTheBlank(TFillInTheBlankQuestion& AQuestion, const QByteArray& AText, const QByteArray& AExplanation,
                          const QString& AAnswer) {
    TFillInTheBlankData data;
    data.QuestionText = AText;
    data.Explanation = AExplanation;
    AQuestion.QuestionData().SetBytes(data.Encode(AQuestion.DataCodec()));
    // The count matches the single string stored in the answer list below.
    AQuestion.CorrectAnswerCount = 1;
    TFillInTheBlankCorrectAnswer answer;
    answer.Answers = QStringList{AAnswer};
    AQuestion.CorrectAnswerData().SetBytes(answer.Encode(AQuestion.DataCodec()));
}

struct TRect32 {
    qint32 X1, Y1, X2, Y2;
};

// Hot area: the rectangles; no stored correct answer.
void EncodeHotArea(TImageQuestion& AQuestion, const std::vector<TRect32>& ARects) {
    THotAreaData data;
    for (const TRect32& r : ARects)
        data.Areas.push_back({r.X1, r.Y1, r.X2, r.Y2});
    AQuestion.QuestionData().SetBytes(data.Encode());
    // The rectangles live in the question data only; the correct-answer stream is left empty.
    AQuestion.CorrectAnswerData().Clear();
}

// One place of a select-and-place map: a source object when Source is true, else a target, with
// its rectangle.
struct TPlace {
    bool Source = true;
    TRect32 Rect{};
};

// Select and place: the places; the answer map gives each source itself and
// each target the source that belongs on it.
void EncodeSelectAndPlace(TImageQuestion& AQuestion, const std::vector<TPlace>& APlaces,
                          const std::vector<qint32>& ATargetSources) {
    TSelectAndPlaceData data;
    // Places are stored in map order, and sources counts how many of them are sources.
    int sources = 0;
    for (const TPlace& place : APlaces) {
        data.Places.push_back({place.Source ? sppSourceObject : sppTargetPlace, 0,
                               {place.Rect.X1, place.Rect.Y1, place.Rect.X2, place.Rect.Y2}});
        sources += place.Source ? 1 : 0;
    }
    AQuestion.QuestionData().SetBytes(data.Encode());
    TSelectAndPlaceCorrectAnswer answer;
    // Holdings lists each source holding its own index, then one entry per target with the source
    // on it: two sources and one target fed by source 1 give 0, 1, 1.
    for (int i = 0; i < sources; ++i)
        answer.Holdings.push_back(i);
    for (qint32 source : ATargetSources)
        answer.Holdings.push_back(source);
    AQuestion.CorrectAnswerData().SetBytes(answer.Encode());
}

struct TExhibitFile {
    QString Name;
    quint8 Kind = 0;  // 0 GIF, 1 JPEG, 2 PNG
    QByteArray Bytes;
};

// Replaces any exhibit data the question had: each exhibit is written as a scrambled name, a kind
// byte and a scrambled blob, in list order, and ExhibitCount equals the list size.
void EncodeExhibits(TQuestion& AQuestion, const std::vector<TExhibitFile>& AExhibits) {
    TMemoryStream& data = AQuestion.ExhibitData();
    data.Clear();
    AQuestion.ExhibitCount = static_cast<int>(AExhibits.size());
    for (const TExhibitFile& exhibit : AExhibits) {
        WriteScrambledString(exhibit.Name, data);
        WriteStreamByte(exhibit.Kind, data);
        TMemoryStream bytes(exhibit.Bytes);
        WriteScrambledBlob(bytes, data);
    }
}

// The answer letters: from "A" up to the letter of the last choice.
QString FilterAnswerLetters(const QString& AAnswer, int AChoiceCount) {
    QString letters;
    // The last allowed letter is capped at Z: with 4 choices it is D, so " a, c x" gives "AC".
    // With 0 choices it falls before A and no letter passes. Duplicates are kept.
    const QChar last = QChar(u'A' + std::min(AChoiceCount, 26) - 1);
    for (const QChar c : AAnswer.trimmed().toUpper())
        if (c >= u'A' && c <= last)
            letters += c;
    return letters;
}

// Every question built from a parsed source gets kImportFormatVersion and the current write
// scramble mode before its blocks are written.
void PrepareImportedQuestion(TQuestion& AQuestion) {
    AQuestion.FormatVersion = kImportFormatVersion;
    AQuestion.ScramblePair = WriteScrambleMode();
}

// What a picture question's answer map gives: rectangles of a hot area, or
// the places and each target's source of a select-and-place question.
struct TAnswerMap {
    // amUnreadable means no root element or an XML error; amBadPlaces means a place lacks a
    // coordinate or a connection points outside the places.
    enum TStatus { amOk, amUnreadable, amBadPlaces } Status = amOk;
    std::vector<TRect32> Rects;
    std::vector<TPlace> Places;
    std::vector<qint32> TargetSources;
};

// Hot area: every child of the root, whatever its name, must carry x1, y1, x2 and y2. Select and
// place: children named m are places, with ss 0 marking a source and any other value a target;
// children named c join source index start to target index stop; other names are ignored.
TAnswerMap ReadPictureAnswerMap(const QString& AText, bool ADragDrop) {
    TAnswerMap result;
    TMapNode root;
    if (!ReadAnswerMap(AText, root)) {
        result.Status = TAnswerMap::amUnreadable;
        return result;
    }
    if (!ADragDrop) {
        for (const TMapNode& child : root.Children) {
            TRect32 r{};
            if (!ChildInt(child, "x1", r.X1) || !ChildInt(child, "y1", r.Y1) || !ChildInt(child, "x2", r.X2) ||
                !ChildInt(child, "y2", r.Y2)) {
                result.Status = TAnswerMap::amBadPlaces;
                return result;
            }
            result.Rects.push_back(r);
        }
        return result;
    }
    // Sources and targets are numbered separately in map order: places with ss 0, 1, 0 give two
    // sources and one target, the target being index 0.
    qint32 sources = 0;
    for (const TMapNode& child : root.Children) {
        if (child.Name != QStringLiteral("m"))
            continue;
        TPlace place;
        qint32 ss = 0;
        if (!ChildInt(child, "ss", ss) || !ChildInt(child, "x1", place.Rect.X1) || !ChildInt(child, "y1", place.Rect.Y1) ||
            !ChildInt(child, "x2", place.Rect.X2) || !ChildInt(child, "y2", place.Rect.Y2)) {
            result.Status = TAnswerMap::amBadPlaces;
            return result;
        }
        place.Source = ss == 0;
        sources += place.Source ? 1 : 0;
        result.Places.push_back(place);
    }
    const qint32 targets = static_cast<qint32>(result.Places.size()) - sources;
    // A target that no connection names keeps source 0.
    result.TargetSources.assign(static_cast<size_t>(targets), 0);
    for (const TMapNode& child : root.Children) {
        if (child.Name != QStringLiteral("c"))
            continue;
        qint32 start = 0;
        qint32 stop = 0;
        // A connection must join a source that exists to a target that
        // exists; anything else would point the view outside its places.
        if (!ChildInt(child, "start", start) || !ChildInt(child, "stop", stop) || start < 0 || start >= sources ||
            stop < 0 || stop >= targets) {
            result.Status = TAnswerMap::amBadPlaces;
            return result;
        }
        // A later connection to the same target overwrites an earlier one.
        result.TargetSources[static_cast<size_t>(stop)] = start;
    }
    return result;
}

// Fills the single placeholder of the localized text under AKey with the question number.
QString QuestionMessage(const char* AKey, int ANumber) {
    return FormatText(LocalizedText(QString::fromLatin1(AKey)), {QString::number(ANumber)});
}

}  // namespace

// ---- processor ----

TImportProcessor::TImportProcessor(TZELExamDocument& ADocument) : FDocument(ADocument) {}
TImportProcessor::~TImportProcessor() = default;

void TImportProcessor::DoFileChanged(TTreeNodeHolder* ASender) {
    if (OnFileChangedLink)
        OnFileChangedLink(ASender);
}

// Warns once with the number of skipped questions, and stays silent when none were skipped.
void TImportProcessor::ReportSkipped() {
    if (FSkipFileCount > 0 && OnWarning)
        OnWarning(FormatText(LocalizedText(QStringLiteral("IMPORT_FILE_SKIP")), {QString::number(FSkipFileCount)}));
}

// Resets the file properties to fixed defaults for a new file, titled after the source file's base
// name. The file type comes from Options only for an exam-file import; otherwise it is standard.
void TImportProcessor::SetNewFileProperties(TMemoryStream* ADescriptionStream, bool AShowDescription,
                                            const TRVStyle* ADescriptionStyle) {
    TZELFileProperties& properties = FDocument.FileProperties();
    const bool examFile = Options && Options->ImportedType == itZEL;
    properties.FileType = examFile ? Options->ZELFileType : vftStandard;
    properties.ExamNumber = QStringLiteral("000-000");
    properties.ExamTitle = Options ? QFileInfo(Options->SourceFileName()).completeBaseName() : QString();
    properties.PassingScore = 800;
    properties.FileVersion = QStringLiteral("1.0");
    properties.TimeLimit = 120;
    const QDateTime now = QDateTime::currentDateTime();
    properties.CreatedDate = properties.CreatedTime = now;
    properties.ModifiedDate = properties.ModifiedTime = now;
    // Both date fields get today's midnight in Unix seconds, while both time fields get the
    // present moment.
    const qint64 unix = UnixSecondsFromLocal(now.date(), now.time());
    properties.CreatedDateUnix = UnixSecondsFromLocal(now.date(), QTime(0, 0));
    properties.CreatedTimeUnix = unix;
    properties.ModifiedDateUnix = properties.CreatedDateUnix;
    properties.ModifiedTimeUnix = unix;
    properties.ShowDescription = AShowDescription;
    FDocument.Description().Clear();
    // The description is loaded only when it is wanted and the stream is non-empty; a stream that
    // fails to load leaves the description cleared.
    if (ADescriptionStream && AShowDescription && ADescriptionStream->Size() > 0) {
        if (OnComment)
            OnComment(LocalizedText(QStringLiteral("IMPORT_DESC_PROCESS_COMMENT")));
        TRichDocument description;
        // The wizard's preview has read the stream before.
        ADescriptionStream->Seek(0, TSeekOrigin::soBeginning);
        if (description.TryLoadFromStream(*ADescriptionStream, nullptr)) {
            if (ADescriptionStyle) {
                // The source sheet's style numbers are mapped onto the document's first; any style
                // still unknown afterwards is set to style zero.
                TRichStyleMapper mapper(*ADescriptionStyle, FDocument.Style());
                mapper.MapDocument(description);
            }
            description.ConvertUnknownStylesToZero(FDocument.Style());
            FDocument.Description() = std::move(description);
        }
        // Rewound again, so a later reader of the stream also starts at its beginning.
        ADescriptionStream->Seek(0, TSeekOrigin::soBeginning);
    }
}

// A case-study file gets a new case-study exam with one question set, and the set is returned as
// the container; otherwise the new standard exam itself is. Either way the exam is recorded for
// RemoveImported.
TZELQuestionContainer* TImportProcessor::MakeContainer() {
    TZELExamCollection& root = FDocument.ExamCollection();
    if (FDocument.FileProperties().FileType == vftCaseStudy) {
        TZELExam* exam = root.AddNewExam(etCaseStudyBased);
        FAddedExam = exam;
        return root.AddNewQuestionSet(exam, 0);
    }
    TZELExam* exam = root.AddNewExam(etStandard);
    FAddedExam = exam;
    return exam;
}

// Deletes the tree node of the exam MakeContainer made, then resets both pointers so nothing
// refers to it afterwards.
void TImportProcessor::RemoveImported() {
    if (FAddedExam && FAddedExam->VirtualNode())
        FDocument.ExamTree().DeleteNode(FAddedExam->VirtualNode());
    FAddedExam = nullptr;
    FContainer = nullptr;
    // The sections this import made, newest first, now that no question
    // names them.
    TZELSectionCollection& sections = FDocument.SectionCollection();
    for (auto it = FAddedSections.rbegin(); it != FAddedSections.rend(); ++it)
        if (TZELSection* section = sections.GetSectionByID(*it))
            sections.DeleteSection(section);
    FAddedSections.clear();
}

// Ownership moves to the container: AddItem takes the raw pointer, then the unique_ptr lets go.
// The section ID is read before the handover, and the links are handed over only after the item is
// added.
void TImportProcessor::AddToContainer(TZELQuestionContainer* AContainer, std::unique_ptr<TQuestion> AQuestion) {
    TQuestion* question = AQuestion.get();
    const int section = question->SectionID();
    AContainer->AddItem(question);
    AQuestion.release();
    AContainer->HandOverLinks(question);
    // The section list counts it as a question read into the document (its
    // section was set before it had links to tell).
    TZELSectionCollection& sections = FDocument.SectionCollection();
    sections.CountSectionForLoadedQuestion(section);
    if (TZELSection* listed = sections.GetSectionByID(section))
        listed->UpdateCountString();
}

// An empty title gives no section and a known title reuses its section. Otherwise a new section is
// added and recorded in FAddedSections, so that a failed import can remove it.
int TImportProcessor::SectionIdForTitle(const QString& ATitle) {
    if (ATitle.isEmpty())
        return NoSectionID;
    TZELSectionCollection& sections = FDocument.SectionCollection();
    const int id = sections.GetSectionID(ATitle);
    if (id != NoSectionID)
        return id;
    const int added = sections.AddNewSection(ATitle)->SectionID;
    FAddedSections.push_back(added);
    return added;
}

// The parsed class decides the kind: a hot spot becomes a hot area, or select and place when it is
// also drag-and-drop; fill-blank becomes fill in the blank; anything else becomes multiple choice.
// Null when the answer map has bad places; that case and an unreadable map each add one to
// FSkipFileCount.
std::unique_ptr<TQuestion> TImportProcessor::ConvertQuestion(TRVFQuestion& AParsed, int ANumber) {
    // Made here on first use when ImportParsed made none; without a parser, blocks are saved with
    // their own style numbers.
    if (!FMapper && ExamParser)
        FMapper = std::make_unique<TRichStyleMapper>(ExamParser->RVStyle(), FDocument.Style());
    auto stored = [this](const TRichDocument& ADocument) {
        return FMapper ? FMapper->MapToBytes(ADocument) : ADocument.SaveToBytes();
    };
    std::unique_ptr<TQuestion> result;
    if (auto* hotSpot = dynamic_cast<TRVFHotSpotQuestion*>(&AParsed)) {
        const bool dragDrop = dynamic_cast<TRVFDragandDropQuestion*>(&AParsed) != nullptr;
        auto question = std::make_unique<TImageQuestion>();
        question->AssignQuestionType(dragDrop ? qtSelectAndPlace : qtHotArea);
        PrepareImportedQuestion(*question);
        const QString extension = QFileInfo(hotSpot->BackgroundImagePath()).suffix().toUpper();
        // The image type number follows the upper-cased extension; any other extension leaves
        // ImageType unchanged.
        if (extension == QStringLiteral("JPG"))
            question->ImageType = 2;
        else if (extension == QStringLiteral("PNG"))
            question->ImageType = 3;
        else if (extension == QStringLiteral("GIF"))
            question->ImageType = 1;
        question->SetDragDropType(dtMultiplyInstance);
        question->QuestionData().Clear();
        question->CorrectAnswerData().Clear();
        question->BackgroundImage().Clear();
        // Without its picture the question still arrives; the author adds
        // the picture on its page.
        if (QFileInfo(hotSpot->BackgroundImagePath()).isFile())
            question->BackgroundImage().LoadFromFile(hotSpot->BackgroundImagePath());
        TMemoryStream& text = question->QuestionTextStream();
        text.Clear();
        // The question text and the explanation are written as two scrambled blocks, in that
        // order.
        for (const TRichDocument* part : {&AParsed.QuestionTextDocument(), &AParsed.ExplanationDocument()}) {
            TMemoryStream block(stored(*part));
            WriteScrambledBlob(block, text);
        }

        const TAnswerMap map = ReadPictureAnswerMap(hotSpot->AnswerMap(), dragDrop);
        // Bad places drop the question. An unreadable map keeps it, with no rectangles or places,
        // but still counts it as skipped.
        if (map.Status == TAnswerMap::amBadPlaces) {
            ++FSkipFileCount;
            return nullptr;
        }
        if (map.Status == TAnswerMap::amUnreadable)
            ++FSkipFileCount;
        if (dragDrop)
            EncodeSelectAndPlace(*question, map.Places, map.TargetSources);
        else
            EncodeHotArea(*question, map.Rects);
        result = std::move(question);
    } else if (dynamic_cast<TRVFFillBlankQuestion*>(&AParsed)) {
        auto question = std::make_unique<TFillInTheBlankQuestion>();
        question->AssignQuestionType(qtFillInTheBlank);
        PrepareImportedQuestion(*question);
        // The explanation's styles are met before the question text's (the
        // order that numbers the styles a block adds to the document).
        const QByteArray explanation = stored(AParsed.ExplanationDocument());
        EncodeFillInTheBlank(*question, stored(AParsed.QuestionTextDocument()), explanation, AParsed.CorrectAnswer());
        result = std::move(question);
    } else {
        const int parsedChoices = AParsed.ChoiceCount();
        const QString letters = FilterAnswerLetters(AParsed.CorrectAnswer(), parsedChoices);
        auto question = std::make_unique<TMultipleChoiceQuestion>();
        // Fewer than two answer letters, none included, makes a single-choice question.
        question->AssignQuestionType(letters.size() < 2 ? qtSingleChoice : qtMultipleChoice);
        PrepareImportedQuestion(*question);
        // Styles a block adds to the document are numbered in the order they
        // are met: choices, explanation, then the question text.
        std::vector<QByteArray> choices;
        // Choices past the 26th are not stored, in line with the 26 letters FilterAnswerLetters
        // allows.
        for (int i = 0; i < std::min(parsedChoices, 26); ++i)
            choices.push_back(stored(AParsed.ChoiceTextDocument(i)));
        const QByteArray explanation = stored(AParsed.ExplanationDocument());
        const QByteArray text = stored(AParsed.QuestionTextDocument());
        EncodeMultipleChoice(*question, text, std::move(choices), explanation, letters);
        result = std::move(question);
    }
    // Set after conversion; it may add a new section to the document for this title.
    result->SetSectionID(SectionIdForTitle(AParsed.SectionTitle()));

    if (!AParsed.ExhibitList().isEmpty()) {
        std::vector<TExhibitFile> exhibits;
        for (const QString& path : AParsed.ExhibitList()) {
            QFile file(path);
            // An exhibit file that cannot be opened is skipped without a warning.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            TExhibitFile exhibit;
            exhibit.Name = QFileInfo(path).completeBaseName();
            exhibit.Bytes = file.readAll();
            const QString extension = QFileInfo(path).suffix().toUpper();
            // JPG and JPEG both give kind 1; for the three known kinds the file's own bytes are
            // stored.
            if (extension == QStringLiteral("JPG") || extension == QStringLiteral("JPEG")) {
                exhibit.Kind = 1;
            } else if (extension == QStringLiteral("PNG")) {
                exhibit.Kind = 2;
            } else if (extension == QStringLiteral("GIF")) {
                exhibit.Kind = 0;
            } else {
                // Another kind is shown as PNG when it decodes; else it is
                // left out with a warning.
                const QImage image = QImage::fromData(exhibit.Bytes);
                if (image.isNull()) {
                    if (OnWarning) {
                        const QString skipped = FormatText(LocalizedText(QStringLiteral("IMPORT_EXHIBIT_SKIPPED")),
                                                           {QFileInfo(path).fileName()});
                        // Inside a numbered question the warning names it; a number of 0 or less
                        // gives the bare message.
                        OnWarning(ANumber > 0 ? FormatText(LocalizedText(QStringLiteral("IMPORT_WARNING_IN_QUESTION")),
                                                           {QString::number(ANumber), skipped})
                                              : skipped);
                    }
                    continue;
                }
                exhibit.Kind = 2;
                // The decoded picture's PNG bytes replace the file's bytes.
                exhibit.Bytes = TRichPicture::FromImage(image, rpfPNG).Data;
            }
            exhibits.push_back(std::move(exhibit));
        }
        // Exhibits are encoded even when every file was skipped, which leaves ExhibitCount at 0.
        EncodeExhibits(*result, exhibits);
    }
    return result;
}

// The style-sheet counts are taken before anything is added. A throw then removes the added exam
// and sections and cuts the sheet back to those counts, list styles first, then paragraph and text
// styles.
void TImportProcessor::ImportParsed(bool AToNewFile) {
    FSkipFileCount = 0;
    // Made anew for each import from the parser's current style sheet.
    if (ExamParser)
        FMapper = std::make_unique<TRichStyleMapper>(ExamParser->RVStyle(), FDocument.Style());
    if (AToNewFile)
        SetNewFileProperties(ExamParser ? &ExamParser->DescriptionStream() : nullptr,
                             Options ? Options->ImportDescription : false, ExamParser ? &ExamParser->RVStyle() : nullptr);
    // Cleared before any question is made, so a failure removes only the sections this run added.
    FAddedSections.clear();
    TRVStyle& style = FDocument.Style();
    const int textStyles = style.TextStyleCount();
    const int paraStyles = style.ParaStyleCount();
    const int listStyles = style.ListStyleCount();
    FContainer = MakeContainer();
    try {
        AddParsedQuestions();
    } catch (...) {
        // Refused or cancelled half-way: the document is as it was, and so
        // is its style sheet, which only the questions taken back used.
        RemoveImported();
        style.DeleteListStylesFrom(listStyles);
        style.DeleteParaStylesFrom(paraStyles);
        style.DeleteTextStylesFrom(textStyles);
        throw;
    }
    if (FContainer) {
        FContainer->SetExpanded(true);
        FContainer->SetSelected(true);
    }
    // Listeners are told once, after all questions, with the container to show.
    DoFileChanged(FContainer);
}

namespace {

// Pixels the pictures a parsed question brings into the document hold:
// every placed copy, every exhibit (never less than its bytes, which it
// stores again) and the background picture, each told by its header.
void SpendQuestionPictures(TRVFQuestion& AParsed, TPictureBudget& ABudget) {
    // A picture with no data but a drawn image counts that image's size; any other counts by its
    // header, so a header that tells no size counts 0.
    auto document = [&ABudget](const TRichDocument& ADocument) {
        ADocument.ForEachItem([&ABudget](const TRichDocument& AOwner, int AItemNo) {
            const TRichItem& item = AOwner.Items[static_cast<size_t>(AItemNo)];
            if (item.Kind == rikPicture)
                ABudget.Spend(item.Picture->Data.isEmpty() && item.Picture->Drawn ? item.Picture->Drawn->size()
                                                                               : PictureHeaderSize(item.Picture->Data));
            return true;
        });
    };
    document(AParsed.QuestionTextDocument());
    for (int i = 0; i < AParsed.ChoiceCount(); ++i)
        document(AParsed.ChoiceTextDocument(i));
    document(AParsed.ExplanationDocument());
    for (const QString& path : AParsed.ExhibitList())
        ABudget.Spend(std::max(PicturePixels(PictureHeaderSize(path)), QFileInfo(path).size()));
    // An empty background path counts nothing; a missing file counts 0 through its invalid size.
    if (const auto* hotSpot = dynamic_cast<const TRVFHotSpotQuestion*>(&AParsed))
        if (!hotSpot->BackgroundImagePath().isEmpty())
            ABudget.Spend(PictureHeaderSize(hotSpot->BackgroundImagePath()));
}

}  // namespace

// Progress runs from 0 to count - 1 and is reported after each question. A question that
// QuestionWarnings leaves out is neither charged nor converted. Every other question is charged
// before it is made, outside the inner try, so going over the budget ends the whole import.
void TImportProcessor::AddParsedQuestions() {
    const int count = ExamParser ? ExamParser->QuestionCount() : 0;
    const int maximum = count > 0 ? count - 1 : 0;
    if (OnProgress)
        OnProgress(0, maximum);
    const QString commentTemplate = LocalizedText(QStringLiteral("IMPORT_QST_PROCESS_COMMENT_TEMPLATE"));
    // What the document will hold is counted before each question is made.
    TPictureBudget budget;
    // Cancel is heard while one large question is made too.
    const auto cancelled = [this] { return OnCancelQuery && OnCancelQuery(); };
    TWorkPollScope poll([&cancelled] {
        if (cancelled())
            throw EZELImportCancelled(LocalizedText(QStringLiteral("IMPORT_CANCELLED")));
    });
    for (int i = 0; i < count; ++i) {
        // One question that cannot be made is left out, with its reason;
        // the others still arrive.
        TRVFQuestion& parsed = *ExamParser->GetQuestion(i);
        bool leftOut = false;
        const QStringList problems = QuestionWarnings(parsed, i + 1, &leftOut);
        if (OnWarning)
            for (const QString& problem : problems)
                OnWarning(problem);
        if (!leftOut) {
            SpendQuestionPictures(parsed, budget);
            try {
                if (std::unique_ptr<TQuestion> question = ConvertQuestion(parsed, i + 1))
                    AddToContainer(FContainer, std::move(question));
            } catch (const EZELImportCancelled&) {
                throw;
            } catch (const std::exception&) {
                if (OnError)
                    OnError(QuestionMessage("IMPORT_QUESTION_ERROR", i + 1));
            }
        }
        if (OnProgress)
            OnProgress(i, maximum);
        if (OnComment)
            OnComment(FormatText(commentTemplate, {QString::number(i + 1)}));
        // Cancel is checked between questions as well; OnLastCancelQuery is asked once, after the
        // last question.
        if (cancelled())
            throw EZELImportCancelled(LocalizedText(QStringLiteral("IMPORT_CANCELLED")));
    }
    if (OnLastCancelQuery && OnLastCancelQuery())
        throw EZELImportCancelled(LocalizedText(QStringLiteral("IMPORT_CANCELLED")));
}

// Only picture questions get warnings. Bad places leave the question out with that one warning;
// otherwise a missing background file and an unreadable map each add a warning. ALeftOut may be
// null.
QStringList TImportProcessor::QuestionWarnings(const TRVFQuestion& AParsed, int ANumber, bool* ALeftOut) {
    QStringList warnings;
    bool leftOut = false;
    if (const auto* hotSpot = dynamic_cast<const TRVFHotSpotQuestion*>(&AParsed)) {
        const bool dragDrop = dynamic_cast<const TRVFDragandDropQuestion*>(&AParsed) != nullptr;
        const TAnswerMap::TStatus map = ReadPictureAnswerMap(hotSpot->AnswerMap(), dragDrop).Status;
        if (map == TAnswerMap::amBadPlaces) {
            leftOut = true;
            warnings << QuestionMessage("IMPORT_QUESTION_BAD_MAP", ANumber);
        } else {
            if (!QFileInfo(hotSpot->BackgroundImagePath()).isFile())
                warnings << QuestionMessage("IMPORT_QUESTION_NO_PICTURE", ANumber);
            if (map == TAnswerMap::amUnreadable)
                warnings << QuestionMessage("IMPORT_QUESTION_EMPTY_MAP", ANumber);
        }
    }
    if (ALeftOut)
        *ALeftOut = leftOut;
    return warnings;
}

// The parser's own warnings come first, then each question's, numbered from 1.
QStringList TImportProcessor::ImportWarnings(const TExamParser& AParser) {
    QStringList warnings = AParser.Warnings();
    for (int i = 0; i < AParser.QuestionCount(); ++i)
        warnings << QuestionWarnings(*AParser.GetQuestion(i), i + 1);
    return warnings;
}

// ---- exam-file import ----

bool TImportProcessor::RowSelected(int ARow) const {
    // Without a check list every row counts as selected; with one, a row outside its range counts
    // as not selected.
    if (!NewCheckListBox)
        return true;
    return ARow >= 0 && ARow < static_cast<int>(NewCheckListBox->size()) && (*NewCheckListBox)[static_cast<size_t>(ARow)];
}

// The question is read only when its row is selected and there is a container. ItemProcessed is
// called either way, so every row is counted.
void TImportProcessor::ImportQuestion(TZELQuestionContainer* AContainer, qint64 AStreamPos, bool ASelected) {
    TZELReader* reader = ImportParserLink->ZELReader();
    if (ASelected && AContainer) {
        try {
            std::unique_ptr<TQuestion> question = reader->GetQuestion(AStreamPos);
            // Older generations come over into the designer's form.
            const int version = reader->FileFormatVersion();
            // Versions up to 22 and up to 34 each get their own conversion; every version up to 54
            // is then marked 40, and later versions keep theirs.
            if (version <= 22) {
                question->Convert_ZEL2_to_ZEL4();
                question->FormatVersion = 40;
            } else if (version <= 34) {
                question->Convert_ZEL3_to_ZEL4();
                question->FormatVersion = 40;
            } else if (version <= 54) {
                question->FormatVersion = 40;
            }
            // Style numbers are remapped with the table ImportZEL built from the source's style
            // sheet.
            question->ReplaceStyle(FReplaceStyleStorage);
            const int source = question->SectionID();
            int target = NoSectionID;
            // The source section ID is looked up in FSectionHash; an unknown ID, or sections not
            // imported, give no section.
            if (Options && Options->ZELImportSections && source != NoSectionID)
                target = FSectionHash.value(source, NoSectionID);
            question->SetSectionID(target);
            AddToContainer(AContainer, std::move(question));
        } catch (const EZELUnknownQuestionType&) {
            // A question of a kind this version does not know.
            ++FSkipFileCount;
        }
    }
    ImportParserLink->ItemProcessed();
}

// Rows run exam, then its questions, in order. With exam structure kept, an exam row makes a new
// exam only when selected; an unselected exam row gives a null container, so its questions are
// passed over even when their rows are selected.
void TImportProcessor::ImportStandardExams(TZELQuestionContainer* AContainer, int& ARow) {
    TZELReader* reader = ImportParserLink->ZELReader();
    const bool structure = Options && Options->ZELImportExamStructure;
    for (int e = 0; e < reader->ExamCount(); ++e) {
        TZELQuestionContainer* container = AContainer;
        if (structure) {
            container = RowSelected(ARow) ? FDocument.ExamCollection().AddNewExam(etStandard) : nullptr;
            // FContainer follows the last exam made.
            if (container)
                FContainer = container;
        }
        ++ARow;
        TExamRef* exam = reader->GetExamRef(e);
        for (int q = 0; q < exam->QuestionCount(); ++q) {
            ImportQuestion(container, exam->GetQuestionRef(q)->StreamPos(), RowSelected(ARow));
            ++ARow;
        }
    }
}

// Rows run exam, question set, then the set's questions. With structure kept, a set row under an
// exam made here makes a container when selected: the source's testlet when the reader gives one,
// else a new question set. Without structure every question goes into AContainer. A missing
// case-study ref counts only its exam row.
void TImportProcessor::ImportCaseStudyExams(TZELQuestionContainer* AContainer, int& ARow) {
    TZELReader* reader = ImportParserLink->ZELReader();
    TZELExamCollection& root = FDocument.ExamCollection();
    const bool structure = Options && Options->ZELImportExamStructure;
    for (int e = 0; e < reader->ExamCount(); ++e) {
        TZELExam* exam = nullptr;
        if (structure && RowSelected(ARow))
            exam = root.AddNewExam(etCaseStudyBased);
        ++ARow;
        TCaseStudyExamRef* caseStudy = reader->GetCaseStudyExamRef(e);
        if (!caseStudy)
            continue;
        for (int s = 0; s < caseStudy->QuestionSetCount(); ++s) {
            TZELQuestionContainer* container = structure ? nullptr : AContainer;
            if (structure && exam && RowSelected(ARow)) {
                if (std::unique_ptr<TZELTestlet> testlet = reader->GetTestlet(e, s)) {
                    testlet->ReplaceStyle(FReplaceStyleStorage);
                    TZELTestlet* raw = testlet.get();
                    // The exam owns the testlet once added, so the unique_ptr lets go, and the
                    // exam's question links are then copied to it.
                    exam->AddItem(raw);
                    testlet.release();
                    exam->CopyQuestionLinksTo(*raw);
                    container = raw;
                } else {
                    container = root.AddNewQuestionSet(exam, 0);
                }
                FContainer = container;
            }
            ++ARow;
            TQuestionSetRef* set = caseStudy->GetQuestionSetRef(s);
            for (int q = 0; q < set->QuestionCount(); ++q) {
                ImportQuestion(container, set->GetQuestionRef(q)->StreamPos(), RowSelected(ARow));
                ++ARow;
            }
        }
    }
}

// Nothing happens without a reader. Styles are mapped first, because the description and every
// question are renumbered by that table; sections come next, then a single container unless exam
// structure is kept.
void TImportProcessor::ImportZEL(bool AToNewFile) {
    FSkipFileCount = 0;
    FContainer = nullptr;
    if (!ImportParserLink || !ImportParserLink->ZELReader())
        return;
    TZELReader* reader = ImportParserLink->ZELReader();
    FReplaceStyleStorage = TReplaceStyleStorage();
    FReplaceStyleStorage.ProcessCustomStyles(FDocument.Style(), &reader->StyleDataStream());
    if (AToNewFile) {
        // The description's styles are the source's: renumbered like its
        // questions before it lands.
        TMemoryStream description(reader->DescriptionStream().Bytes());
        ReplaceRVFStyle(description, FReplaceStyleStorage);
        SetNewFileProperties(&description, Options && Options->ZELImportDescription);
    }
    FSectionHash.clear();
    if (Options && Options->ZELImportSections) {
        TZELSectionCollection& source = reader->SectionCollection();
        for (int i = 0; i < source.Count(); ++i) {
            const TZELSection* section = source.GetSection(i);
            // A section without a title cannot be matched by title: its
            // questions come without a section.
            FSectionHash.insert(section->SectionID, SectionIdForTitle(section->SectionTitle));
        }
    }
    TZELQuestionContainer* container = nullptr;
    if (!(Options && Options->ZELImportExamStructure)) {
        container = MakeContainer();
        FContainer = container;
    }
    int row = 0;
    try {
        if (reader->ZELFileProperties().FileType == vftCaseStudy)
            ImportCaseStudyExams(container, row);
        else
            ImportStandardExams(container, row);
    } catch (...) {
        // The read scramble mode is set to 4 on both paths, so a throw leaves the same mode as
        // success.
        SetReadScrambleMode(4);
        throw;
    }
    SetReadScrambleMode(4);
    // The section table serves only this run.
    FSectionHash.clear();
    if (FContainer) {
        FContainer->SetExpanded(true);
        FContainer->SetSelected(true);
    }
    DoFileChanged(FContainer);
    ReportSkipped();
}

}  // namespace zel
