/*
 * Builds a small exam document directly through the model and dumps an exam tree field by field.
 * Question blocks and exhibit lists are read in a chosen inner form. TInnerForm selects either the
 * scrambled or the plain writers and readers in WriteBlock, ReadBlock, ExhibitList and
 * DumpExhibits, so a document built in one form must be dumped in the same form.
 * BuildSampleDocument adds sections, styles, a standard exam and a case-study exam with a testlet
 * and a set. DumpDocument walks the exams; DumpContainer recurses into sets and testlets, while
 * DumpQuestion and DumpPage write the leaf lines. WireSections connects the section counts to the
 * collection's question events.
 */
#include "support/model/ExamTreeFixture.h"

#include "model/ExamEncryption.h"
#include "model/ZELClipboard.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"
#include "platform/richtext/RichDocument.h"

namespace zel::test {

// One piece of text in the given text and paragraph style, serialized by the rich document, so
// tests can compare plain text after a round trip.
QByteArray RichText(const QString& AText, int AStyleNo, int AParaNo) {
    TRichDocument document;
    document.AddText(AText, AStyleNo, AParaNo);
    return document.SaveToBytes();
}

// Empty bytes give an empty string without loading, so a page or overview without a document dumps
// as ''.
QString RichTextOf(const QByteArray& ABytes) {
    if (ABytes.isEmpty())
        return QString();
    TRichDocument document;
    document.LoadFromBytes(ABytes);
    return document.PlainText();
}

// The chosen form decides the length prefix and encoding of the block. ReadBlock must be called
// with the same form to get the bytes back.
void WriteBlock(const QByteArray& ABytes, TStream& ADest, TInnerForm AForm) {
    TMemoryStream block(ABytes);
    if (AForm == TInnerForm::Scrambled)
        WriteScrambledBlob(block, ADest);
    else
        WriteStreamBlob(block, ADest);
}

QByteArray ReadBlock(TStream& ASource, TInnerForm AForm) {
    TMemoryStream block;
    if (AForm == TInnerForm::Scrambled)
        ReadScrambledBlob(ASource, block);
    else
        ReadStreamBlob(ASource, block);
    return block.Bytes();
}

// Builds a list with one entry per name: name string, kind byte, then a picture block holding
// "picture of " plus the name in UTF-8.
QByteArray ExhibitList(const QStringList& ANames, TInnerForm AForm) {
    TMemoryStream list;
    for (int i = 0; i < ANames.size(); ++i) {
        if (AForm == TInnerForm::Scrambled)
            WriteScrambledString(ANames[i], list);
        else
            WriteStreamString(ANames[i], list);
        // Kind bytes cycle with the index: three names give kinds 0, 1 and 2, and a fourth name
        // gets 0 again. This lets a dump show whether the entry order survived.
        WriteStreamByte(static_cast<quint8>(i % 3), list);
        WriteBlock(QByteArray("picture of ") + ANames[i].toUtf8(), list, AForm);
    }
    return list.Bytes();
}

// Reads exactly ACount entries, so the count must match the list. Each entry shows as
// name/kind/picture, e.g. "Rack/1/picture of Rack" for the second entry of the testlet list.
QString DumpExhibits(const QByteArray& AList, int ACount, TInnerForm AForm) {
    if (ACount <= 0 || AList.isEmpty())
        return QStringLiteral("exhibits none");
    TMemoryStream list(AList);
    QStringList parts;
    for (int i = 0; i < ACount; ++i) {
        const QString name = AForm == TInnerForm::Scrambled ? ReadScrambledString(list) : ReadStreamString(list);
        const int kind = ReadStreamByte(list);
        parts << QStringLiteral("%1/%2/%3").arg(name).arg(kind).arg(QString::fromUtf8(ReadBlock(list, AForm)));
    }
    return QStringLiteral("exhibits ") + parts.join(QLatin1Char(','));
}

TQuestion* AddSampleQuestion(TZELExamDocument& ADoc, TZELQuestionContainer* AParent, quint8 AType, int ASection,
                             const QString& AText, TInnerForm AForm, int AExhibits) {
    TQuestion* question = ADoc.ExamCollection().AddNewQuestion(AParent, AType);
    // The FormatVersion value depends only on AForm, so questions built in the same form all carry
    // the same version.
    question->FormatVersion = AForm == TInnerForm::Scrambled ? 63 : 22;
    question->SetSectionID(ASection);
    // ComplexityLevel is 3 plus the type, so every kind gets a distinct value, e.g. type 8 gives
    // 11.
    question->ComplexityLevel = 3 + AType;
    // Question text and explanation go where the kind keeps its documents; a
    // choice question gets no choices, so that these are its only blocks.
    if (auto* choice = dynamic_cast<TMultipleChoiceQuestion*>(question))
        choice->ChoiceCount = 0;
    // Two blocks are written in order, the question text in text style 17 and then the
    // explanation. DumpQuestion reads them back as the first two blocks.
    WriteBlock(RichText(AText, 17), question->StreamWithQuestionText(), AForm);
    WriteBlock(RichText(AText + QStringLiteral(" explained")), question->StreamWithQuestionText(), AForm);
    const QString answer = QStringLiteral("answer:") + AText;
    if (dynamic_cast<TFillInTheBlankQuestion*>(question)) {
        // Accepted answers are strings of the inner form.
        if (AForm == TInnerForm::Scrambled)
            WriteScrambledString(answer, question->CorrectAnswerData());
        else
            WriteStreamString(answer, question->CorrectAnswerData());
    } else {
        // Kinds other than fill-in-the-blank hold the answer as raw UTF-8 bytes, which AnswerText
        // shows unchanged.
        question->CorrectAnswerData().SetBytes(answer.toUtf8());
    }
    // Exhibit names carry the question text and a 1-based index, e.g. "Hot spot exhibit 2".
    // ExhibitCount is set together with the list so readers know how many entries to take.
    if (AExhibits > 0) {
        QStringList names;
        for (int i = 0; i < AExhibits; ++i)
            names << QStringLiteral("%1 exhibit %2").arg(AText).arg(i + 1);
        question->ExhibitCount = AExhibits;
        question->ExhibitData().SetBytes(ExhibitList(names, AForm));
    }
    return question;
}

// A leaf page: a caption plus rich text, with no subpages.
std::unique_ptr<TCaseStudyPageData> Page(const QString& ACaption, const QString& AText) {
    auto page = std::make_unique<TCaseStudyPageData>();
    page->Caption = ACaption;
    page->PageTextStream.SetBytes(RichText(AText));
    return page;
}

void BuildSampleDocument(TZELExamDocument& ADoc, TInnerForm AForm) {
    ADoc.SectionCollection().AddNewSection(QStringLiteral("Networking"));
    ADoc.SectionCollection().AddNewSection(QStringLiteral("Security"));
    ADoc.SectionCollection().AddNewSection(QString());  // an empty title survives too
    // One custom text style and one paragraph style are added, so the style counts in the dump
    // differ from a document with only standard styles.
    TFontInfo custom;
    custom.FontName = QStringLiteral("Verdana");
    custom.Size = 13;
    custom.Color = QColor(200, 10, 10);
    custom.Style = rvfsBold;
    ADoc.Style().AddTextStyle(custom);
    TParaInfo para;
    para.Alignment = rvaCenter;
    para.SpaceBefore = 7;
    ADoc.Style().AddParaStyle(para);

    // Each exam's node text is set to its title, because the dump prints both and compares them
    // after a round trip.
    TZELExam* alpha = ADoc.ExamCollection().AddNewExam(etStandard);
    alpha->ExamTitle = QStringLiteral("Alpha exam");
    alpha->VirtualNode()->SetText(alpha->ExamTitle);
    AddSampleQuestion(ADoc, alpha, 0, 1, QStringLiteral("Which port"), AForm, 1);
    AddSampleQuestion(ADoc, alpha, 8, 2, QStringLiteral("Fill in"), AForm);
    AddSampleQuestion(ADoc, alpha, 9, -1, QStringLiteral("Hot spot"), AForm, 2);

    auto* beta = dynamic_cast<TZELCaseStudyExam*>(ADoc.ExamCollection().AddNewExam(etCaseStudyBased));
    beta->ExamTitle = QStringLiteral("Beta case study");
    beta->VirtualNode()->SetText(beta->ExamTitle);
    auto* testlet = dynamic_cast<TZELTestlet*>(ADoc.ExamCollection().AddNewQuestionSet(beta, qstTestlet));
    testlet->TimeLimit = 45;
    testlet->Title = QStringLiteral("Contoso");
    testlet->OverviewTextStream.SetBytes(RichText(QStringLiteral("Contoso overview")));
    // The testlet's exhibit count and list are set together, two entries in the chosen form.
    testlet->ExhibitCount = 2;
    testlet->ExhibitDataStream.SetBytes(ExhibitList({QStringLiteral("Network map"), QStringLiteral("Rack")}, AForm));
    testlet->AddPageData(Page(QStringLiteral("Background"), QStringLiteral("Contoso has offices")));
    // The pages form a tree: a leaf named Background, and a Requirements page whose children are a
    // leaf and a Technical page with a leaf of its own.
    auto parent = std::make_unique<TCaseStudyPageData>();
    parent->Caption = QStringLiteral("Requirements");
    parent->AddItem(Page(QStringLiteral("Business"), QStringLiteral("Cut costs")));
    auto technical = std::make_unique<TCaseStudyPageData>();
    technical->Caption = QStringLiteral("Technical");
    technical->AddItem(Page(QStringLiteral("Storage"), QStringLiteral("Keep backups")));
    parent->AddItem(std::move(technical));
    testlet->AddPageData(std::move(parent));
    AddSampleQuestion(ADoc, testlet, 1, 2, QStringLiteral("Choose two"), AForm);
    AddSampleQuestion(ADoc, testlet, 7, 1, QStringLiteral("Connect"), AForm);
    TZELQuestionSet* set = ADoc.ExamCollection().AddNewQuestionSet(beta, qstQuestionSet);
    set->TimeLimit = 30;
    AddSampleQuestion(ADoc, set, 4, 3, QStringLiteral("Build tree"), AForm);
}

// Prints caption, text and subpage count, then each subpage two spaces deeper. A parent page built
// here has no text and shows ''.
void DumpPage(const TCaseStudyPageData& APage, const QString& AIndent, QStringList& ALines) {
    ALines << AIndent + QStringLiteral("page '%1' text '%2' subpages %3")
                            .arg(APage.Caption, RichTextOf(APage.PageTextStream.Bytes()))
                            .arg(APage.PageCount());
    for (int i = 0; i < APage.PageCount(); ++i)
        DumpPage(*APage.GetPage(i), AIndent + QStringLiteral("  "), ALines);
}

// Fill-in-the-blank answers are decoded by the question and joined with "|"; other kinds return
// their stored bytes read as UTF-8.
QString AnswerText(const TQuestion& AQuestion) {
    if (auto* blank = dynamic_cast<const TFillInTheBlankQuestion*>(&AQuestion))
        return blank->CorrectAnswers().join(QLatin1Char('|'));
    return QString::fromUtf8(AQuestion.CorrectAnswerData().Bytes());
}

// Reads up to two blocks from the start of the question-text stream. Reading stops early when the
// stream has no bytes left, so a question with one block shows just that block.
void DumpQuestion(TQuestion& AQuestion, const QString& AIndent, TInnerForm AForm, QStringList& ALines) {
    TMemoryStream& text = AQuestion.StreamWithQuestionText();
    text.SetPosition(0);
    QStringList blocks;
    for (int i = 0; i < 2 && text.Remaining() > 0; ++i)
        blocks << RichTextOf(ReadBlock(text, AForm));
    // Rewinds the stream after the reads, so later writes or dumps of the same question start at
    // position 0.
    text.SetPosition(0);
    ALines << AIndent + QStringLiteral("question type %1 section %2 points %3 text [%4] answer '%5' %6")
                            .arg(AQuestion.ObjectTypeByte())
                            .arg(AQuestion.SectionID())
                            .arg(AQuestion.ComplexityLevel)
                            .arg(blocks.join(QStringLiteral(" | ")),
                                 AnswerText(AQuestion),
                                 DumpExhibits(AQuestion.ExhibitData().Bytes(), AQuestion.ExhibitCount, AForm));
}

void DumpContainer(TZELQuestionContainer& AContainer, const QString& AIndent, TInnerForm AForm,
                   QStringList& ALines) {
    for (int i = 0; i < AContainer.ItemCount(); ++i) {
        // Every line begins with the node text. The testlet check comes before the question-set
        // check because a testlet is also a set and would otherwise be dumped as a plain set.
        TTreeNodeHolder* item = AContainer.GetItem(i);
        const QString caption = AIndent + QStringLiteral("node '%1' ").arg(item->VirtualNode()->Text());
        if (auto* question = dynamic_cast<TQuestion*>(item)) {
            QStringList one;
            // The question is dumped into a list of its own, and its single line is appended to
            // the node caption.
            DumpQuestion(*question, QString(), AForm, one);
            ALines << caption + one.front();
        } else if (auto* testlet = dynamic_cast<TZELTestlet*>(item)) {
            ALines << caption + QStringLiteral("testlet time %1 title '%2' overview '%3' %4")
                                    .arg(testlet->TimeLimit)
                                    .arg(testlet->Title, RichTextOf(testlet->OverviewTextStream.Bytes()),
                                         DumpExhibits(testlet->ExhibitDataStream.Bytes(), testlet->ExhibitCount,
                                                      AForm));
            for (int p = 0; p < testlet->PageCount(); ++p)
                DumpPage(*testlet->GetPageData(p), AIndent + QStringLiteral("  "), ALines);
            DumpContainer(*testlet, AIndent + QStringLiteral("  "), AForm, ALines);
        } else if (auto* set = dynamic_cast<TZELQuestionSet*>(item)) {
            ALines << caption + QStringLiteral("set time %1").arg(set->TimeLimit);
            DumpContainer(*set, AIndent + QStringLiteral("  "), AForm, ALines);
        }
    }
}

// Sets the read scramble mode to 4 for all the reading that follows and leaves it set after
// returning. Sections and style counts are written before the exams and their trees.
QStringList DumpDocument(TZELExamDocument& ADoc, TInnerForm AForm) {
    SetReadScrambleMode(4);
    QStringList lines;
    for (int i = 0; i < ADoc.SectionCollection().Count(); ++i) {
        const TZELSection* section = ADoc.SectionCollection().GetSection(i);
        lines << QStringLiteral("section %1 '%2'").arg(section->SectionID).arg(section->SectionTitle);
    }
    lines << QStringLiteral("text styles %1, paragraph styles %2")
                 .arg(ADoc.Style().TextStyleCount())
                 .arg(ADoc.Style().ParaStyleCount());
    for (int i = 0; i < ADoc.ExamCollection().ItemCount(); ++i) {
        TZELExam* exam = ADoc.ExamCollection().GetExam(i);
        lines << QStringLiteral("exam type %1 title '%2' node '%3'")
                     .arg(exam->ExamType())
                     .arg(exam->ExamTitle, exam->VirtualNode()->Text());
        DumpContainer(*exam, QStringLiteral("  "), AForm, lines);
    }
    return lines;
}

// The lambdas keep a pointer to ADoc's section list, so these links work only while that document
// lives. Loading counts each question in its section, a section change moves one count from APrev
// to ANew, and a delete lowers the count of the section with that ID.
void WireSections(TZELExamDocument& ADoc) {
    TZELSectionCollection* sections = &ADoc.SectionCollection();
    ADoc.ExamCollection().OnQuestionLoadedLink = [sections](TTreeNodeHolder*, TQuestion* AQuestion) {
        sections->CountSectionForLoadedQuestion(AQuestion->SectionID());
    };
    ADoc.ExamCollection().OnQuestionSectionChangedLink = [sections](TQuestion*, int APrev, int ANew) {
        sections->ProcessSectionChange(APrev, ANew);
    };
    ADoc.ExamCollection().OnBeforeQuestionDeletedLink = [sections](TQuestion*, int AID) {
        sections->ProcessQuestionDelete(AID);
    };
}

// Returns one count per section, in the order of the section list, for comparing with expected
// lists.
QList<int> Counts(const TZELSectionCollection& ASections) {
    QList<int> counts;
    for (int i = 0; i < ASections.Count(); ++i)
        counts << ASections.GetSection(i)->QuestionCount;
    return counts;
}

}  // namespace zel::test
