/*
 * Tests for TZELRVFControlManager attached to a TZELdit cell: style and list commands, the
 * plain-text and choice cell rules, the hyperlink dialog and which link targets get opened, and
 * how HTML, RTF and rich-document clipboard data are pasted, including picture download limits.
 * The fixture shares one Style between editor and manager and wires a Link action the way the main
 * window does. Each test drives the manager through its public calls and checks the document the
 * editor gives back.
 */
#include "editors/EditorsTestSupport.h"

#include "editors/InsertHyperLinkFormUnit.h"
#include "editors/ZELRVFControlManager.h"
#include "editors/ZELdit.h"
#include "platform/richtext/RichRTF.h"
#include "support/TestHttpServer.h"
#include "views/URLScan.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace zel;

namespace zel_rvf_control_manager_test {

// Records the addresses the desktop was asked to open.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    QStringList Opened;
public Q_SLOTS:
    // Registered below as the desktop handler for several schemes, so each address that
    // QDesktopServices would open is appended here instead.
    void Open(const QUrl& AUrl) { Opened.append(AUrl.toString()); }
};

// Encodes a one-colour picture of the given size as PNG bytes, so the test server can serve real
// images of known dimensions.
QByteArray PngBytes(int AWidth, int AHeight) {
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ControlManagerTest : public test::EditorsTest {
protected:
    // The editor gets its style before the manager is built on the same Style, and OnTextEnter
    // then makes this editor the one the manager's commands act on.
    void SetUp() override {
        EditorsTest::SetUp();
        Editor.SetStyle(&Style);
        Editor.resize(400, 200);
        Manager = std::make_unique<TZELRVFControlManager>(&Style, &Prompter);
        Manager->OnTextEnter(&Editor);
        Bold.setCheckable(true);
        // The action's data names the command, so ApplyStyleConversion can tell bold from the
        // other conversions.
        Bold.setData(tccBold);
        Link.setCheckable(true);
        Link.setData(tccHyperlink);
        // As the main window wires it: the action toggles, then the command runs.
        QObject::connect(&Link, &QAction::triggered, [this] { Manager->InsertHyperLink(&Link); });
    }
    // Maps a plain-text position to the StyleNo of the text item covering it, or -1 if none does;
    // a text item that starts a paragraph after the first adds one position. For example, after
    // bolding "beta" in "alpha beta gamma", position 7 falls in the item "beta" that starts at 6.
    int StyleAt(int APosition) {
        const TRichDocument document = Editor.GetDocument();
        int at = 0;
        for (const TRichItem& item : document.Items) {
            if (!item.IsText())
                continue;
            if (APosition >= at && APosition < at + item.Text.size())
                return item.StyleNo;
            at += static_cast<int>(item.Text.size()) + (item.StartsParagraph() && at > 0 ? 1 : 0);
        }
        return -1;
    }
    // Returns a pointer into ADocument, so callers keep that document alive while they use the
    // item.
    const TRichItem* ItemWithText(const TRichDocument& ADocument, const QString& AText) {
        for (const TRichItem& item : ADocument.Items)
            if (item.IsText() && item.Text.contains(AText))
                return &item;
        return nullptr;
    }

    // "Word site", the last word a link, as another designer puts it on the
    // clipboard: its styles are numbered its own way, and its link style
    // is none here; the RTF beside its own format tells of the link.
    QMimeData* AnotherDesignersLinkedWords() {
        // Their style table begins as a copy of ours and grows by a red style and then a blue link
        // style, so the link's number lies past every style this Style has.
        TRVStyle theirs = Style;
        TFontInfo red = Style.TextStyles[0];
        red.Color = Qt::red;
        theirs.FindOrAddTextStyle(red);
        TFontInfo link = Style.TextStyles[0];
        link.Jump = true;
        link.Color = Qt::blue;
        const int theirLink = theirs.FindOrAddTextStyle(link);
        EXPECT_GE(theirLink, Style.TextStyleCount()) << "a style this designer does not have";
        TRichDocument document;
        document.AddText(QStringLiteral("Word "), 0, 0);
        document.AddText(QStringLiteral("site"), theirLink, -1, QStringLiteral("https://www.example.com/"));
        auto* data = new QMimeData;
        data->setText(QStringLiteral("Word site"));
        // The rich document stores the link under their style number, which means nothing here;
        // only the RTF, written with their own table, says that the word is a link.
        data->setData(QString::fromLatin1(kRichDocumentMimeType), document.SaveToBytes());
        data->setData(QString::fromLatin1(kRichDocumentWriterMimeType), QByteArray("another designer"));
        data->setData(QStringLiteral("text/rtf"), WriteRTF(document, theirs));
        // The caller owns the returned data, either through a unique_ptr or by handing it to the
        // clipboard.
        return data;
    }

    // The fixture's own cell; TakesOnlyPart expects it to be a rich-text cell.
    TZELdit Editor;
    std::unique_ptr<TZELRVFControlManager> Manager;
    QAction Bold;
    QAction Link;
};

}  // namespace zel_rvf_control_manager_test
using namespace zel_rvf_control_manager_test;

// Caret 8 lies inside "beta" (positions 6 to 9), so only that word turns bold, while position 2 in
// "alpha" and 12 in "gamma" keep their style.
TEST_F(ControlManagerTest, BoldWithoutSelectionBoldsTheCaretWordAndKeepsTheCaret) {
    Editor.InsertText(QStringLiteral("alpha beta gamma"));
    Editor.SetCaretPosition(8);
    Bold.setChecked(true);
    Manager->ApplyStyleConversion(&Bold);
    EXPECT_EQ(Editor.CaretPosition(), 8);
    EXPECT_FALSE(Editor.HasSelection());
    EXPECT_TRUE(Style.TextStyleOrDefault(StyleAt(7)).Bold());
    EXPECT_FALSE(Style.TextStyleOrDefault(StyleAt(2)).Bold());
    EXPECT_FALSE(Style.TextStyleOrDefault(StyleAt(12)).Bold());
}

TEST_F(ControlManagerTest, BoldOverTwoWordsAddsOneStyle) {
    Editor.InsertText(QStringLiteral("one two three"));
    const int before = Style.TextStyleCount();
    Editor.SetCaretPosition(0);
    // Extending to 7 selects "one two" (0 to 6); both words share one bold style, so at most one
    // style is added.
    Editor.SetCaretPosition(7, true);
    Bold.setChecked(true);
    Manager->ApplyStyleConversion(&Bold);
    EXPECT_LE(Style.TextStyleCount(), before + 1);
    EXPECT_EQ(StyleAt(0), StyleAt(5));
    EXPECT_TRUE(Style.TextStyleOrDefault(StyleAt(0)).Bold());
}

TEST_F(ControlManagerTest, ThePlainTextCellIgnoresFormattingAndFlattensPastedText) {
    // Marking the cell as plain text and entering it again makes the manager leave rich-text mode,
    // so bold and list commands change nothing.
    Editor.PlainTextMark = kPlainTextMark;
    Manager->OnTextEnter(&Editor);
    EXPECT_FALSE(Manager->EditInRichTextMode());
    Editor.InsertText(QStringLiteral("word"));
    Editor.selectAll();
    Bold.setChecked(true);
    Manager->ApplyStyleConversion(&Bold);
    Manager->ApplyListStyle(true, 1);
    EXPECT_EQ(StyleAt(0), 0);
    int list = -1, level = 0;
    EXPECT_FALSE(Editor.CurrentListMarker(list, level));

    Editor.MoveCaretToEnd();
    QMimeData data;
    // The CRLF becomes a single space and the HTML is ignored, so "a\r\nb" arrives as "a b" after
    // "word".
    data.setText(QStringLiteral("a\r\nb"));
    data.setHtml(QStringLiteral("<b>x</b>"));
    Editor.OnPaste(&data);
    EXPECT_EQ(Editor.toPlainText(), QStringLiteral("worda b"));

    // Copying from it gives plain text only; a rich cell gives its document too.
    Editor.selectAll();
    Editor.copy();
    EXPECT_EQ(QApplication::clipboard()->mimeData()->formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("worda b"));
    // Clearing the mark turns the same editor into a rich cell, and a new copy then also carries
    // the rich document format.
    Editor.PlainTextMark = 0;
    Editor.copy();
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(QString::fromLatin1(kRichDocumentMimeType)));
}

TEST_F(ControlManagerTest, TheLinkDialogProposesTheSelectedAddressAndClearUnlinks) {
    const QString address = QStringLiteral("https://www.example.com/a?b=1");
    Editor.InsertText(QStringLiteral("go ") + address);
    Editor.SetCaretPosition(3);
    // The selection covers exactly the address after "go ", so the dialog should offer it as the
    // target.
    Editor.SetCaretPosition(3 + int(address.size()), true);
    QString proposed;
    // The stub replaces the modal dialog: it records what the form proposes and returns the result
    // a user would give.
    Manager->RunHyperlinkDialog = [&](TInsertHyperLinkForm& AForm) {
        proposed = AForm.HyperlinkEdit->text();
        return int(QDialog::Accepted);
    };
    // Triggering toggles the checkable action first and then runs InsertHyperLink through the
    // connection made in SetUp.
    Link.trigger();
    EXPECT_EQ(proposed, address);
    EXPECT_TRUE(Link.isChecked());
    const TRichDocument linked = Editor.GetDocument();
    const TRichItem* item = ItemWithText(linked, address);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Tag, address);
    EXPECT_TRUE(Style.TextStyleOrDefault(item->StyleNo).Jump);

    // Clear: the text stays, its link goes for good.
    Editor.SetCaretPosition(6);
    QString proposedAgain;
    Manager->RunHyperlinkDialog = [&](TInsertHyperLinkForm& AForm) {
        proposedAgain = AForm.HyperlinkEdit->text();
        return TInsertHyperLinkForm::mrClear;
    };
    Link.trigger();
    EXPECT_EQ(proposedAgain, address);
    EXPECT_FALSE(Link.isChecked());
    TRichDocument cleared = Editor.GetDocument();
    item = ItemWithText(cleared, address);
    ASSERT_NE(item, nullptr);
    // The item keeps its text but gets the tag "nolink" and a style without Jump.
    EXPECT_EQ(item->Tag, QStringLiteral("nolink"));
    EXPECT_FALSE(Style.TextStyleOrDefault(item->StyleNo).Jump);
    // The player's views link addresses in everything but such items.
    EXPECT_FALSE(ScanDocumentForAddresses(cleared, true, [](int AStyle, bool) { return AStyle; }, &Style));
}

TEST_F(ControlManagerTest, AWordOrNothingSelectedGetsThePlaceholderOrHyperlink) {
    Editor.InsertText(QStringLiteral("word"));
    // With only the caret inside "word", the dialog offers the whole word as text and the
    // placeholder as target.
    Editor.SetCaretPosition(2);
    QString text, target;
    Manager->RunHyperlinkDialog = [&](TInsertHyperLinkForm& AForm) {
        text = AForm.TextEdit->text();
        target = AForm.HyperlinkEdit->text();
        // A result other than Accepted inserts nothing, so the action ends unchecked and the caret
        // stays where it was.
        return 2;
    };
    Link.trigger();
    EXPECT_EQ(text, QStringLiteral("word"));
    EXPECT_EQ(target, PlaceholderHyperlinkTarget());
    EXPECT_FALSE(Link.isChecked());
    EXPECT_EQ(Editor.CaretPosition(), 2);

    // In an empty cell the form's text defaults to "Hyperlink", and accepting with a target typed
    // in inserts that text as a link.
    Editor.Clear();
    Manager->RunHyperlinkDialog = [&](TInsertHyperLinkForm& AForm) {
        text = AForm.TextEdit->text();
        AForm.HyperlinkEdit->setText(QStringLiteral("http://zel.example.org"));
        return int(QDialog::Accepted);
    };
    Link.trigger();
    EXPECT_EQ(text, QStringLiteral("Hyperlink"));
    const TRichDocument document = Editor.GetDocument();
    const TRichItem* item = ItemWithText(document, QStringLiteral("Hyperlink"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Tag, QStringLiteral("http://zel.example.org"));
}

TEST_F(ControlManagerTest, OnlyWebAndMailLinksAreOpened) {
    TUrlRecorder recorder;
    // Every scheme tried below goes to the recorder, so anything the manager passes to the desktop
    // is recorded rather than opened.
    for (const char* scheme : {"file", "https", "http", "ftp", "mailto", "javascript"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "Open");
    for (const char* target : {"file:///bin/sh", "javascript:alert(1)", "nolink", "https://www.example.com/",
                               "mailto:author@example.com"})
        Manager->OnRichViewEditJump(QString::fromLatin1(target));
    // The handlers are removed before the check runs, so no later test reaches this recorder once
    // it is gone.
    for (const char* scheme : {"file", "https", "http", "ftp", "mailto", "javascript"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    // Only the https and mailto targets get through; file, javascript and the "nolink" tag are
    // dropped.
    EXPECT_EQ(recorder.Opened, (QStringList{"https://www.example.com/", "mailto:author@example.com"}));
}

TEST_F(ControlManagerTest, HtmlBeforeRtfIsImportedWithItsPictureAndRtfFirstPastesTheRtf) {
    test::TTestHttpServer server;
    server.PutFile(QStringLiteral("pics/logo.png"), PngBytes(12, 8));
    // The picture's address points at the local test server, so the test can see whether it was
    // fetched.
    const QString html = QStringLiteral("<p>From the web <img src=\"%1\"></p>").arg(server.Url(QStringLiteral("pics/logo.png")));
    QMimeData htmlFirst;
    htmlFirst.setHtml(html);
    htmlFirst.setData(QStringLiteral("text/rtf"), QByteArray("{\\rtf1\\ansi From RTF\\par}"));
    // Formats are listed in the order they were set, so HTML comes before RTF here.
    ASSERT_LT(htmlFirst.formats().indexOf(QStringLiteral("text/html")),
              htmlFirst.formats().indexOf(QStringLiteral("text/rtf")));
    // When HTML comes first, OnPaste imports it itself and returns true.
    EXPECT_TRUE(Manager->OnPaste(&htmlFirst));
    const TRichDocument pasted = Editor.GetDocument();
    EXPECT_TRUE(pasted.PlainText().contains(QStringLiteral("From the web")));
    int pictures = 0;
    pasted.ForEachItem([&](const TRichDocument& ADocument, int AItem) {
        if (ADocument.Item(AItem).Kind == rikPicture && ADocument.Item(AItem).Picture->Image().size() == QSize(12, 8))
            ++pictures;
        return true;
    });
    EXPECT_EQ(pictures, 1);
    // The picture was fetched exactly once.
    EXPECT_EQ(server.Requests(), QStringList{QStringLiteral("/pics/logo.png")});

    Editor.Clear();
    auto* rtfFirst = new QMimeData;
    rtfFirst->setData(QStringLiteral("text/rtf"), QByteArray("{\\rtf1\\ansi From RTF\\par}"));
    rtfFirst->setHtml(html);
    // When RTF comes first, OnPaste returns false and leaves the paste to the editor, which then
    // takes the RTF.
    EXPECT_FALSE(Manager->OnPaste(rtfFirst));
    // The clipboard takes ownership of rtfFirst.
    QApplication::clipboard()->setMimeData(rtfFirst);
    Editor.paste();
    EXPECT_TRUE(Editor.toPlainText().contains(QStringLiteral("From RTF")));
}

TEST_F(ControlManagerTest, APastedPageRecoloursOnlyWhatItBrings) {
    TFontInfo red = Style.TextStyles[0];
    red.Color = QColor(255, 0, 0);
    const int redStyle = Style.FindOrAddTextStyle(red);
    // The existing text carries a red style of its own, separate from whatever the paste brings.
    Editor.InsertText(QStringLiteral("red text "), redStyle);
    QMimeData data;
    data.setHtml(QStringLiteral("<span style=\"color:#00ff00\">green web</span>"));
    EXPECT_TRUE(Manager->OnPaste(&data));
    const TRichDocument document = Editor.GetDocument();
    const TRichItem* kept = ItemWithText(document, QStringLiteral("red text"));
    const TRichItem* pasted = ItemWithText(document, QStringLiteral("green web"));
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(Style.TextStyleOrDefault(kept->StyleNo).Color, QColor(255, 0, 0));
    // The green of the pasted page is replaced by black, while the red text already in the cell
    // keeps its colour.
    EXPECT_EQ(Style.TextStyleOrDefault(pasted->StyleNo).Color, QColor(0, 0, 0));
}

TEST_F(ControlManagerTest, PicturesComeOnlyOverHttpWithinTimeAndSize) {
    test::TTestHttpServer server;
    server.PutFile(QStringLiteral("ok.png"), PngBytes(4, 4));
    server.PutFile(QStringLiteral("big.png"), PngBytes(400, 400));
    server.PutFile(QStringLiteral("slow.png"), PngBytes(64, 64));
    // The server holds back this file, so the import must give up after PictureTimeoutMs.
    server.SetRule(QStringLiteral("slow.png"), test::TTestHttpServer::TRule::Stall);
    Manager->PictureTimeoutMs = 1500;
    // A temporary folder of this test's own, so that files other programs
    // leave in the shared one are not taken for the manager's.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray sharedTemp = qgetenv("TMPDIR");
    // QDir::tempPath follows TMPDIR here, and the scope guard restores the old value, or removes
    // it, however the test ends.
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const auto restore = qScopeGuard([&] {
        if (sharedTemp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", sharedTemp);
    });
    // Stops the test if the temporary folder did not take effect, since the file checks below
    // would then look at the shared folder.
    ASSERT_EQ(QDir::tempPath(), temp.path());
    const QStringList before = QDir(QDir::tempPath()).entryList(QDir::Files);

    // An http address from the server gives a picture, while file and ftp addresses give empty
    // data.
    EXPECT_FALSE(Manager->OnImportPicture(server.Url(QStringLiteral("ok.png"))).Image().isNull());
    EXPECT_TRUE(Manager->OnImportPicture(QStringLiteral("file:///etc/hostname")).Data.isEmpty());
    EXPECT_TRUE(Manager->OnImportPicture(QStringLiteral("ftp://127.0.0.1/ok.png")).Data.isEmpty());
    // The stalled download times out with empty data; afterwards the server lets go of the held
    // request.
    EXPECT_TRUE(Manager->OnImportPicture(server.Url(QStringLiteral("slow.png"))).Data.isEmpty());
    server.ReleaseStalled();

    // An oversize picture is left out of the paste with a message; the text comes.
    Manager->PictureMaxBytes = 1000;
    QMimeData data;
    data.setHtml(QStringLiteral("<p>Caption <img src=\"%1\"></p>").arg(server.Url(QStringLiteral("big.png"))));
    EXPECT_TRUE(Manager->OnPaste(&data));
    EXPECT_TRUE(Editor.toPlainText().contains(QStringLiteral("Caption")));
    // The message is recorded once, and the rest of the page is still pasted.
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("A picture of the copied web page is too large and was left out.")});

    // Nothing stays behind, and nothing was named after the address.
    const QStringList after = QDir(QDir::tempPath()).entryList(QDir::Files);
    // Any file that appeared during the test must not be a PNG.
    for (const QString& name : after)
        EXPECT_TRUE(before.contains(name) || !name.contains(QStringLiteral(".png"))) << name.toStdString();
    EXPECT_FALSE(after.contains(QStringLiteral("ok.png")));
}

TEST_F(ControlManagerTest, AnHtmlPasteOverTheLimitFallsBackWithAMessage) {
    Manager->HtmlMaxBytes = 1000;
    QMimeData data;
    // The HTML is over 2000 characters against a limit of 1000.
    data.setHtml(QStringLiteral("<p>") + QString(2000, QLatin1Char('x')) + QStringLiteral("</p>"));
    data.setText(QStringLiteral("plain"));
    // False hands the paste back to the editor, which pastes the plain text.
    EXPECT_FALSE(Manager->OnPaste(&data));
    EXPECT_EQ(Boxes, QStringList{QStringLiteral(
                         "The copied web page is too large to paste with its formatting. It was pasted without it.")});
}

// A move of data that a cell takes only in part is answered as a copy: a
// plain cell takes the text alone, so a link or a picture in richer data
// stays out; a choice leaves links out. Text that a cell takes whole moves.
TEST_F(ControlManagerTest, ACellTakesOnlyPartOfDataWithWhatItLeavesOut) {
    // A link style of this Style, so that "our linked words" carry a link that this designer
    // understands.
    TFontInfo jump = Style.TextStyles[0];
    jump.Jump = true;
    const int linkStyle = Style.FindOrAddTextStyle(jump);
    auto ours = [&](bool ALink) {
        TRichDocument document;
        document.AddText(QStringLiteral("Word "), 0, 0);
        document.AddText(QStringLiteral("site"), ALink ? linkStyle : 0, -1,
                         ALink ? QStringLiteral("https://www.example.com/") : QString());
        auto* data = new QMimeData;
        data->setText(QStringLiteral("Word site"));
        data->setData(QString::fromLatin1(kRichDocumentMimeType), document.SaveToBytes());
        return data;
    };
    auto page = [](const QString& AHtml) {
        auto* data = new QMimeData;
        data->setHtml(AHtml);
        data->setText(QStringLiteral("Word site"));
        return data;
    };
    const QString address = QStringLiteral("https://www.example.com/");
    struct TCase {
        const char* Name;
        std::unique_ptr<QMimeData> Data;
        bool Plain;
        bool Choice;
    };
    // Each case gives the expected TakesOnlyPart result for a plain cell and then for a choice
    // cell; a rich cell must never take only part.
    TCase cases[] = {
        {"our words", std::unique_ptr<QMimeData>(ours(false)), false, false},
        {"our linked words", std::unique_ptr<QMimeData>(ours(true)), true, true},
        {"another designer's linked words", std::unique_ptr<QMimeData>(AnotherDesignersLinkedWords()), true, true},
        // A plain cell leaves the bold out, a choice keeps it.
        {"a page's bold word", std::unique_ptr<QMimeData>(page(QStringLiteral("<p>Word <b>site</b></p>"))), true,
         false},
        {"a page's plain words", std::unique_ptr<QMimeData>(page(QStringLiteral("<p>Word site</p>"))), false, false},
        {"a page's link",
         std::unique_ptr<QMimeData>(page(QStringLiteral("<p>Word <a href=\"%1\">site</a></p>").arg(address))), true,
         true},
        {"a page's picture", std::unique_ptr<QMimeData>(page(QStringLiteral("<p>Word site <IMG src=\"a.png\"></p>"))),
         true, false},
    };
    // Two extra cells differ from the fixture's editor only in their marks: one is plain text, the
    // other a choice cell.
    TZELdit plain;
    plain.SetStyle(&Style);
    plain.PlainTextMark = kPlainTextMark;
    TZELdit choice;
    choice.SetStyle(&Style);
    choice.ChoiceCellMark = 1;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Manager->TakesOnlyPart(plain, *c.Data), c.Plain) << "plain cell";
        EXPECT_EQ(Manager->TakesOnlyPart(choice, *c.Data), c.Choice) << "choice";
        EXPECT_FALSE(Manager->TakesOnlyPart(Editor, *c.Data)) << "a cell of rich text";
    }
}

// Text another designer copied keeps its link when pasted here, whatever
// numbers the two give their styles.
TEST_F(ControlManagerTest, AnotherDesignersLinkIsPastedAsALink) {
    QApplication::clipboard()->setMimeData(AnotherDesignersLinkedWords());
    // The key press goes through the editor's own paste path, which must find the link from the
    // RTF and map it to a link style of this Style.
    QTest::keyClick(&Editor, Qt::Key_V, Qt::ControlModifier);
    const TRichDocument pasted = Editor.GetDocument();
    EXPECT_EQ(pasted.PlainText(), QStringLiteral("Word site"));
    const TRichItem* link = ItemWithText(pasted, QStringLiteral("site"));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(Style.TextStyleOrDefault(link->StyleNo).Jump);
    EXPECT_EQ(link->Tag, QStringLiteral("https://www.example.com/"));
}

TEST_F(ControlManagerTest, TheToolbarHearsTheLookAtTheCaret) {
    QList<bool> bullets;
    // The callback receives the list state at the caret; only its bullet flag is kept.
    Manager->OnUpdateList = [&](bool, bool ABullet) { bullets.append(ABullet); };
    Editor.InsertText(QStringLiteral("item"));
    // Turning a bullet list on and then off must each reach the callback, with the last value true
    // and then false.
    Manager->ApplyListStyle(true, 1);
    ASSERT_FALSE(bullets.isEmpty());
    EXPECT_TRUE(bullets.last());
    Manager->ApplyListStyle(false, -1);
    EXPECT_FALSE(bullets.last());
    // Once disconnected, the manager has no edit in progress, and a bold command no longer changes
    // the cell.
    Manager->DisconnectTextControl();
    EXPECT_FALSE(Manager->EditInProgress());
    Bold.setChecked(true);
    Editor.selectAll();
    Manager->ApplyStyleConversion(&Bold);
    EXPECT_FALSE(Style.TextStyleOrDefault(StyleAt(0)).Bold());
}

#include "ZELRVFControlManagerTest.moc"
