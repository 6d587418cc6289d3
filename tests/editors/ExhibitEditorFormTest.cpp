/*
 * Tests the exhibit list editor: the stored list format, the row columns with rounded sizes,
 * adding, removing, renaming, saving and previewing, the 20-entry limit, and the refusal of files
 * that are not pictures. The fixture writes its files into a temporary folder and swaps file
 * dialogs, preview runs and the exhibit dialog for lambdas. Message boxes are recorded in Boxes
 * and answered from Answers. The last two tests go through a multiple-choice question's property
 * row and through EditQuestionExhibits to check that only an accepted dialog writes the list back.
 */
#include "editors/EditorsTestSupport.h"

#include "editors/ExhibitEditorFormUnit.h"
#include "editors/MultipleChoiceFrameUnit.h"
#include "editors/core/PropertyGrid.h"
#include "model/ExamEncryption.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"
#include "views/ExhibitFormUnit.h"
#include "views/MultipleExhibitFormUnit.h"
#include "views/controls/FlatTabControl.h"
#include "views/controls/RectButtons.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace zel;

namespace exhibit_editor_form_test {

// A 1x1 GIF written out by hand: Qt reads GIF but has no writer for it.
using zel::test::TinyGif;

// Encodes a solid red image of the given size in the named Qt format. The save test compares a
// file's bytes with a fresh call, so two calls with the same arguments must give equal bytes.
QByteArray Picture(const char* AFormat, int AWidth = 4, int AHeight = 3) {
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, AFormat);
    return bytes;
}

// A PNG padded to ASize bytes behind its end: still a picture.
QByteArray PngOfSize(int ASize) {
    // Zero padding brings the result to exactly ASize bytes, so the size column can be checked
    // against chosen byte counts.
    QByteArray bytes = Picture("PNG");
    bytes.append(QByteArray(ASize - bytes.size(), '\0'));
    return bytes;
}

class ExhibitEditorFormTest : public test::EditorsTest {
protected:
    // Writes the bytes to a file of that name in the temporary folder and returns the path for
    // AddExhibitFile and the dialog stubs.
    QString File(const QString& AName, const QByteArray& ABytes) {
        const QString path = Folder.filePath(AName);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(ABytes);
        return path;
    }
    // One entry each of GIF, PNG and JPEG, titled one, two and three. The tests follow order and
    // selection by these titles.
    static std::vector<TExhibitEntry> Three() {
        return {{QStringLiteral("one"), ekGif, TinyGif()},
                {QStringLiteral("two"), ekPng, Picture("PNG")},
                {QStringLiteral("three"), ekJpeg, Picture("JPEG")}};
    }
    // Titles in the form's current entry order, used to check what is left after removals.
    static QStringList Titles(const TExhibitEditorForm& AForm) {
        QStringList titles;
        for (const TExhibitEntry& entry : AForm.Entries())
            titles.append(entry.Title);
        return titles;
    }

    // Removed with the fixture, so the files written by File do not outlive a test.
    QTemporaryDir Folder;
};

}  // namespace exhibit_editor_form_test
using namespace exhibit_editor_form_test;

TEST_F(ExhibitEditorFormTest, TheListIsWrittenZEL30AndReadBackByEveryScrambledReader) {
    std::vector<TExhibitEntry> entries = Three();
    // The kind lies outside the named constants, yet this entry must still come back unchanged.
    entries.push_back({QStringLiteral("odd kind"), 7, QByteArray("kept as it is")});
    const QByteArray bytes = WriteExhibitEntries(entries);
    // No count in the stream: the reader is told it.
    EXPECT_EQ(ReadExhibitEntries(bytes, ScrambledCodec(4), 4), entries);
    // StoreTestletExhibits sets ExhibitCount from the list, and ReadTestletExhibits takes its
    // count from there.
    TZELTestlet testlet;
    StoreTestletExhibits(testlet, entries);
    EXPECT_EQ(testlet.ExhibitCount, 4);
    EXPECT_EQ(ReadTestletExhibits(testlet), entries);
    // The format-4 primitives read the same bytes.
    TMemoryStream stream(bytes);
    // Each entry is a title string, one kind byte and a picture blob, with nothing between
    // entries. So the stream must end exactly after the last blob.
    for (const TExhibitEntry& entry : entries) {
        EXPECT_EQ(ReadScrambledString40(stream), entry.Title);
        EXPECT_EQ(ReadStreamByte(stream), entry.Kind);
        TMemoryStream picture;
        ReadScrambledBlob40(stream, picture);
        EXPECT_EQ(picture.Bytes(), entry.Picture);
    }
    EXPECT_EQ(stream.Position(), stream.Size());

    // Asking for one entry more than stored, or reading data with three bytes cut off, throws
    // instead of returning part of the list. Reading zero entries from no bytes gives an empty
    // list.
    EXPECT_THROW(ReadExhibitEntries(bytes, ScrambledCodec(4), 5), EZELIncorrectFileFormat);
    EXPECT_THROW(ReadExhibitEntries(bytes.left(bytes.size() - 3), ScrambledCodec(4), 4), EZELIncorrectFileFormat);
    EXPECT_TRUE(ReadExhibitEntries(QByteArray(), ScrambledCodec(4), 0).empty());
}

// Sizes go to the nearest kilobyte, halves to even; a picture of a few
// bytes is never listed as "0 KB".
TEST_F(ExhibitEditorFormTest, RowsShowResolutionKindAndSizeHalvesToEven) {
    // Traced: 1535 / 1024 is about 1.499, giving 1 KB. 1536 is exactly 1.5 and 2560 is 2.5, so
    // both go to the even 2. 3584 is 3.5 and goes up to 4. One byte would round to 0 but is shown
    // as 1 KB, while 0 bytes stays 0 KB.
    const struct {
        qint64 Bytes;
        const char* Text;
    } sizes[] = {{0, "0 KB"},       {1, "1 KB"},       {411, "1 KB"},     {511, "1 KB"},    {1023, "1 KB"},
                 {1535, "1 KB"},    {1536, "2 KB"},    {2560, "2 KB"},    {3584, "4 KB"},   {1048576, "1024 KB"}};
    for (const auto& size : sizes)
        EXPECT_EQ(ExhibitSizeText(size.Bytes), QString::fromLatin1(size.Text)) << size.Bytes;

    TExhibitEditorForm form;
    // With no entries there is no selection, so preview is off.
    EXPECT_FALSE(form.PreviewAction()->isEnabled());
    // Loading selects row 0. The third entry's bytes do not decode as any picture.
    form.LoadEntries({{QStringLiteral("a"), ekPng, PngOfSize(1536)},
                      {QStringLiteral("b"), ekPng, PngOfSize(2560)},
                      {QStringLiteral("broken"), ekJpeg, QByteArray("no picture")}});
    QTreeWidget* list = form.ExhibitListView();
    // Column 1 is the resolution, 4 x 3 from Picture's defaults; column 2 is the kind; column 3 is
    // the rounded size.
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("4 x 3"));
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("PNG"));
    EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("2 KB"));
    EXPECT_EQ(list->topLevelItem(1)->text(3), QStringLiteral("2 KB"));
    // A picture that does not decode stays listed and is kept byte for byte.
    EXPECT_EQ(list->topLevelItem(2)->text(1), QStringLiteral("-"));
    // The ten bytes of "no picture" fall under the small-size rule and show as 1 KB.
    EXPECT_EQ(list->topLevelItem(2)->text(3), QStringLiteral("1 KB"));
    EXPECT_EQ(form.Entries().at(2).Picture, QByteArray("no picture"));
    EXPECT_EQ(form.SelectedIndex(), 0);
    EXPECT_TRUE(form.PreviewAction()->isEnabled());
    // The first row cannot move up but can move down.
    EXPECT_FALSE(form.MoveUpAction()->isEnabled());
    EXPECT_TRUE(form.MoveDownAction()->isEnabled());
}

TEST_F(ExhibitEditorFormTest, AddTakesTheKindFromTheContentAndRefusesWhatIsNoPicture) {
    TExhibitEditorForm form;
    // A PNG named .gif is a PNG.
    EXPECT_TRUE(form.AddExhibitFile(File(QStringLiteral("map.gif"), Picture("PNG", 10, 20))));
    EXPECT_EQ(form.GetExhibitItem(0)->ImageType, ekPng);
    EXPECT_EQ(form.GetExhibitItem(0)->NameCaption, QStringLiteral("map"));
    // Each file added becomes the selected row.
    EXPECT_EQ(form.SelectedIndex(), 0);
    EXPECT_TRUE(form.AddExhibitFile(File(QStringLiteral("tiny.v2.gif"), TinyGif())));
    EXPECT_EQ(form.GetExhibitItem(1)->ImageType, ekGif);
    // Only the last suffix is dropped from the file name to make the title.
    EXPECT_EQ(form.GetExhibitItem(1)->NameCaption, QStringLiteral("tiny.v2"));
    EXPECT_EQ(form.SelectedIndex(), 1);

    // A valid PNG grown to one byte over kMaxExhibitFileSize, so its size is the only reason to
    // refuse it.
    const QString big = Folder.filePath(QStringLiteral("big.png"));
    {
        QFile file(big);
        file.open(QIODevice::WriteOnly);
        file.write(Picture("PNG"));
        file.resize(kMaxExhibitFileSize + 1);
    }
    // An empty file, a text file and the oversized file each get the same single box and add
    // nothing. Boxes is cleared before each so every case shows its own box.
    for (const QString& path : {File(QStringLiteral("empty.png"), QByteArray()),
                                File(QStringLiteral("notes.jpg"), QByteArray("plain text, not a picture")), big}) {
        Boxes.clear();
        EXPECT_FALSE(form.AddExhibitFile(path));
        EXPECT_EQ(Boxes, QStringList{QStringLiteral("Unsupported image file format.")});
    }
    EXPECT_EQ(form.ExhibitCount(), 2);
}

TEST_F(ExhibitEditorFormTest, TheTwentyFirstExhibitIsRefusedBeforeAnyFileIsAsked) {
    TExhibitEditorForm form;
    std::vector<TExhibitEntry> twenty(20, TExhibitEntry{QStringLiteral("x"), ekGif, TinyGif()});
    form.LoadEntries(twenty);
    bool asked = false;
    // Stands in for the open-file dialog. The limit check must come before it, so asked stays
    // false.
    form.AskOpenFileName = [&] {
        asked = true;
        return File(QStringLiteral("one.gif"), TinyGif());
    };
    form.AddExhibit();
    EXPECT_FALSE(asked);
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("A maximum of 20 exhibits is permitted.")});
    EXPECT_EQ(form.ExhibitCount(), 20);
}

TEST_F(ExhibitEditorFormTest, RemovingChoosesTheNeighbourAndNoKeepsTheRow) {
    TExhibitEditorForm form;
    form.LoadEntries(Three());
    form.SelectRow(2);
    // The last row is selected. With No, all three rows stay; with Yes, the selection moves to the
    // new last row, index 1.
    Answers = {IDNO};
    form.Remove();
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("Are you sure you want to remove this exhibit?")});
    EXPECT_EQ(form.ExhibitCount(), 3);
    Answers = {IDYES};
    form.Remove();
    EXPECT_EQ(Titles(form), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(form.SelectedIndex(), 1);
    // Removing row 0 selects the row that moves into its place, index 0. Removing the only row
    // leaves no selection and turns off remove and preview.
    form.SelectRow(0);
    Answers = {IDYES};
    form.Remove();
    EXPECT_EQ(Titles(form), QStringList{QStringLiteral("two")});
    EXPECT_EQ(form.SelectedIndex(), 0);
    Answers = {IDYES};
    form.Remove();
    EXPECT_EQ(form.ExhibitCount(), 0);
    EXPECT_EQ(form.SelectedIndex(), -1);
    EXPECT_FALSE(form.RemoveAction()->isEnabled());
    EXPECT_FALSE(form.PreviewAction()->isEnabled());
}

TEST_F(ExhibitEditorFormTest, RenamingToBlanksKeepsTheOldTitle) {
    TExhibitEditorForm form;
    form.LoadEntries(Three());
    // Rename edits the selected row, row 0 after loading. A title of blanks only is refused with a
    // box, and both the entry and the row keep "one".
    form.Rename();
    form.FinishRename(QStringLiteral("   "));
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("You must type the title.")});
    EXPECT_EQ(form.GetExhibitItem(0)->NameCaption, QStringLiteral("one"));
    EXPECT_EQ(form.ExhibitListView()->topLevelItem(0)->text(0), QStringLiteral("one"));
    form.Rename();
    // Blanks around the new title are trimmed before it is stored.
    form.FinishRename(QStringLiteral("  First  "));
    EXPECT_EQ(form.Entries().at(0).Title, QStringLiteral("First"));
    // Only the command opens the edit: the row is not editable otherwise.
    EXPECT_FALSE(form.ExhibitListView()->topLevelItem(0)->flags() & Qt::ItemIsEditable);
}

TEST_F(ExhibitEditorFormTest, SaveAsOffersTheKindsFilterAndWritesTheFilesBytes) {
    TExhibitEditorForm form;
    form.LoadEntries(Three());
    form.SelectRow(1);
    QString offered;
    // Stands in for the save dialog: it records the filter, default suffix and suggested name,
    // joined by bars, and returns a path in the temporary folder.
    form.AskSaveFileName = [&](const QString& AFilter, const QString& ASuffix, const QString& AName) {
        offered = AFilter + QLatin1Char('|') + ASuffix + QLatin1Char('|') + AName;
        return Folder.filePath(QStringLiteral("saved.png"));
    };
    form.SaveAs();
    EXPECT_EQ(offered, QStringLiteral("PNG Image File (*.png)|png|two"));
    QFile saved(Folder.filePath(QStringLiteral("saved.png")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), Picture("PNG"));
    // SaveFilter takes a row index; rows 0 and 2 hold the GIF and JPEG entries.
    EXPECT_EQ(form.SaveFilter(0), QStringLiteral("GIF Image File (*.gif)"));
    EXPECT_EQ(form.SaveFilter(2), QStringLiteral("JPEG Image File (*.jpg *.jpeg)"));
}

TEST_F(ExhibitEditorFormTest, PreviewShowsOneWindowOrOneTabPerExhibit) {
    TExhibitEditorForm form;
    form.LoadEntries({Three().at(1)});
    QStringList shown;
    // Preview hands its dialog here instead of running it. One entry gives a TExhibitForm whose
    // pixmap width is Picture's default of 4; more entries give a TMultipleExhibitForm.
    form.RunPreview = [&](QDialog& ADialog) {
        if (auto* single = qobject_cast<TExhibitForm*>(&ADialog))
            shown.append(QStringLiteral("single %1").arg(single->ExhibitImage()->pixmap().width()));
        if (auto* multiple = qobject_cast<TMultipleExhibitForm*>(&ADialog))
            shown.append(QStringLiteral("tabs %1").arg(multiple->ScrollBoxes().size()));
    };
    form.Preview();
    form.LoadEntries({Three().at(0), Three().at(2)});
    form.Preview();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("single 4"), QStringLiteral("tabs 3")}));
}

// A picture taller than the screen: the preview, of it alone or among
// others, stays within the screen's work area with its Close button on it,
// and the button closes it.
TEST_F(ExhibitEditorFormTest, APreviewOfATallPictureStaysWithinTheScreen) {
    // The primary screen's work area, which must contain both the preview window and its Close
    // button.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const TExhibitEntry tall{QStringLiteral("tall"), ekPng, Picture("PNG", 600, 2000)};
    const TExhibitEntry wide{QStringLiteral("wide"), ekPng, Picture("PNG", 3000, 300)};
    const struct {
        const char* Name;
        std::vector<TExhibitEntry> Entries;
    } cases[] = {{"one", {tall}}, {"several", {wide, tall}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TExhibitEditorForm form;
        form.LoadEntries(c.Entries);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        auto* preview = form.findChild<QPushButton*>(QStringLiteral("PreviewButton"));
        ASSERT_NE(preview, nullptr);
        QRect shown;
        QRect close;
        bool closed = false;
        // The preview is modal, so the click below returns only once the dialog closes. This
        // zero-delay timer runs inside that modal loop. It polls up to 500 times at 10 ms for the
        // dialog, records its frame and the Close button in screen coordinates, then clicks Close
        // to end the loop.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = nullptr;
            for (int i = 0; i < 500 && !(dialog = QApplication::activeModalWidget()); ++i)
                QTest::qWait(10);
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            shown = dialog->frameGeometry();
            auto* button = dialog->findChild<TRectButton*>(QStringLiteral("CloseButton"));
            ASSERT_NE(button, nullptr);
            close = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
            QTest::mouseClick(button, Qt::LeftButton);
            closed = !dialog->isVisible();
        });
        QTest::mouseClick(preview, Qt::LeftButton);
        EXPECT_TRUE(area.contains(shown)) << "window " << shown.top() << " to " << shown.bottom() << " on "
                                          << area.height();
        EXPECT_TRUE(area.contains(close)) << "Close at " << close.top() << " to " << close.bottom();
        EXPECT_TRUE(closed);
    }
}

TEST_F(ExhibitEditorFormTest, AMoveThenOKWritesTheNewOrderAndTheRowFollowsOnOKOnly) {
    TMultipleChoiceQuestion question;
    TPropertyGrid grid;
    TMultipleChoiceFrame page;
    // The style, grid and prompter links are set before InitializeControls; then the question is
    // loaded and its rows go into the grid.
    page.StyleLink = &Style;
    page.PropertyInspectorLink = &grid;
    page.PrompterLink = &Prompter;
    page.InitializeControls();
    page.LoadObject(&question);
    page.LoadInspectorProperties();
    TPropertyRow* row = page.BaseRows()->ExhibitsRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Value, QStringLiteral("(empty)"));

    const QString gif = File(QStringLiteral("first.gif"), TinyGif());
    const QString png = File(QStringLiteral("second.png"), Picture("PNG"));
    // This runner adds a file and then cancels, so the question and the row must stay empty.
    SetExhibitDialogRunner([&](TExhibitEditorForm& AForm) {
        AForm.AddExhibitFile(gif);
        return int(QDialog::Rejected);
    });
    row->OnEditButton();
    EXPECT_EQ(row->Value, QStringLiteral("(empty)"));
    EXPECT_EQ(question.ExhibitCount, 0);

    // Adds two files, moves the first one down and accepts. The stored order must then be second,
    // first, and the row shows "(collection)".
    SetExhibitDialogRunner([&](TExhibitEditorForm& AForm) {
        AForm.AddExhibitFile(gif);
        AForm.AddExhibitFile(png);
        AForm.SelectRow(0);
        AForm.MoveDown();
        return int(QDialog::Accepted);
    });
    row->OnEditButton();
    // Clears the runner set above.
    SetExhibitDialogRunner({});
    EXPECT_EQ(row->Value, QStringLiteral("(collection)"));
    ASSERT_EQ(question.ExhibitCount, 2);
    const std::vector<TExhibitEntry> stored = ReadQuestionExhibits(question);
    EXPECT_EQ(stored.at(0).Title, QStringLiteral("second"));
    EXPECT_EQ(stored.at(1).Title, QStringLiteral("first"));
    EXPECT_EQ(stored.at(1).Picture, TinyGif());
    EXPECT_NO_THROW(question.Check());
}

TEST_F(ExhibitEditorFormTest, AListShorterThanItsCountOpensNoDialog) {
    TMultipleChoiceQuestion question;
    StoreQuestionExhibits(question, Three());
    // Three entries are stored but the count claims four, so the list cannot be read in full.
    question.ExhibitCount = 4;
    bool opened = false;
    // Returns false without running the dialog, shows the invalid file format box and leaves the
    // count at 4.
    EXPECT_FALSE(EditQuestionExhibits(nullptr, question, [&](TExhibitEditorForm&) {
        opened = true;
        return int(QDialog::Accepted);
    }));
    EXPECT_FALSE(opened);
    EXPECT_EQ(Boxes, QStringList{LocalizedText(QStringLiteral("INVALID_FILE_FORMAT"))});
    EXPECT_EQ(question.ExhibitCount, 4);
}
