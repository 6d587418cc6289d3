/*
 * Tests the formatting toolbar against a live editor. The fixture builds a window holding the
 * toolbar, a rich text editor and a second line edit, and links the editor to the control manager.
 * Each test then triggers actions or picks combo entries and reads the document's fonts and
 * paragraph styles back through the shared Style. Helpers write picture files into a temporary
 * folder, including a hand-built GIF and a PNG whose header claims a huge size, to test how
 * picture files are judged and inserted. The link dialog and the file picker are replaced by
 * lambdas, so no modal window opens. Other tests cover the bar's state when the editor is left,
 * localized texts, icon pixels, and whether localizing a finished bar again changes it.
 */
#include "DesignerPrintTestSupport.h"

#include "designer/FormattingToolbarUnit.h"
#include "editors/InsertHyperLinkFormUnit.h"
#include "editors/ZELRVFControlManager.h"
#include "editors/ZELdit.h"
#include "editors/core/StyleConversions.h"
#include "platform/ZELException.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace zel;
using zel::test::L;

namespace formatting_toolbar_test {

// Encodes a flat dark cyan picture in the given Qt image format, in memory. A failed save leaves
// the array empty, and the checks below would then report a wrong result rather than crash.
QByteArray PictureBytes(const char* AFormat, int AWidth = 24, int AHeight = 16) {
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, AFormat);
    return bytes;
}

// A GIF of our own: every pixel coded after a clear code, so the codes stay
// three bits wide and no compression is needed.
QByteArray GifBytes(int AWidth, int AHeight) {
    QByteArray gif("GIF89a");
    // Appends a 16-bit value low byte first, the byte order GIF uses for sizes and positions.
    auto word = [&](int AValue) {
        gif.append(char(AValue & 0xFF));
        gif.append(char(AValue >> 8));
    };
    word(AWidth);
    word(AHeight);
    gif.append(QByteArray::fromHex("800000000000ffffff2c"));
    word(0);
    word(0);
    word(AWidth);
    word(AHeight);
    // From here the picture data is built as a packed code stream, then cut into length-prefixed
    // blocks.
    gif.append(QByteArray::fromHex("0002"));
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    // Packs each 3-bit code above the bits already pending, least significant bit first, and moves
    // out whole bytes as soon as eight or more bits are waiting.
    auto code = [&](int ACode) {
        bits |= quint32(ACode) << count;
        count += 3;
        for (; count >= 8; count -= 8, bits >>= 8)
            data.append(char(bits & 0xFF));
    };
    // Each pixel costs two codes, the clear code and its index, and the index alternates 0 and 1
    // so the picture is striped. For 4 x 3 that is 24 codes, plus the closing one: 75 bits, so
    // nine full bytes come out in the loop and three bits remain.
    for (int i = 0; i < AWidth * AHeight; ++i) {
        code(4);
        code(i % 2);
    }
    code(5);
    // Flushes the leftover bits as a final byte, which makes ten bytes for the 4 x 3 picture.
    if (count > 0)
        data.append(char(bits & 0xFF));
    // GIF data blocks hold at most 255 bytes, each preceded by its own length, so longer streams
    // are split.
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray part = data.mid(i, 255);
        gif.append(char(part.size()));
        gif.append(part);
    }
    gif.append(QByteArray::fromHex("003b"));
    return gif;
}

class FormattingToolbarTest : public test::DesignerDialogTest {
protected:
    // The manager must exist before the toolbar, which takes it. The window must be active before
    // the editor takes focus, and OnTextEnter must run before UpdateActions so the bar starts
    // enabled for the editor.
    void SetUp() override {
        DesignerDialogTest::SetUp();
        ASSERT_TRUE(Folder.isValid());
        Window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(Window.get());
        Manager = std::make_unique<TZELRVFControlManager>(&Style);
        auto* toolBar = new QToolBar(Window.get());
        Bar = new TFormattingToolbar(Manager.get(), toolBar);
        Editor = new TZELdit(Window.get());
        Editor->SetStyle(&Style);
        // A second focusable widget, so focus can be moved away from the editor.
        Other = new QLineEdit(Window.get());
        layout->addWidget(toolBar);
        layout->addWidget(Editor);
        layout->addWidget(Other);
        // The hot-key actions are added to the window so their shortcuts fire while any of its
        // widgets has focus.
        Window->addActions(Bar->HotKeyActions());
        Window->resize(900, 300);
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        Editor->setFocus();
        Manager->OnTextEnter(Editor);
        Bar->UpdateActions();
    }
    void TearDown() override {
        // The window and its widgets go first, before the manager they were built with.
        Window.reset();
        Manager.reset();
        DesignerDialogTest::TearDown();
    }
    // Looks an action up by its object name. An unknown name gives whatever Bar->Action returns,
    // and a null would crash the caller.
    QAction* A(const char* AName) { return Bar->Action(QString::fromLatin1(AName)); }
    int TextStyleNo(const QString& AStyleName, const TFontInfo& AFont) {
        TFontInfo font = AFont;
        font.StyleName = AStyleName;
        // Returns the style number Style gives for the font under that name, so the same font and
        // name always map to the same number.
        return Style.FindOrAddTextStyle(font);
    }
    // The font of the document's first text item that holds AText.
    TFontInfo FontOf(const QString& AText) {
        for (const TRichItem& item : Editor->GetDocument().Items)
            if (item.IsText() && item.Text.contains(AText))
                return Style.TextStyleOrDefault(item.StyleNo);
        // Fails the test but still returns a default font, so the caller's checks run without
        // crashing.
        ADD_FAILURE() << "no item with " << AText.toStdString();
        return {};
    }
    // Assumes the document has at least one item: at() throws on an empty one.
    TParaInfo ParaOfFirstItem() { return Style.ParaStyleOrDefault(Editor->GetDocument().Items.at(0).ParaNo); }
    QString WriteFile(const QString& AName, const QByteArray& ABytes) {
        QFile file(Folder.filePath(AName));
        file.open(QIODevice::WriteOnly);
        file.write(ABytes);
        // Returns the full path in the temporary folder. A failed open leaves no file, and the
        // check then sees a missing file.
        return file.fileName();
    }
    // A click on the box opens its list; the pointer goes to the entry and
    // clicks it.
    static void ChooseWithTheMouse(QComboBox* ABox, int AIndex) {
        QTest::mouseClick(ABox, Qt::LeftButton, {}, ABox->rect().center());
        // The waits let the popup list open and settle. The list must be visible, or the clicks
        // would land nowhere.
        QTest::qWait(100);
        QAbstractItemView* list = ABox->view();
        ASSERT_TRUE(list->isVisible());
        const QRect item = list->visualRect(list->model()->index(AIndex, 0));
        // Moving the pointer first lets the list highlight the entry before the click, as a real
        // pointer would.
        QTest::mouseMove(list->viewport(), item.center());
        QTest::qWait(50);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        QTest::qWait(50);
    }
    int PictureCount() {
        int count = 0;
        for (const TRichItem& item : Editor->GetDocument().Items)
            count += item.Kind == rikPicture;
        return count;
    }

    QTemporaryDir Folder;
    TRVStyle Style = MakeStyleMain();
    std::unique_ptr<QWidget> Window;
    std::unique_ptr<TZELRVFControlManager> Manager;
    TFormattingToolbar* Bar = nullptr;
    TZELdit* Editor = nullptr;
    QLineEdit* Other = nullptr;
};

}  // namespace formatting_toolbar_test
using namespace formatting_toolbar_test;

TEST_F(FormattingToolbarTest, TheBarShowsTheLookAtTheCaret) {
    TFontInfo boldLarge;
    boldLarge.FontName = L("Arial");
    boldLarge.Size = 12;
    boldLarge.Style = rvfsBold;
    Editor->InsertText(L("plain words "), 0);
    Editor->InsertText(L("bold large"), TextStyleNo(L("Bold large"), boldLarge));
    TFontInfo mono;
    mono.FontName = L("Courier New");
    mono.Size = 10;
    Editor->InsertText(L(" code"), TextStyleNo(L("Code"), mono));

    // "plain words " is 12 characters long, so "bold large" fills positions 12 to 21 and 15 falls
    // inside it.
    Editor->SetCaretPosition(15);  // inside "bold large"
    Manager->UpdateFontElements();
    EXPECT_TRUE(A("acFormattingBold")->isChecked());
    EXPECT_FALSE(A("acFormattingItalic")->isChecked());
    // A 12-point font shows as the third size entry, "Large", and a 10-point one as "Normal".
    EXPECT_EQ(Bar->FontSizeBox()->currentText(), L("Large"));
    EXPECT_EQ(Bar->FontStyleBox()->currentText(), L("Ordinary Font"));
    // The first hot-key action is the monowidth command. It is checked only while the caret is in
    // a Courier New run.
    EXPECT_FALSE(Bar->HotKeyActions().at(0)->isChecked());

    // " code" starts at position 22, so 25 falls inside it.
    Editor->SetCaretPosition(Editor->GetDocument().Items.empty() ? 0 : 25);  // inside " code"
    Manager->UpdateFontElements();
    EXPECT_FALSE(A("acFormattingBold")->isChecked());
    EXPECT_EQ(Bar->FontStyleBox()->currentText(), L("Monospaced Font"));
    EXPECT_EQ(Bar->FontSizeBox()->currentText(), L("Normal"));
    EXPECT_TRUE(Bar->HotKeyActions().at(0)->isChecked());
}

TEST_F(FormattingToolbarTest, EachConversionChangesTheTextAsTheControllerSays) {
    struct TCase {
        const char* Action;
        std::function<bool(const TFontInfo&)> Holds;
    };
    const TCase cases[] = {
        {"acFormattingBold", [](const TFontInfo& F) { return F.Bold(); }},
        {"acFormattingItalic", [](const TFontInfo& F) { return F.Italic(); }},
        {"acFormattingUnderline", [](const TFontInfo& F) { return F.Underline(); }},
        {"acFormattingSuperscript", [](const TFontInfo& F) { return F.VShift == 30; }},
        {"acFormattingSubscript", [](const TFontInfo& F) { return F.VShift == -30; }},
    };
    // Each command runs twice on the whole text: the first run sets the property and checks the
    // action, and the second clears it again. The editor is cleared first so one case cannot leak
    // into the next.
    for (const TCase& c : cases) {
        Editor->clear();
        Editor->InsertText(L("alpha beta"), 0);
        Editor->selectAll();
        A(c.Action)->trigger();
        EXPECT_TRUE(c.Holds(FontOf(L("alpha")))) << c.Action;
        EXPECT_TRUE(A(c.Action)->isChecked()) << c.Action;
        Editor->selectAll();
        A(c.Action)->trigger();
        EXPECT_FALSE(c.Holds(FontOf(L("alpha")))) << c.Action << " again";
    }

    // Codes 0 and 1: the font style box and Ctrl+M.
    Editor->clear();
    Editor->InsertText(L("alpha"), 0);
    Editor->selectAll();
    // The second font style entry switches the selection to Courier New, and focus must return to
    // the editor afterwards.
    ChooseWithTheMouse(Bar->FontStyleBox(), 1);
    EXPECT_EQ(FontOf(L("alpha")).FontName, L("Courier New"));
    EXPECT_TRUE(Editor->hasFocus());
    QAction* monowidth = Bar->HotKeyActions().at(0);
    EXPECT_EQ(monowidth->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    Editor->selectAll();
    // Ctrl+M toggles between the proportional and the monospaced font. Here it switches the
    // Courier New text back to Arial, and a second trigger restores Courier New.
    monowidth->trigger();
    EXPECT_EQ(FontOf(L("alpha")).FontName, L("Arial"));
    EXPECT_FALSE(Bar->HotKeyActions().at(0)->isChecked());
    Editor->selectAll();
    monowidth->trigger();
    EXPECT_EQ(FontOf(L("alpha")).FontName, L("Courier New"));
    EXPECT_TRUE(Bar->HotKeyActions().at(0)->isChecked());

    // Code 7: the size box.
    const int sizes[] = {8, 10, 12};
    // The size box entries, in order, give 8, 10 and 12 points.
    for (int i = 0; i < 3; ++i) {
        Editor->selectAll();
        ChooseWithTheMouse(Bar->FontSizeBox(), i);
        EXPECT_EQ(FontOf(L("alpha")).Size, sizes[i]);
    }

    // Code 8: the hyperlink command through the link dialog.
    Manager->RunHyperlinkDialog = [](TInsertHyperLinkForm& AForm) {
        AForm.HyperlinkEdit->setText(L("https://example.org/"));
        return int(QDialog::Accepted);
    };
    Editor->selectAll();
    A("acInsertHyperLink")->trigger();
    // A link shows as the Jump flag on the text's font.
    EXPECT_TRUE(FontOf(L("alpha")).Jump);
}

TEST_F(FormattingToolbarTest, AlignmentAndListsChangeTheParagraph) {
    Editor->InsertText(L("paragraph"), 0);
    const std::pair<const char*, TRVAlignment> aligns[] = {{"acFormattingAlignCenter", rvaCenter},
                                                           {"acFormattingAlignRight", rvaRight},
                                                           {"acFormattingAlignJustify", rvaJustify},
                                                           {"acFormattingAlignLeft", rvaLeft}};
    // Left alignment comes last, so the paragraph ends where it started. After each step the
    // matching action must be checked.
    for (const auto& [name, alignment] : aligns) {
        A(name)->trigger();
        EXPECT_EQ(ParaOfFirstItem().Alignment, alignment) << name;
        EXPECT_TRUE(A(name)->isChecked()) << name;
    }
    const int before = ParaOfFirstItem().LeftIndent;
    // Raising and then lowering the indent must restore the exact starting value, not merely a
    // smaller one.
    A("acFormattingIndentInc")->trigger();
    EXPECT_GT(ParaOfFirstItem().LeftIndent, before);
    A("acFormattingIndentDec")->trigger();
    EXPECT_EQ(ParaOfFirstItem().LeftIndent, before);

    // A marked list uses list number 1 and numbering uses 0. Switching from one to the other
    // unchecks the first, and triggering numbering a second time removes the list.
    A("acFormattingMarkedList")->trigger();
    EXPECT_TRUE(A("acFormattingMarkedList")->isChecked());
    int list = -1;
    int level = 0;
    EXPECT_TRUE(Editor->CurrentListMarker(list, level));
    EXPECT_EQ(list, 1);
    A("acFormattingNumbering")->trigger();
    EXPECT_TRUE(A("acFormattingNumbering")->isChecked());
    EXPECT_FALSE(A("acFormattingMarkedList")->isChecked());
    EXPECT_TRUE(Editor->CurrentListMarker(list, level));
    EXPECT_EQ(list, 0);
    A("acFormattingNumbering")->trigger();
    EXPECT_FALSE(Editor->CurrentListMarker(list, level));
}

TEST_F(FormattingToolbarTest, LeavingTheTextCellDisablesAndUnchecksTheBar) {
    Editor->InsertText(L("bold"), 0);
    Editor->selectAll();
    A("acFormattingBold")->trigger();
    ASSERT_TRUE(A("acFormattingBold")->isChecked());
    // Checked by hand, to test that leaving the editor keeps this one command's checked state.
    A("acInsertHyperLink")->setChecked(true);

    // Once the editor is detached, every formatting control is disabled and unchecked, and both
    // combo boxes show empty text. The link command is only disabled.
    Manager->DisconnectTextControl();
    Bar->UpdateActions();
    EXPECT_FALSE(A("acFormattingBold")->isEnabled());
    EXPECT_FALSE(A("acFormattingBold")->isChecked());
    EXPECT_FALSE(A("acEditInsertPicture")->isEnabled());
    EXPECT_FALSE(Bar->FontStyleBox()->isEnabled());
    EXPECT_FALSE(Bar->FontStyleLabel()->isEnabled());
    EXPECT_TRUE(Bar->FontStyleBox()->currentText().isEmpty());
    EXPECT_TRUE(Bar->FontSizeBox()->currentText().isEmpty());
    EXPECT_FALSE(A("acInsertHyperLink")->isEnabled());
    EXPECT_TRUE(A("acInsertHyperLink")->isChecked());  // the link command keeps its state

    // Entering the editor again turns the bar back on and restores the font style text.
    Manager->OnTextEnter(Editor);
    Bar->UpdateActions();
    EXPECT_TRUE(A("acFormattingBold")->isEnabled());
    EXPECT_EQ(Bar->FontStyleBox()->currentText(), L("Ordinary Font"));

    // Outside design view the bar is off too.
    bool design = false;
    // The bar also asks this callback whether design view is active. Returning false disables it
    // even with the editor attached.
    Bar->InDesignView = [&] { return design; };
    Bar->UpdateActions();
    EXPECT_FALSE(A("acFormattingItalic")->isEnabled());
}

TEST_F(FormattingToolbarTest, PicturesAreCheckedByTheirExtensionAndContent) {
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        TPictureFileCheck Check;
    };
    // Extension and content must agree: a supported extension with other content, a truncated
    // file, or a missing extension is invalid. A real BMP is reported as unsupported rather than
    // invalid.
    const TCase cases[] = {
        {"a.png", PictureBytes("PNG"), pfcOk},
        {"a.jpg", PictureBytes("JPEG"), pfcOk},
        {"a.jpeg", PictureBytes("JPEG"), pfcOk},
        {"a.gif", GifBytes(4, 3), pfcOk},
        {"a.bmp", PictureBytes("BMP"), pfcUnsupported},
        {"bmp-inside.png", PictureBytes("BMP"), pfcInvalid},
        {"a.txt", QByteArray("not a picture"), pfcInvalid},
        {"noextension", PictureBytes("PNG"), pfcInvalid},
        {"text.png", QByteArray("not a picture"), pfcInvalid},
        {"cut.png", PictureBytes("PNG").left(40), pfcInvalid},
    };
    for (const TCase& c : cases) {
        const QByteArray& bytes = c.Bytes;
        QByteArray read;
        EXPECT_EQ(CheckPictureFile(WriteFile(L(c.Name), bytes), read), c.Check) << c.Name;
        if (c.Check == pfcOk) {
            // On success the check also hands back the file's bytes unchanged.
            EXPECT_EQ(read, bytes) << c.Name;
        }
    }
    QByteArray read;
    // A file that does not exist is reported as invalid, not as an error of its own.
    EXPECT_EQ(CheckPictureFile(Folder.filePath(L("missing.png")), read), pfcInvalid);
}

TEST_F(FormattingToolbarTest, AHugePictureIsRefusedBeforeItIsDecoded) {
    // A PNG header that claims 20000 x 20000 pixels.
    QByteArray png = PictureBytes("PNG", 4, 4);
    // PNG stores numbers most significant byte first. Offsets 16 and 20 are the width and height
    // in the header chunk that follows the signature, the chunk length and the chunk type.
    auto putBigEndian = [&](int AOffset, quint32 AValue) {
        for (int i = 0; i < 4; ++i)
            png[AOffset + i] = char((AValue >> (24 - 8 * i)) & 0xFF);
    };
    putBigEndian(16, 20000);
    putBigEndian(20, 20000);
    // The header's checksum over its type and data, so the header is sound.
    quint32 crc = 0xFFFFFFFF;
    // Bitwise CRC-32 over bytes 12 to 28, the chunk type and its 13 data bytes. 0u - (crc & 1u) is
    // all ones only when the low bit is set, so the polynomial is applied only then.
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(png[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // The final inversion, as CRC-32 requires, written where the header's checksum sits, so the
    // file fails only on its stated size.
    putBigEndian(29, ~crc);
    QByteArray read;
    EXPECT_EQ(CheckPictureFile(WriteFile(L("huge.png"), png), read), pfcTooLarge);
    EXPECT_EQ(PictureFileCheckMessage(pfcTooLarge),
              L("The picture is too large to insert. A picture can be at most 10000 by 10000 pixels and 32 MB."));
}

TEST_F(FormattingToolbarTest, InsertPictureTakesAPngAndRefusesTheRestWithoutChangingTheText) {
    Editor->InsertText(L("before "), 0);
    const QString good = WriteFile(L("good.png"), PictureBytes("PNG"));
    const QString bmp = WriteFile(L("picture.bmp"), PictureBytes("BMP"));
    const QString renamed = WriteFile(L("renamed.png"), PictureBytes("BMP"));
    QString next;
    // Replaces the file picker. An empty name stands for a cancelled dialog.
    Bar->ChoosePictureFile = [&](QWidget*, const QString&) { return next; };

    next = good;
    A("acEditInsertPicture")->trigger();
    EXPECT_TRUE(Boxes.isEmpty());
    ASSERT_EQ(PictureCount(), 1);
    for (const TRichItem& item : Editor->GetDocument().Items)
        if (item.Kind == rikPicture) {
            EXPECT_EQ(item.Picture->Format, rpfPNG);
            // An inserted PNG keeps PNG as its format and sits on the text baseline.
            EXPECT_EQ(item.Picture->VAlign, rvvaBaseline);
        }

    // Copies the document so the refusals can be shown to leave its item count alone.
    const TRichDocument before = Editor->GetDocument();
    next = bmp;
    A("acEditInsertPicture")->trigger();
    next = renamed;
    A("acEditInsertPicture")->trigger();
    // A true BMP and a BMP renamed to .png give different messages, in the order they were tried.
    EXPECT_EQ(Boxes, (QStringList{L("Unsupported image file format."), L("Invalid file format or corrupted file.")}));
    EXPECT_EQ(PictureCount(), 1);
    EXPECT_EQ(Editor->GetDocument().Items.size(), before.Items.size());

    // A cancelled dialog inserts nothing.
    next.clear();
    A("acEditInsertPicture")->trigger();
    EXPECT_EQ(PictureCount(), 1);
}

TEST_F(FormattingToolbarTest, TheBarIsLocalized) {
    // The language is switched before a fresh bar is built, so its texts, labels, combo entries
    // and tooltips are created in Russian.
    Store->SetCurrentLanguage(QStringLiteral("Русский"));
    QWidget window;
    TZELRVFControlManager manager(&Style);
    auto* bar = new TFormattingToolbar(&manager, new QToolBar(&window));
    EXPECT_EQ(bar->Bar()->windowTitle(), L("Форматирование"));
    EXPECT_EQ(bar->Action(L("acFormattingBold"))->text(), L("Полужирный"));
    EXPECT_EQ(bar->FontStyleLabel()->text(), L(" Шрифт: "));
    EXPECT_EQ(bar->FontSizeBox()->itemText(2), L("Крупный"));
    EXPECT_EQ(bar->FontSizeBox()->toolTip(), L("Размер шрифта (Ctrl+Shift+P)"));
}

// The letter pictures are black letters at their places: a stroke where
// the letter is, nothing where another letter picture has its stroke.
TEST_F(FormattingToolbarTest, TheLetterPicturesShowTheirLettersInBlack) {
    const struct {
        const char* Action;
        QPoint Stroke;
        QPoint Clear;
    } cases[] = {{"acFormattingBold", {5, 7}, {2, 7}},         {"acFormattingItalic", {7, 7}, {5, 7}},
                 {"acFormattingUnderline", {5, 13}, {7, 7}},   {"acFormattingNumbering", {2, 3}, {8, 5}},
                 {"acFormattingSuperscript", {13, 3}, {13, 10}}, {"acFormattingSubscript", {13, 10}, {13, 3}}};
    QList<QImage> seen;
    // Every pixel's colour bits must be zero, so each picture is black or transparent. One point
    // must hold a clear stroke and another must be empty, and no two pictures may be equal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Action);
        const QImage image =
            A(c.Action)->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(image.size(), QSize(16, 16));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(image.pixel(x, y) & 0xFFFFFFu, 0u) << x << "," << y;
        EXPECT_GE(qAlpha(image.pixel(c.Stroke)), 128);
        EXPECT_EQ(qAlpha(image.pixel(c.Clear)), 0);
        EXPECT_FALSE(seen.contains(image));
        seen.append(image);
        // The disabled look is made from the same picture.
        EXPECT_NE(A(c.Action)->icon().pixmap(16, 16, QIcon::Disabled).toImage().convertToFormat(
                      QImage::Format_ARGB32_Premultiplied),
                  image);
    }
}

// The bar as built is the bar that captioning, localizing and setting its
// commands once more on the finished buttons gives: same commands in the
// same places, same texts, hints and states on the buttons, same pixels.
TEST_F(FormattingToolbarTest, TheBuiltBarIsTheBarItsCommandsAskFor) {
    struct TLook {
        QStringList Items;
        QImage Pixels;
    };
    // Records each toolbar entry as its action name, its widget's name and geometry, enabled
    // state, and for tool buttons the text, tooltip and checked state. A screenshot of the whole
    // bar is taken as well.
    const auto look = [](QToolBar* ABar) {
        TLook result;
        for (QAction* action : ABar->actions()) {
            QString item = action->isSeparator() ? QStringLiteral("|") : action->objectName();
            if (QWidget* widget = ABar->widgetForAction(action)) {
                item += QLatin1Char(' ') + widget->objectName();
                QRect geometry = widget->geometry();
                item += QStringLiteral(" %1,%2 %3x%4").arg(geometry.x()).arg(geometry.y()).arg(geometry.width()).arg(
                    geometry.height());
                item += widget->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off");
                if (auto* button = qobject_cast<QToolButton*>(widget))
                    item += QStringLiteral(" [%1] [%2] %3").arg(button->text(), button->toolTip()).arg(button->isChecked());
            }
            result.Items << item;
        }
        result.Pixels = ABar->grab().toImage();
        return result;
    };
    // Both languages, each with and without an attached editor, so enabled and disabled bars are
    // compared too.
    for (const char* language : {"English", "Русский"}) {
        SCOPED_TRACE(language);
        Store->SetCurrentLanguage(QString::fromUtf8(language));
        for (const bool inText : {false, true}) {
            SCOPED_TRACE(inText);
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            TZELRVFControlManager manager(&Style);
            auto* editor = new TZELdit(&window);
            editor->SetStyle(&Style);
            if (inText)
                manager.OnTextEnter(editor);
            auto* toolBar = new QToolBar(&window);
            auto* bar = new TFormattingToolbar(&manager, toolBar);
            layout->addWidget(toolBar);
            layout->addWidget(editor);
            window.resize(900, 300);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            ASSERT_EQ(bar->Action(QStringLiteral("acFormattingBold"))->isEnabled(), inText);
            const TLook built = look(toolBar);
            // 22 entries, separators included, with the link button as the last.
            ASSERT_EQ(built.Items.size(), 22);
            EXPECT_TRUE(built.Items.last().startsWith(QStringLiteral("acInsertHyperLink tbInsertHyperLink ")));

            // Localizing the finished toolbar again and refreshing its actions must reproduce the
            // same entries and the same pixels. Events are processed first so any relayout has
            // happened before the second look.
            Store->LocalizeComponent(toolBar);
            Store->LocalizeFrame(toolBar);
            bar->UpdateActions();
            QApplication::processEvents();
            const TLook again = look(toolBar);
            EXPECT_EQ(again.Items, built.Items);
            EXPECT_TRUE(again.Pixels == built.Pixels);
        }
    }
}
