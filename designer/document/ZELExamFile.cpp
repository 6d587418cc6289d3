/*
 * Holds the single open exam document and moves it between the closed, new, clean and changed
 * states. Creating, opening, importing and closing all empty and refill the same document inside a
 * tree update bracket; on failure, every open update is ended before the document is closed. Edits
 * reach OnFileChangedProc through collection links bound once in the constructor, which set the
 * changed mark and refresh the title. The open file stream is held exclusively as the document's
 * lock. Questions to the author go through the prompter, and busy scopes keep the auto-saver idle.
 */
#include "designer/document/ZELExamFile.h"

#include "designer/document/AutoSaver.h"
#include "designer/document/DesignerStores.h"
#include "model/ZELExam.h"
#include "model/ZELExceptions.h"
#include "model/ZELExamCollection.h"
#include "model/ZELFileSave.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "platform/Streams.h"
#include "platform/Texts.h"
#include "services/base/TextFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <typeinfo>

namespace zel {

namespace {

const QString kProgramTitle = QStringLiteral("ZEL Designer");

// Model exceptions carry their own message text; any other exception shows its what() string, read
// in the local 8-bit encoding.
QString ExceptionText(const std::exception& AError) {
    if (const auto* error = dynamic_cast<const EZELException*>(&AError))
        return error->Message();
    return QString::fromLocal8Bit(AError.what());
}

// Both the date-time pair and their Unix seconds come from one reading of the clock, so date and
// time always agree; the date part counts from local midnight of today.
void StampNow(QDateTime& ADate, QDateTime& ATime, qint64& ADateUnix, qint64& ATimeUnix) {
    const QDateTime now = QDateTime::currentDateTime();
    ADate = now;
    ATime = now;
    ADateUnix = UnixSecondsFromLocal(now.date(), QTime(0, 0));
    // A time of day is stored as that time on the day the dates count from.
    ATimeUnix = UnixSecondsFromLocal(QDate(1899, 12, 30), now.time());
}

}  // namespace

// Runs over the longer of the two UTF-8 forms, padding the shorter with zero bytes, and ORs every
// byte difference in, so the loop never exits early. The length mismatch is folded in first, so
// "ab" and "ab" followed by a zero byte still differ (2 bytes against 3 gives difference 1).
bool ConstantTimeEquals(const QString& A, const QString& B) {
    const QByteArray a = A.toUtf8();
    const QByteArray b = B.toUtf8();
    const qsizetype length = std::max(a.size(), b.size());
    unsigned difference = unsigned(a.size() != b.size());
    for (qsizetype i = 0; i < length; ++i) {
        const unsigned char x = i < a.size() ? uchar(a.at(i)) : 0;
        const unsigned char y = i < b.size() ? uchar(b.at(i)) : 0;
        difference |= unsigned(x ^ y);
    }
    return difference == 0;
}

// The document is built once here and only emptied and refilled afterwards, so the links bound
// here stay valid for the object's whole life.
TExamFile::TExamFile(TExamFilePrompter& APrompter) : FPrompter(APrompter), FDocument(QString()) {
    // Closed: the tree has no root.
    FDocument.ExamCollection().Clear();
    BindCollectionEvents();
    ResetState();
}

TExamFile::~TExamFile() = default;

// Wires the exam collection and the section collection to each other and to the changed mark.
// Questions that are loaded, moved between sections or deleted keep the section counts right.
// Section renumbering and swaps are pushed back into the questions' section IDs. The lambdas hold
// this or the section collection by reference, which relies on FDocument living exactly as long as
// this object.
void TExamFile::BindCollectionEvents() {
    TZELExamCollection& collection = FDocument.ExamCollection();
    TZELSectionCollection& sections = FDocument.SectionCollection();
    collection.OnFileChangedLink = [this](TTreeNodeHolder*) { OnFileChangedProc(); };
    collection.OnQuestionLoadedLink = [&sections](TTreeNodeHolder*, TQuestion* AQuestion) {
        sections.CountSectionForLoadedQuestion(AQuestion->SectionID());
    };
    collection.OnQuestionSectionChangedLink = [&sections](TQuestion*, int APrev, int ANew) {
        sections.ProcessSectionChange(APrev, ANew);
    };
    collection.OnBeforeQuestionDeletedLink = [&sections](TQuestion*, int ASectionID) {
        sections.ProcessQuestionDelete(ASectionID);
    };
    sections.OnContentChangedLink = [this](TZELSectionCollection*) { OnFileChangedProc(); };
    FDocument.LabCollection().OnContentChangedLink = [this](TZELLabCollection*) { OnFileChangedProc(); };
    sections.OnSectionReplaceLink = [this](TZELSectionCollection*, int APrev, int ANew) {
        FDocument.ExamCollection().ReplaceSectionID(APrev, ANew);
    };
    sections.OnSectionSwapLink = [this](TZELSectionCollection*, int A, int B) {
        FDocument.ExamCollection().SwapSections(A, B);
    };
}

QString TExamFile::DocumentName() const { return QFileInfo(FFileName).completeBaseName(); }

// Clears the current node when it is the removed node or lies under it, so deleting a folder also
// drops a page showing one of its questions. The hook fires only when something was actually
// cleared.
void TExamFile::ForgetCurrentNode(TTreeNode* ARemoved) {
    if (CurrentNode && ARemoved && (CurrentNode == ARemoved || CurrentNode->HasAsAncestor(ARemoved))) {
        CurrentNode = nullptr;
        if (OnCurrentNodeForgotten)
            OnCurrentNodeForgotten();
    }
}

// Unlike ForgetCurrentNode, only an exact match counts, because a node getting a new object leaves
// its descendants untouched.
void TExamFile::ReloadCurrentNode(TTreeNode* ANode) {
    if (CurrentNode && CurrentNode == ANode) {
        CurrentNode = nullptr;
        if (OnCurrentNodeForgotten)
            OnCurrentNodeForgotten();
    }
}

// Returns every flag to the closed state without touching the tree or the file stream; callers
// clear those separately.
void TExamFile::ResetState() {
    FFileName.clear();
    CurrentNode = nullptr;
    FFormatVersion = 11;
    ProcessMoving = false;
    ProcessCreating = false;
    StopTreeSelectionChange = false;
    ShowProgress = true;
    FIsOpened = false;
    FJustCreated = false;
    FNeedSaving = false;
    FIsReadOnly = false;
}

// For a changed, read-only Exam1.zel this yields "Exam1 (<read-only text>)* - ZEL Designer": the
// read-only suffix comes before the star.
QString TExamFile::Title() const {
    if (!FIsOpened)
        return kProgramTitle;
    QString name = DocumentName();
    if (FIsReadOnly)
        name = FormatText(QStringLiteral("%s (%s)"), {name, LocalizedText(QStringLiteral("READ_ONLY_TITLE"))});
    if (FNeedSaving)
        name += QLatin1Char('*');
    return FormatText(QStringLiteral("%s - %s"), {name, kProgramTitle});
}

// Keeps the root node's caption equal to the file's base name, so saving under another name
// renames the root. SetText is skipped when the text already matches.
void TExamFile::UpdateTitle() {
    if (FIsOpened) {
        TTreeNode* root = ExamTree().FirstTop();
        if (root && root->Text() != DocumentName())
            root->SetText(DocumentName());
    }
    if (OnTitleChanged)
        OnTitleChanged(Title());
}

// Only the first edit after a clean state updates the title. Later edits find FNeedSaving already
// set and do nothing, and edits while closed are ignored.
void TExamFile::OnFileChangedProc() {
    if (FIsOpened && !FNeedSaving) {
        FNeedSaving = true;
        UpdateTitle();
    }
}

// OnCleared runs first so the pages let go of their objects before those objects are destroyed;
// dropping the stream last releases the file lock.
void TExamFile::ClearDocument() {
    if (OnCleared)
        OnCleared();
    FDocument.Clear(QString());
    FDocument.ExamCollection().Clear();
    FFileStream.reset();
}

// The bulk-change hooks sit inside the tree's update bracket, so a view can detach before the tree
// empties and reattach once it is empty.
void TExamFile::CloseFile() {
    ResetState();
    ExamTree().BeginUpdate();
    if (OnBeginBulkChange)
        OnBeginBulkChange();
    ClearDocument();
    if (OnEndBulkChange)
        OnEndBulkChange();
    ExamTree().EndUpdate();
    UpdateTitle();
}

// A negative AMax means the position counts questions and is measured against FTotalQuestionCount;
// a positive one is measured against AMax itself. For example, 30 of 120 questions reports 25. A
// zero maximum or a zero question count reports nothing, which avoids dividing by zero.
void TExamFile::Progress(qint64 APosition, qint64 AMax) {
    if (!ShowProgress || !OnProgress)
        return;
    if (AMax < 0) {
        if (FTotalQuestionCount > 0)
            OnProgress(int(std::lround(double(APosition) / FTotalQuestionCount * 100)));
    } else if (AMax > 0) {
        OnProgress(int(std::lround(double(APosition) / double(AMax) * 100)));
    }
}

// A new document gets default header values, with equal creation and modification stamps. It then
// starts clean (FinishCreating(false)) because nothing has been edited yet.
void TExamFile::CreateNewFile(const QString& AFileName, TZELFileType AFileType) {
    ResetState();
    FFileName = AFileName;
    FFormatVersion = 60;
    try {
        ExamTree().BeginUpdate();
        FDocument.Clear(DocumentName());
        TZELFileProperties& header = FDocument.FileProperties();
        header.FileType = AFileType;
        header.ExamNumber = QStringLiteral("000-000");
        header.ExamTitle = LocalizedText(QStringLiteral("DEFAULT_EXAM_TITLE"));
        header.TimeLimit = 120;
        header.FileVersion = QStringLiteral("1.0");
        header.PassingScore = 800;
        header.ShowDescription = false;
        header.UsePassword = false;
        header.Password.clear();
        StampNow(header.CreatedDate, header.CreatedTime, header.CreatedDateUnix, header.CreatedTimeUnix);
        header.ModifiedDate = header.CreatedDate;
        header.ModifiedTime = header.CreatedTime;
        header.ModifiedDateUnix = header.CreatedDateUnix;
        header.ModifiedTimeUnix = header.CreatedTimeUnix;
        InitializeNewFileItems(AFileType);
        ExamTree().EndUpdate();
        if (OnHeaderLoaded)
            OnHeaderLoaded();
        FinishCreating(false);
        if (AutoSaverLink)
            AutoSaverLink->StartTimer();
    } catch (const std::exception& error) {
        // An exception may leave the tree's update count above zero; every open BeginUpdate is
        // ended before CloseFile so the tree repaints again.
        while (ExamTree().UpdateCount() > 0)
            ExamTree().EndUpdate();
        CloseFile();
        FPrompter.ShowError(ExceptionText(error));
    }
}

// With a document open, the import goes into it and the open state is left as it is. Otherwise a
// fresh document is started like CreateNewFile, but it is finished as needing saving because its
// content came from outside.
void TExamFile::ImportIntoDocument(const QString& ANewFileName,
                                   const std::function<bool(TZELExamDocument&, bool)>& AFill) {
    TBusyScope busy(*this);
    if (FIsOpened) {
        const bool changedBefore = FNeedSaving;
        bool kept = true;
        ExamTree().BeginUpdate();
        try {
            kept = AFill(FDocument, false);
        } catch (const std::exception& error) {
            FPrompter.ShowError(ExceptionText(error));
        }
        ExamTree().EndUpdate();
        if (!kept && FNeedSaving != changedBefore) {
            // Adding marked the document changed; taken back, it is not.
            FNeedSaving = changedBefore;
            UpdateTitle();
        }
        return;
    }
    ResetState();
    FFileName = ANewFileName;
    FFormatVersion = 60;
    try {
        ExamTree().BeginUpdate();
        FDocument.Clear(DocumentName());
        // A cancelled import into a new document closes it quietly, with no error shown.
        if (!AFill(FDocument, true)) {
            while (ExamTree().UpdateCount() > 0)
                ExamTree().EndUpdate();
            CloseFile();
            return;
        }
        ExamTree().EndUpdate();
        if (OnHeaderLoaded)
            OnHeaderLoaded();
        FinishCreating(true);
        if (AutoSaverLink)
            AutoSaverLink->StartTimer();
    } catch (const std::exception& error) {
        while (ExamTree().UpdateCount() > 0)
            ExamTree().EndUpdate();
        CloseFile();
        FPrompter.ShowError(ExceptionText(error));
    }
}

// A case-study file starts with one case-study exam holding a testlet question set; any other type
// starts with one standard exam and one question. Every node is then expanded and the selection
// cleared, so the window starts with the whole tree open and nothing selected.
void TExamFile::InitializeNewFileItems(TZELFileType AFileType) {
    TZELExamCollection& collection = FDocument.ExamCollection();
    // Creating the first items is not an edit of the author's.
    const auto changed = std::exchange(collection.OnFileChangedLink, nullptr);
    if (AFileType == vftCaseStudy) {
        TZELExam* exam = collection.AddNewExam(etCaseStudyBased);
        collection.AddNewQuestionSet(exam, qstTestlet);
    } else {
        TZELExam* exam = collection.AddNewExam(etStandard);
        exam->FormatVersion = FFormatVersion;
        TQuestion* question = collection.AddNewQuestion(exam, 0);
        if (question && OnPrepareNewQuestion)
            OnPrepareNewQuestion(question);
    }
    collection.OnFileChangedLink = changed;
    for (TTreeNode* node = ExamTree().GetFirst(); node; node = ExamTree().GetNext(node))
        node->SetExpanded(true);
    ExamTree().ClearSelection();
}

// FJustCreated stays set until the first successful save, which makes the save prompts ask for a
// name.
void TExamFile::FinishCreating(bool ANeedSaving) {
    FIsOpened = true;
    FJustCreated = true;
    FNeedSaving = ANeedSaving;
    UpdateTitle();
    if (OnShown)
        OnShown();
}

void TExamFile::AddToMRU(const QString& AFileName) {
    if (MRUListLink)
        MRUListLink->Add(AFileName);
    if (OnFileNamed)
        OnFileNamed(AFileName);
}

// Opens in stages, and each failing stage resets the state and shows its own error. The stages
// are: the file exists, a stream is locked exclusively (read-only when the file is), the file is
// regular, the load runs under a tree update bracket, and an optional password is checked.
void TExamFile::OpenFile(const QString& AFileName) {
    TBusyScope busy(*this);
    ResetState();
    if (!QFileInfo::exists(AFileName)) {
        UpdateTitle();
        FPrompter.ShowError(
            FormatText(LocalizedText(QStringLiteral("FILE_NOT_FOUND_MESSAGE")), {QFileInfo(AFileName).fileName()}));
        return;
    }
    FFileName = AFileName;
    // Read-only as the file says so, not only as this user may write it.
    const QFileInfo info(AFileName);
    const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup |
                           QFileDevice::WriteOther;
    FIsReadOnly = !info.isWritable() || !(info.permissions() & writeBits);
    // A non-regular file throws EFNotRegularFile here. It is caught silently so the null stream
    // falls through to the check below, which shows the specific message.
    try {
        FFileStream = std::make_unique<TFileStream>(AFileName,
                                                    (FIsReadOnly ? fmOpenRead : fmOpenReadWrite) | fmShareExclusive);
    } catch (const EFNotRegularFile&) {
    } catch (const EFOpenError&) {
        ResetState();
        UpdateTitle();
        FPrompter.ShowError(LocalizedText(QStringLiteral("ADD_EXAM_ERROR")));
        return;
    }
    // A named pipe or a device is refused before anything waits on it.
    if (!FFileStream || !FFileStream->IsRegularFile()) {
        FFileStream.reset();
        ResetState();
        UpdateTitle();
        FPrompter.ShowError(NotARegularFileMessage(AFileName));
        return;
    }
    try {
        ExamTree().BeginUpdate();
        if (OnBeginBulkChange)
            OnBeginBulkChange();
        bool loaded = false;
        // The inner catch only balances OnEndBulkChange before rethrowing; the outer catch then
        // ends the tree updates and closes the document.
        try {
            FDocument.Clear(DocumentName());
            FTotalQuestionCount = 0;
            loaded =
                FDocument.Load(*FFileStream, AFileName, [this](qint64 APos, qint64 AMax) { Progress(APos, AMax); });
        } catch (...) {
            if (OnEndBulkChange)
                OnEndBulkChange();
            throw;
        }
        if (OnEndBulkChange)
            OnEndBulkChange();
        ExamTree().EndUpdate();
        // Progress goes back to zero after the load, whether or not the load succeeded.
        if (OnProgress)
            OnProgress(0);
        if (!loaded) {
            CloseFile();
            return;
        }
        FFormatVersion = FDocument.FileFormatVersion();
        if (FDocument.FileProperties().UsePassword) {
            const QString password = FDocument.FileProperties().Password;
            const bool accepted = FPrompter.AskPassword(
                AFileName, [password](const QString& ATyped) { return ConstantTimeEquals(ATyped, password); });
            // A wrong or cancelled password closes the document that was just loaded, which also
            // releases its lock.
            if (!accepted) {
                CloseFile();
                return;
            }
        }
        FinishOpening();
    } catch (const std::exception& error) {
        while (ExamTree().UpdateCount() > 0)
            ExamTree().EndUpdate();
        if (OnProgress)
            OnProgress(0);
        CloseFile();
        FPrompter.ShowError(ExceptionText(error));
    }
}

// An opened document starts clean and not just created, so later saves go straight to its own file
// name. Section statistics are recomputed from the loaded questions before the header is shown.
void TExamFile::FinishOpening() {
    if (AutoSaverLink)
        AutoSaverLink->StartTimer();
    FDocument.SectionCollection().UpdateQuestionStatisticsInSectionList();
    FIsOpened = true;
    FNeedSaving = false;
    FJustCreated = false;
    if (OnHeaderLoaded)
        OnHeaderLoaded();
    UpdateTitle();
    if (TTreeNode* root = ExamTree().FirstTop())
        root->SetExpanded(true);
    if (OnShown)
        OnShown();
    AddToMRU(FFileName);
}

// Writes the page on show into its item before anything is saved. A read-only file that was not
// just created is never overwritten: a name is asked for instead, and cancelling returns false.
bool TExamFile::SaveFile(const QString& AFileName) {
    if (!FIsOpened)
        return false;
    TBusyScope busy(*this);
    ProcessMoving = false;
    ProcessCreating = false;
    if (OnSaveCurrentItem)
        OnSaveCurrentItem();
    QString target = AFileName;
    if (!FJustCreated && FIsReadOnly) {
        target = FPrompter.AskSaveFileName(DocumentName());
        if (target.isEmpty())
            return false;
    }
    if (target.isEmpty())
        return false;
    // The scope object makes sure OnSaveEnded runs for every OnSaveStarted, even when the save
    // throws.
    struct TSaveScope {
        TExamFile& File;
        TSaveScope(TExamFile& AFile, const QString& AName) : File(AFile) {
            if (File.OnSaveStarted)
                File.OnSaveStarted(AName);
        }
        ~TSaveScope() {
            if (File.OnSaveEnded)
                File.OnSaveEnded();
        }
    };
    try {
        TSaveScope scope(*this, target);
        // The question total feeds Progress for stages that report counted questions (negative
        // maximum) rather than a position against a maximum.
        FTotalQuestionCount = FDocument.ExamCollection().GetTotalQuestionCount();
        if (OnSaveHeader)
            OnSaveHeader();
        TZELFileProperties& header = FDocument.FileProperties();
        StampNow(header.ModifiedDate, header.ModifiedTime, header.ModifiedDateUnix, header.ModifiedTimeUnix);
        // The same file keeps its lock until the new content has replaced
        // it; another file is created, written and locked before the old
        // one's lock goes.
        const bool sameFile = FFileStream && !FJustCreated && target == FFileName;
        std::unique_ptr<TFileStream> stream = SaveFileReplacing(
            target,
            [this](TStream& ADest) {
                FDocument.Save(ADest, [this](qint64 APos, qint64 AMax) { Progress(APos, AMax); });
            },
            sameFile ? FFileStream.get() : nullptr, fmShareExclusive);
        FFileStream = std::move(stream);
    } catch (const std::exception& error) {
        if (OnProgress)
            OnProgress(0);
        FPrompter.ShowError(ExceptionText(error));
        return false;
    }
    if (OnProgress)
        OnProgress(0);
    // Only after a successful write does the document take the target name and drop the read-only,
    // just-created and changed marks; a failed save leaves the name and these marks as they were.
    FFileName = target;
    FFormatVersion = FDocument.FileFormatVersion();
    FNeedSaving = false;
    FJustCreated = false;
    FIsReadOnly = false;
    AddToMRU(FFileName);
    UpdateTitle();
    return true;
}

// A just-created document has never been saved, so it always asks for a name even though FFileName
// already holds the default one.
bool TExamFile::SaveForPrompt() {
    QString name = FFileName;
    if (FJustCreated) {
        TBusyScope busy(*this);
        name = FPrompter.AskSaveFileName(DocumentName());
        if (name.isEmpty())
            return false;
    }
    return SaveFile(name);
}

// Yes saves first and keeps the document open if that save fails or is cancelled; No closes
// without saving; Cancel keeps everything. After a close, the question-type undo slots are dropped
// together with the document.
bool TExamFile::QueryCloseDocument() {
    if (!FIsOpened)
        return true;
    if (FNeedSaving) {
        TPromptAnswer answer;
        {
            TBusyScope busy(*this);
            answer = FPrompter.AskSaveChanges(FFileName);
        }
        if (answer == TPromptAnswer::paCancel)
            return false;
        if (answer == TPromptAnswer::paYes && !SaveForPrompt())
            return false;
    }
    CloseFile();
    if (OnForgetUndo)
        OnForgetUndo();
    return true;
}

void TExamFile::NewDocument(TZELFileType AFileType) {
    if (FIsOpened && !QueryCloseDocument())
        return;
    CreateNewFile(QStringLiteral("Exam1.zel"), AFileType);
}

// Opening the file that is already open, compared by absolute path, does nothing; any other file
// first needs the current one closed.
void TExamFile::OpenDocument(const QString& AFileName) {
    if (FIsOpened) {
        if (QFileInfo(AFileName).absoluteFilePath() == QFileInfo(FFileName).absoluteFilePath())
            return;
        if (!QueryCloseDocument())
            return;
    }
    // A named pipe or a device is not read at all: reading one waits for a
    // writer or never ends.
    const QFileInfo info(AFileName);
    if (info.exists() && !info.isFile() && !info.isDir()) {
        FPrompter.ShowError(NotARegularFileMessage(AFileName));
        return;
    }
    // The signature check reads the file's first two bytes, so the extension plays no part in
    // whether it opens.
    if (IsExamFile(AFileName))
        OpenFile(AFileName);
    else
        FPrompter.ShowError(LocalizedText(QStringLiteral("WRONG_FILE_TYPE")));
}

bool TExamFile::SaveDocument() {
    if (!FIsOpened)
        return false;
    return SaveForPrompt();
}

// The read-only mark is cleared for this save so SaveFile does not ask for a name a second time; a
// failed save restores it.
bool TExamFile::SaveDocumentAs() {
    if (!FIsOpened)
        return false;
    QString name;
    {
        TBusyScope busy(*this);
        name = FPrompter.AskSaveFileName(DocumentName());
    }
    if (name.isEmpty())
        return false;
    // The dialog chose a new name: a read-only original is left behind.
    const bool readOnly = std::exchange(FIsReadOnly, false);
    if (!SaveFile(name)) {
        FIsReadOnly = readOnly;
        return false;
    }
    return true;
}

// Does nothing while the document is closed, clean or inside any busy scope. A writable file that
// was saved before is saved silently. A read-only one still goes through SaveFile, which asks for
// a name.
void TExamFile::AutoSaveDocument() {
    if (!FIsOpened || !FNeedSaving || FBusyCount > 0)
        return;
    if (!FJustCreated && !FIsReadOnly) {
        SaveFile(FFileName);
        return;
    }
    // A save that must ask for a name stops the clock while it asks, so a
    // second automatic save never stacks a second dialog.
    if (AutoSaverLink)
        AutoSaverLink->Pause();
    if (FJustCreated) {
        QString name;
        {
            TBusyScope busy(*this);
            // The warning explains why a dialog appears unasked. An empty name skips the save, but
            // the clock resumes either way.
            FPrompter.ShowWarning(LocalizedText(QStringLiteral("AUTO_SAVE_EXAM_PROMPT")));
            name = FPrompter.AskSaveFileName(DocumentName());
        }
        if (!name.isEmpty())
            SaveFile(name);
    } else {
        SaveFile(FFileName);
    }
    if (AutoSaverLink)
        AutoSaverLink->Resume();
}

// False for anything that is not a regular file, cannot be opened, or has fewer than two bytes.
bool TExamFile::IsExamFile(const QString& AFileName) {
    if (!QFileInfo(AFileName).isFile())
        return false;
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(2);
    return head.size() == 2 && uchar(head.at(0)) == 0x85 && uchar(head.at(1)) == 0xA8;
}

// Testlets and question sets are counted only for case-study files. Only each exam's direct items
// are counted, and only when their dynamic type matches exactly, so a subclass of either would not
// count.
std::vector<std::pair<QString, int>> TExamFile::Statistics() {
    std::vector<std::pair<QString, int>> rows;
    TZELExamCollection& collection = FDocument.ExamCollection();
    rows.emplace_back(QStringLiteral("EXAMS_CAPTION"), collection.ItemCount());
    rows.emplace_back(QStringLiteral("SECTIONS_CAPTION"), FDocument.SectionCollection().Count());
    if (FileType() == vftCaseStudy) {
        int testlets = 0;
        int sets = 0;
        for (int i = 0; i < collection.ItemCount(); ++i) {
            TTreeNodeHolder* exam = collection.GetItem(i);
            for (int j = 0; exam && j < exam->ItemCount(); ++j) {
                TTreeNodeHolder* item = exam->GetItem(j);
                if (item && typeid(*item) == typeid(TZELTestlet))
                    ++testlets;
                else if (item && typeid(*item) == typeid(TZELQuestionSet))
                    ++sets;
            }
        }
        rows.emplace_back(QStringLiteral("TESTLETS_CAPTION"), testlets);
        rows.emplace_back(QStringLiteral("QUESTION_SETS_CAPTION"), sets);
    }
    rows.emplace_back(QStringLiteral("QUESTIONS_CAPTION"), collection.GetTotalQuestionCount());
    return rows;
}

// Returns empty texts for no node or the collection root, and only the position for non-question
// items. For a question, the position joins its parent's caption, three spaces and the formatted
// number with the sibling count, such as question 3 of 10 under an exam.
TStatusTexts TExamFile::StatusTexts(TTreeNode* ANode) const {
    TStatusTexts texts;
    TTreeNodeHolder* holder = HolderOfNode(ANode);
    if (!holder || dynamic_cast<TZELExamCollection*>(holder))
        return texts;
    auto* question = dynamic_cast<TQuestion*>(holder);
    if (!question) {
        texts.Position = ANode->Text();
        return texts;
    }
    TTreeNode* parent = ANode->Parent();
    const int siblings = parent ? parent->ChildCount() : 0;
    texts.Position = (parent ? parent->Text() : QString()) + QStringLiteral("   ") +
                     FormatText(LocalizedText(QStringLiteral("STATUS_BAR_QUESTION_NUMBER_FORMAT_STRING")),
                                {ANode->Text(), QString::number(siblings)});
    texts.QuestionType = LocalizedText(QuestionTypeNameKey(question->ObjectTypeByte()));
    texts.Section = FDocument.SectionCollection().GetSectionTitle(question->SectionID());
    return texts;
}

}  // namespace zel
