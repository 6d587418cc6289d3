#include "designer/ExamPrinting.h"

#include "designer/DesignerPrintModule.h"
#include "designer/PrintFormUnit.h"
#include "designer/PrintProgressFormUnit.h"
#include "designer/PrintRules.h"
#include "model/RichTextRoutines.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "model/ZELSectionCollection.h"
#include "platform/Texts.h"
#include "platform/ZELException.h"
#include "services/base/MessageBoxes.h"
#include "services/base/TextFormat.h"

#include <QFileDialog>
#include <QPageSetupDialog>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <utility>

namespace zel {

namespace {

// The footer's paragraph: the centred "InteractiveButton" style.
constexpr int kFooterParaNo = 8;

QDialog& AsDialog(QDialog& ADialog) { return ADialog; }

}  // namespace

namespace {

// Styles of the standard sheet used by the print document.
constexpr int kPrintTitleStyle = 5;
constexpr int kPrintTitlePara = 11;
constexpr int kPropertyLabelStyle = 6;
constexpr int kHeadingStyle = 1;
constexpr int kNumberingList = 0;

void AddEmptyParagraph(TRichDocument& AView) { AView.AddText(QString(), 0, 0, QStringLiteral("0")); }

void AddProperty(TRichDocument& AView, const QString& ALabel, const QString& AValue) {
    AView.AddText(ALabel, kPropertyLabelStyle, 0, QStringLiteral("0"));
    AView.AddText(QStringLiteral(": ") + AValue, 0, -1, QStringLiteral("0"));
}

}  // namespace

void GetPrintData(TZELExamDocument& ADocument, TRichDocument& AView, TZELPrintOptions APrintOptions, bool AForPrint,
                  const QList<bool>& AExamToPrint, const std::function<void(int)>& AOnQuestion) {
    AView.Clear();
    const TZELFileProperties& header = ADocument.FileProperties();
    AView.AddText(header.ExamTitle, kPrintTitleStyle, kPrintTitlePara, QStringLiteral("0"));
    AddEmptyParagraph(AView);
    AddEmptyParagraph(AView);
    if (APrintOptions & vpoExamFileProperties) {
        // These four labels are the same in every language.
        if (!header.ExamNumber.trimmed().isEmpty())
            AddProperty(AView, QStringLiteral("Number"), header.ExamNumber);
        AddProperty(AView, QStringLiteral("Passing Score"), QString::number(header.PassingScore));
        AddProperty(AView, QStringLiteral("Time Limit"), QString::number(header.TimeLimit) + QStringLiteral(" min"));
        if (!header.FileVersion.trimmed().isEmpty())
            AddProperty(AView, QStringLiteral("File Version"), header.FileVersion);
        AddEmptyParagraph(AView);
    }
    if (APrintOptions & vpoDescription) {
        AView.AppendDocument(ADocument.Description());
        AddEmptyParagraph(AView);
    }
    if (APrintOptions & vpoSectionList) {
        TZELSectionCollection& sections = ADocument.SectionCollection();
        if (sections.Count() > 0) {
            AView.AddText(LocalizedText(QStringLiteral("SECTIONS_CAPTION")), kHeadingStyle, 0, QStringLiteral("0"));
            for (int i = 0; i < sections.Count(); ++i) {
                AView.AddListMarker(kNumberingList, 0, 0, 1, i == 0);
                AView.AddText(sections.GetSection(i)->SectionTitle, 0, -1, QStringLiteral("0"));
            }
        }
        AddEmptyParagraph(AView);
    }
    int rendered = 0;
    TZELExamCollection& exams = ADocument.ExamCollection();
    const auto progress = exams.OnProgressNotify;
    exams.OnProgressNotify = [&](TTreeNodeHolder*, TStream*, bool) {
        ++rendered;
        if (AOnQuestion)
            AOnQuestion(rendered);
    };
    try {
        for (int i = 0; i < exams.ItemCount(); ++i) {
            TZELExam* exam = exams.GetExam(i);
            if (!exam || (AForPrint && !AExamToPrint.value(i)))
                continue;
            exam->SectionCollectionLink1 = &ADocument.SectionCollection();
            exam->GetPrintPreview(AView, APrintOptions);
        }
    } catch (...) {
        exams.OnProgressNotify = progress;
        throw;
    }
    exams.OnProgressNotify = progress;
    // Each question fitted the pictures it added; one walk over the whole
    // fits those of the description and the case-study pages as well.
    TQuestion::FitPrintPictures(AView);
}

void KeepHeadingsWithNext(TRichDocument& ADocument, TRVStyle& ASheet) {
    struct TParagraph {
        int First = 0;
        bool Heading = false;         // heading text alone
        bool QuestionNumber = false;  // "QUESTION 3"
        bool Picture = false;         // opens with a picture
        bool HoldsPicture = false;    // has a picture in it
        bool TextThenPicture = false; // a picture after something else in it
        bool TextTitle = false;       // a question's number, "Explanation/Reference:"
        bool CaseStudy = false;       // a question's case-study title
        bool Plain = true;            // no table, page break or control in it
    };
    const QString caseStudyTitle = LocalizedText(QStringLiteral("CASE_STUDY_FOR_PRINT"));
    const QString explanationTitle = LocalizedText(QStringLiteral("EXPLANATION_REFERENCE_TITLE")) + QLatin1Char(':');
    const QRegularExpression questionNumber(
        QLatin1Char('^') + QRegularExpression::escape(LocalizedText(QStringLiteral("QUESTION_UPPER"))) +
        QStringLiteral(" \\d+$"));
    QList<TParagraph> paragraphs;
    const int count = ADocument.ItemCount();
    for (int first = 0; first < count;) {
        int last = first + 1;
        while (last < count && !ADocument.Item(last).StartsParagraph())
            ++last;
        TParagraph paragraph{first};
        paragraph.Heading = true;
        QString text;
        for (int i = first; i < last; ++i) {
            const TRichItem& item = ADocument.Item(i);
            // A heading is the print's own line: an author's line all in
            // bold inside a question's text is part of that text.
            paragraph.Heading =
                paragraph.Heading && item.IsText() && item.StyleNo == kHeadingStyle && item.Tag == PreviewTag;
            paragraph.Plain = paragraph.Plain && item.Kind != rikTable && item.Kind != rikPageBreak &&
                              item.Kind != rikControl;
            paragraph.HoldsPicture = paragraph.HoldsPicture || item.Kind == rikPicture;
            paragraph.TextThenPicture = paragraph.TextThenPicture || (i > first && item.Kind == rikPicture);
            text += item.Text;
        }
        paragraph.Heading = paragraph.Heading && !text.trimmed().isEmpty();
        paragraph.QuestionNumber = paragraph.Heading && questionNumber.match(text).hasMatch();
        paragraph.Picture = ADocument.Item(first).Kind == rikPicture;
        paragraph.TextTitle = paragraph.QuestionNumber || (paragraph.Heading && text == explanationTitle);
        paragraph.CaseStudy = paragraph.Heading && text.endsWith(QLatin1Char(' ') + caseStudyTitle);
        paragraphs.append(paragraph);
        first = last;
    }

    QList<bool> keep(paragraphs.size(), false);
    QList<bool> whole(paragraphs.size(), false);
    for (int p = 0; p < paragraphs.size(); ++p) {
        keep[p] = keep[p] || paragraphs[p].Heading;
        if (!paragraphs[p].TextTitle)
            continue;
        // A question's number or the explanation's title and the text
        // after it stay with a picture in that text, so that the text does
        // not end a page whose next shows its picture.
        // A question's case study belongs to its head, before its exhibits.
        const auto inHead = [&](int AParagraph) {
            return !paragraphs[AParagraph].Heading || (paragraphs[p].QuestionNumber && paragraphs[AParagraph].CaseStudy);
        };
        int heading = p + 1;
        bool plain = true;
        int picture = -1;
        for (; heading < paragraphs.size() && inHead(heading); ++heading) {
            if (picture < 0 && paragraphs[heading].HoldsPicture)
                picture = heading;
            plain = plain && paragraphs[heading].Plain;
        }
        // A picture put at the end of the text's paragraph stands on the
        // page of the paragraph's first line, or the page's foot parts them.
        if (picture > p && paragraphs[picture].TextThenPicture && paragraphs[picture].Plain)
            whole[picture] = true;
        if (picture > p + 1) {
            bool plainBefore = true;
            for (int i = p + 1; i < picture; ++i)
                plainBefore = plainBefore && paragraphs[i].Plain;
            if (plainBefore) {
                for (int i = p; i < picture; ++i)
                    keep[i] = true;
                continue;
            }
        }
        if (!paragraphs[p].QuestionNumber || picture >= 0)
            continue;
        // So do a question's number and text with the heading and picture
        // that follow the text (an exhibit, the question's picture).
        // Headings in a row (an exhibit that has no picture to show before
        // the question's picture) are kept as one.
        int after = heading;
        while (after < paragraphs.size() && paragraphs[after].Heading)
            ++after;
        if (!plain || after >= paragraphs.size() || !paragraphs[after].Picture)
            continue;
        for (int i = p; i < heading; ++i)
            keep[i] = true;
    }

    std::map<std::pair<int, unsigned>, int> keptStyle;
    for (int p = 0; p < paragraphs.size(); ++p) {
        if (!keep[p] && !whole[p])
            continue;
        const int first = paragraphs[p].First;
        const int paraNo = ADocument.Item(first).ParaNo;
        if (paraNo < 0 || paraNo >= ASheet.ParaStyleCount())
            continue;
        const unsigned options = (keep[p] ? unsigned(rvpaoKeepWithNext) : 0u) |
                                 (whole[p] ? unsigned(rvpaoKeepLinesTogether) : 0u);
        auto kept = keptStyle.find({paraNo, options});
        if (kept == keptStyle.end()) {
            TParaInfo style = std::as_const(ASheet.ParaStyles)[size_t(paraNo)];
            style.Options |= options;
            kept = keptStyle.emplace(std::pair{paraNo, options}, ASheet.FindOrAddParaStyle(style, paraNo)).first;
        }
        ADocument.SetParaStyle(first, kept->second);
    }
}

TRichDocument MakePrintFooter(const QString& AText) {
    TRichDocument footer;
    if (!AText.isEmpty())
        footer.AddText(AText, 0, kFooterParaNo, QStringLiteral("0"));
    return footer;
}

// ---- TDesignerPrinting ----

TDesignerPrinting::TDesignerPrinting(QObject* AParent) : QObject(AParent) {
    // Both dialogs are classes of the print module: they are run as the
    // dialogs they are, so that nothing here names them but their type.
    RunPrintDialog = [](TPrintForm& AForm) { return AsDialog(AForm).exec(); };
    RunPageSetupDialog = [](QPageSetupDialog& ADialog) { return AsDialog(ADialog).exec(); };
    ChoosePrintFile = [](QWidget* AOwner, const QString& AFileName) {
        QFileDialog dialog(AOwner, LocalizedText(QStringLiteral("PrintToFileSave")), AFileName,
                           DialogFilterOf(LocalizedText(QStringLiteral("PRINT_TO_FILE_FILTER"))));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        dialog.setFileMode(QFileDialog::AnyFile);
        // The overwrite prompt is the dialog's own.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
}

void TDesignerPrinting::FilePageSetup(QWidget* AOwner) {
    if (const TDesignerPrintEntries* print = DesignerPrintModule().Entries())
        print->PageSetup(*this, AOwner);
    else
        ShowError(AOwner, LocalizedText(QStringLiteral("PRINT_ERROR_MESSAGE")));
}

void TDesignerPrinting::FilePrint(QWidget* AOwner) {
    FLastOutputFile.clear();
    FLastPageCount = 0;
    if (const TDesignerPrintEntries* print = DesignerPrintModule().Entries()) {
        print->Print(*this, AOwner);
        return;
    }
    ShowError(AOwner, LocalizedText(QStringLiteral("PRINT_ERROR_MESSAGE")));
    if (OnPrintFinished)
        OnPrintFinished();
}

void TDesignerPrinting::QuestionRendered(int ARendered, int ATotal) {
    const int percent = std::clamp(ARendered * 100 / std::max(1, ATotal), 0, 100);
    if (!FProgress) {
        if (OnPrintProgress)
            OnPrintProgress(percent);
        return;
    }
    const int shown = percent * PrintDataProgressShare / 100;
    if (OnPrintProgress)
        OnPrintProgress(shown);
    if (!FProgress->Step(shown, {}))
        throw EPrintCancelled();
}

TProgramModule<TDesignerPrintEntries>& DesignerPrintModule() {
    static TProgramModule<TDesignerPrintEntries> module("zeldesigner-print.so");
    return module;
}

}  // namespace zel
