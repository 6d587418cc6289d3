/*
 * Checks how language packs are read and how the stores apply them. The LanguagePack tests cover
 * parsing, byte-order-mark decoding, line splitting, normalization, removal of empty-key lines and
 * repair of format specifiers. TMemoryLanguage builds a language from given lines, and
 * TTestLocalizationStore builds a store from named packs in a given order. The LocalizationStore
 * tests cover the shipped designer and player stores, answers given before a language's full table
 * is read, the language list with its Auto entry, and the filling of Qt widgets, frames and forms
 * from the current language.
 */
#include "support/ZelTest.h"

#include "LocalizationTestStore.h"
#include "services/base/LocalizationStore.h"
#include "services/ProgramLocalizationStores.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

using namespace zel;
using zel::test::TMemoryLanguage;

namespace {
using zel::test::L;
}  // namespace

TEST(LanguagePack, ParsesCommentsContinuationsAndValuesWithEquals) {
    // The later "a=2" replaces "a=1". A value is split at the first '=' only, so "== Incomplete
    // Items" keeps one '='. Key and value are trimmed, while the continued line "  y" keeps its
    // leading spaces after the CR LF join.
    TMemoryLanguage language({L("a=1"), L("# b=2"), L("c = x\\"), L("  y"), L("IncompleteTextLabel== Incomplete Items"),
                              L("  d  =  spaced  "), L("no equals sign"), L("a=2")});
    EXPECT_EQ(language.GetString(L("a")), L("2"));
    EXPECT_FALSE(language.HasString(L("b")));
    EXPECT_FALSE(language.HasString(L("# b")));
    EXPECT_EQ(language.GetString(L("c")), L("x\r\n  y"));
    EXPECT_EQ(language.GetString(L("IncompleteTextLabel")), L("= Incomplete Items"));
    EXPECT_EQ(language.GetString(L("d")), L("spaced"));
    EXPECT_EQ(language.GetString(L("MISSING_KEY")), L("MISSING_KEY"));
    EXPECT_FALSE(language.HasString(QString()));
}

TEST(LanguagePack, BackslashLineAddsAnEmptyLine) {
    // The lone backslash line continues with an empty line, so two CR LF pairs join "first" and
    // "second". The following "w=after" starts a new entry.
    TMemoryLanguage language({L("v=first\\"), L("\\"), L("second"), L("w=after")});
    EXPECT_EQ(language.GetString(L("v")), L("first\r\n\r\nsecond"));
    EXPECT_EQ(language.GetString(L("w")), L("after"));
}

TEST(LanguagePack, DecodesByByteOrderMark) {
    const QString text = L("LANGUAGE_TITLE=Русский\r\nk=v\n");
    const QByteArray utf16 = EncodeLanguageLines({L("LANGUAGE_TITLE=Русский"), L("k=v")});
    // The encoder writes UTF-16 little-endian with a BOM. Decoding it yields CR LF line ends, and
    // the final line also ends with CR LF.
    ASSERT_TRUE(utf16.startsWith("\xFF\xFE"));
    EXPECT_EQ(DecodeLanguageText(utf16), L("LANGUAGE_TITLE=Русский\r\nk=v\r\n"));
    // A UTF-8 BOM is dropped, and UTF-8 without a BOM is read as is.
    EXPECT_EQ(DecodeLanguageText(QByteArray("\xEF\xBB\xBF") + text.toUtf8()), text);
    EXPECT_EQ(DecodeLanguageText(text.toUtf8()), text);
    // CR LF, CR alone and LF alone each end one line, and an empty line between ends is kept.
    EXPECT_EQ(SplitLanguageLines(L("a\r\nb\rc\n\nd")), (QStringList{L("a"), L("b"), L("c"), L(""), L("d")}));
}

// Text with line feeds alone splits as the same text with CR LF ends does.
TEST(LanguagePack, LineFeedsAloneSplitAsOtherLineEndsDo) {
    // A final line end adds no empty last line, and empty text gives no lines. Each case is also
    // checked in CR LF form and through the view-returning splitter.
    const struct {
        const char* Text;
        QStringList Lines;
    } cases[] = {{"a\nb\n\nc", {L("a"), L("b"), L(""), L("c")}},
                 {"a\n", {L("a")}},
                 {"a\n\n", {L("a"), L("")}},
                 {"\n", {L("")}},
                 {"", {}},
                 {"single", {L("single")}},
                 {"\nlead", {L(""), L("lead")}}};
    for (const auto& c : cases) {
        const QString text = L(c.Text);
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(SplitLanguageLines(text), c.Lines);
        QString crlf = text;
        crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        EXPECT_EQ(SplitLanguageLines(crlf), c.Lines);
        QStringList fromViews;
        for (const QStringView line : SplitLanguageLineViews(text))
            fromViews << line.toString();
        EXPECT_EQ(fromViews, c.Lines);
    }
}

TEST(LanguagePack, NormalizationKeepsValuesWholeAndContinuationsAsTheyAre) {
    const QStringList source{L("  # comment"), L(""), L("  IncompleteTextLabel== Incomplete Items  "),
                             L("multi=one\\"),  L("  # not a comment"), L(""), L("next = 1")};
    // Comment lines and blank lines are dropped, and outer spaces are trimmed. The line after a
    // backslash stays untouched, even when it looks like a comment, because it is part of a value.
    const QStringList normalized = NormalizeLanguageLines(source);
    EXPECT_EQ(normalized, (QStringList{L("IncompleteTextLabel== Incomplete Items"), L("multi=one\\"),
                                       L("  # not a comment"), L("next = 1")}));
    // The normalized lines parse to the same values as the source.
    TMemoryLanguage a(source), b(normalized);
    // TableOf gives a language's full key to value table, so this compares every entry of both
    // parses.
    EXPECT_EQ(zel::test::TableOf(a), zel::test::TableOf(b));
}

TEST(LanguagePack, EmptyKeyLinesAreDroppedWithTheirContinuations) {
    const QStringList lines{L("a=1\\"), L("=continues a"), L("=x\\"), L("belongs to x"), L("b=2"), L("  =  "), L("# =c")};
    // "=continues a" survives as a's continuation. "=x\\" is dropped together with the line it
    // continues. "  =  " has an empty key once trimmed, while "# =c" is a comment and is kept.
    EXPECT_EQ(DropEmptyKeyLines(lines), (QStringList{L("a=1\\"), L("=continues a"), L("b=2"), L("# =c")}));
    TMemoryLanguage language(DropEmptyKeyLines(lines));
    EXPECT_EQ(language.GetString(L("a")), L("1\r\n=continues a"));
    EXPECT_EQ(language.GetString(L("b")), L("2"));
}

TEST(LanguagePack, FormatSpecifierRepair) {
    // Spaces after '%' are removed, including in "100% done", which becomes "100%done". A trailing
    // '%' with nothing after it is left alone.
    EXPECT_EQ(RepairFormatSpecifiers(L("File % s has % d items, 100% done")), L("File %s has %d items, 100%done"));
    EXPECT_EQ(RepairFormatSpecifiers(L("%  s")), L("%s"));
    EXPECT_EQ(RepairFormatSpecifiers(L("50%")), L("50%"));
}

TEST(LocalizationStore, ShippedPacksProgramOverridesCommon) {
    // Clears the global store so the stores below run without it.
    SetGlobalLocalizationStore(nullptr);
    TDesignerLocalizationStore designer(nullptr);
    designer.SetSaveSettingsOnDestroy(false);
    designer.SetCurrentLanguage(L("English"));
    // The designer's "Cancel" and the player's "&Cancel" for the same key show that the program
    // pack overrides the common one.
    EXPECT_EQ(designer.GetString(L("CancelButton")), L("Cancel"));
    EXPECT_EQ(designer.GetString(L("INVALID_FILE_FORMAT")), L("Invalid file format or corrupted file."));
    EXPECT_EQ(designer.GetString(L("NO_SUCH_KEY")), L("NO_SUCH_KEY"));

    TManagerLocalizationStore player(nullptr);
    player.SetSaveSettingsOnDestroy(false);
    player.SetCurrentLanguage(L("English"));
    EXPECT_EQ(player.GetString(L("CancelButton")), L("&Cancel"));
    EXPECT_EQ(player.GetString(L("IncompleteTextLabel")), L("= Incomplete Items"));

    // Choosing a title explicitly turns Auto off. The two index calls count from different bases,
    // as the asserted 1 and 3 show.
    player.SetCurrentLanguage(L("Русский"));
    EXPECT_FALSE(player.Auto());
    EXPECT_EQ(player.CurrentLanguageTitle(), L("Русский"));
    EXPECT_EQ(player.GetString(L("CancelButton")), L("&Отмена"));
    EXPECT_EQ(player.CurLang(), 1);
    EXPECT_EQ(player.GetCurrentLanguageIndexWithOutAuto(), 3);
}

TEST(LocalizationStore, EveryKeyOfTheEnglishPacksIsTranslated) {
    TDesignerLocalizationStore designer(nullptr);
    TManagerLocalizationStore player(nullptr);
    // Both shipped stores keep English at index 0 and Russian at index 1. Every English key must
    // exist in Russian, and equal table sizes rule out extra Russian keys.
    for (TLocalizationStore* store : {static_cast<TLocalizationStore*>(&designer), static_cast<TLocalizationStore*>(&player)}) {
        store->SetSaveSettingsOnDestroy(false);
        TLanguage* english = store->GetLanguage(0);
        TLanguage* russian = store->GetLanguage(1);
        ASSERT_EQ(english->Title(), L("English"));
        ASSERT_EQ(russian->Title(), L("Русский"));
        const QMap<QString, QString> englishTable = zel::test::TableOf(*english);
        for (const QString& key : englishTable.keys())
            EXPECT_TRUE(russian->HasString(key)) << key.toStdString();
        EXPECT_EQ(englishTable.size(), zel::test::TableOf(*russian).size());
    }
}

// A shipped language gives its title before its packs are parsed (the
// language list at start); the title and the table read afterwards are
// those of a language parsed first.
TEST(LocalizationStore, AShippedLanguageNamesItselfBeforeItsTextsAreRead) {
    for (const char* packs : {"ENGLISH_COMMON;ENGLISH_DESIGNER", "RUSSIAN_COMMON;RUSSIAN_DESIGNER",
                              "ENGLISH_COMMON;ENGLISH_PLAYER", "RUSSIAN_COMMON;RUSSIAN_PLAYER"}) {
        SCOPED_TRACE(packs);
        // titleFirst asks for its title before anything else, while textsFirst is parsed whole
        // first. Both must agree on the title and on the full table.
        TStandartLanguage titleFirst(QString::fromLatin1(packs));
        const QString title = titleFirst.Title();
        TStandartLanguage textsFirst(QString::fromLatin1(packs));
        const QMap<QString, QString> table = zel::test::TableOf(textsFirst);
        EXPECT_FALSE(title.isEmpty());
        EXPECT_EQ(title, table.value(L("LANGUAGE_TITLE")));
        EXPECT_EQ(textsFirst.Title(), title);
        EXPECT_EQ(titleFirst.GetString(L("CancelButton")), table.value(L("CancelButton")));
        EXPECT_EQ(zel::test::TableOf(titleFirst), table);
        EXPECT_EQ(titleFirst.Title(), title);
    }
    // A pack name that does not exist throws when the language is built.
    EXPECT_THROW(TStandartLanguage(L("ENGLISH_COMMON;NO_SUCH_PACK")), EZELException);
}

// Texts asked for before the table is made come from the packs' bytes:
// each one, continued lines too, is what the whole table gives, and keys
// the packs lack are absent alike.
TEST(LocalizationStore, AShippedLanguageGivesEachTextAsItsWholeTableDoes) {
    for (const char* packs : {"ENGLISH_COMMON;ENGLISH_DESIGNER", "RUSSIAN_COMMON;RUSSIAN_DESIGNER",
                              "ENGLISH_COMMON;ENGLISH_PLAYER", "RUSSIAN_COMMON;RUSSIAN_PLAYER"}) {
        SCOPED_TRACE(packs);
        // quick answers lookups without reading its full table first, and whole reads its table
        // through TableOf. Every key, continued values included, must match across HasString,
        // GetString and FindString.
        TStandartLanguage quick(QString::fromLatin1(packs));
        TStandartLanguage whole(QString::fromLatin1(packs));
        const QMap<QString, QString> table = zel::test::TableOf(whole);
        ASSERT_GT(table.size(), 100);
        QStringList differ;
        int continued = 0;
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            if (!quick.HasString(it.key()) || quick.GetString(it.key()) != it.value() ||
                quick.FindString(it.key()) != it.value())
                differ << it.key();
            continued += it.value().contains(L("\r\n")) ? 1 : 0;
        }
        EXPECT_TRUE(differ.isEmpty()) << differ.join(L(", ")).toStdString();
        // At least one value must contain a CR LF join, so continued lines are really exercised.
        EXPECT_GT(continued, 0);
        for (const QString& absent :
             {L("NO_SUCH_KEY"), L("cancelbutton"), L("CancelButton "), QString(), L("Отмена"), L("CancelButtoné")}) {
            EXPECT_EQ(quick.HasString(absent), whole.HasString(absent)) << absent.toStdString();
            EXPECT_EQ(quick.GetString(absent), whole.GetString(absent)) << absent.toStdString();
            EXPECT_EQ(quick.FindString(absent), std::nullopt) << absent.toStdString();
            EXPECT_EQ(whole.FindString(absent), std::nullopt) << absent.toStdString();
        }
        EXPECT_EQ(whole.FindString(L("CancelButton")), table.value(L("CancelButton")));
        // Once the whole table is read, it is the one a parse makes.
        EXPECT_EQ(zel::test::TableOf(quick), table);
        EXPECT_EQ(quick.GetString(L("CancelButton")), table.value(L("CancelButton")));
    }
}

TEST(LocalizationStore, LanguageListAndTitles) {
    zel::test::TTestLocalizationStore store(
        {{L("EN"), {L("LANGUAGE_TITLE=English"), L("DEFAULT_LANGUAGE=Auto")}},
         {L("DE"), {L("LANGUAGE_TITLE=Deutsch"), L("DEFAULT_LANGUAGE=Automatisch")}},
         {L("FR"), {L("LANGUAGE_TITLE=Francais"), L("DEFAULT_LANGUAGE=Auto")}}},
        {L("EN"), L("DE"), L("FR")});
    store.SetSaveSettingsOnDestroy(false);
    store.SetCurrentLanguage(L("Deutsch"));
    // Entry 0 is Auto, with no language and with its title taken from the current language's
    // DEFAULT_LANGUAGE. Each language sits one place above its own index, so list[2] is language
    // 1.
    const QList<TLanguageListEntry> list = store.GetLanguageList();
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].Title, L("Automatisch"));
    EXPECT_EQ(list[0].Language, nullptr);
    EXPECT_EQ(list[2].Title, L("Deutsch"));
    EXPECT_EQ(list[2].Language, store.GetLanguage(1));
    EXPECT_TRUE(store.LanguageTitleExists(L("Automatisch")));
    // Title matching is case-sensitive.
    EXPECT_FALSE(store.LanguageTitleExists(L("deutsch")));
    EXPECT_EQ(store.GetCurrentLanguageIndexWithOutAuto(), 1);
    store.SetCurrentLanguage(L("Francais"));
    EXPECT_EQ(store.GetCurrentLanguageIndexWithOutAuto(), 2);
    EXPECT_EQ(store.CurLang(), 0);

    // A title no language has means Auto; here the system is not Russian.
    store.SetCurrentLanguage(L("Klingon"));
    EXPECT_TRUE(store.Auto());
    // Under Auto with a system language that is not Russian, the current language is index 0, and
    // its DEFAULT_LANGUAGE value "Auto" becomes the title.
    EXPECT_EQ(store.CurrentLanguage(), store.GetLanguage(0));
    EXPECT_EQ(store.CurrentLanguageTitle(), L("Auto"));
    // The hint text is trimmed and loses its '&' and its trailing "...".
    EXPECT_EQ(TLocalizationStore::MakeHintText(L("  &Save As...  ")), L("Save As"));
}

TEST(LocalizationStore, NoLanguageCurrent) {
    // With no languages at all, GetString returns an empty string instead of the key, and the
    // title falls back to "English".
    zel::test::TTestLocalizationStore store({}, {});
    store.SetSaveSettingsOnDestroy(false);
    EXPECT_EQ(store.CurrentLanguage(), nullptr);
    EXPECT_EQ(store.GetString(L("A")), QString());
    EXPECT_EQ(store.CurrentLanguageTitle(), L("English"));
    EXPECT_EQ(store.GetCurrentLanguageIndexWithOutAuto(), 0);
    EXPECT_TRUE(store.GetLanguageList().isEmpty());
}

TEST(LocalizationStore, DesignerShellComponents) {
    TDesignerLocalizationStore store(nullptr);
    store.SetSaveSettingsOnDestroy(false);
    QMainWindow window;
    auto* toolBar = new QToolBar(&window);
    // A toolbar keeps the text as its title and gets the hint form as its tooltip.
    store.ProcessComponent(toolBar, L("&Standard..."));
    EXPECT_EQ(toolBar->windowTitle(), L("&Standard..."));
    EXPECT_EQ(toolBar->toolTip(), L("Standard"));
    auto* dock = new QDockWidget(&window);
    store.ProcessComponent(dock, L("Exam Tree"));
    EXPECT_EQ(dock->windowTitle(), L("Exam Tree"));
    auto* status = new QStatusBar(&window);
    auto* p0 = new QLabel;
    auto* p1 = new QLabel;
    auto* p2 = new QLabel(L("kept"));
    status->addWidget(p0);
    status->addWidget(p1);
    status->addWidget(p2);
    // '|' separates the status bar panels in order, and ';' splits a panel's text from its
    // tooltip. A panel with no ';' gets an empty tooltip, and the third panel, with no piece,
    // keeps its text.
    store.ProcessComponent(status, L("Ready;Program state|Modified"));
    EXPECT_EQ(p0->text(), L("Ready"));
    EXPECT_EQ(p0->toolTip(), L("Program state"));
    EXPECT_EQ(p1->text(), L("Modified"));
    EXPECT_EQ(p1->toolTip(), QString());
    EXPECT_EQ(p2->text(), L("kept"));
}

namespace {
class TKitButton : public QWidget, public TLocalizableComponent {
public:
    // Records the text the store passes to a component with its own localization hook.
    void ProcessLocalizedText(const QString& AText) override { Caption = AText; }
    QString Caption;
};
}  // namespace

TEST(LocalizationStore, FrameLocalizationAndHigherLayerKinds) {
    zel::test::TTestLocalizationStore store({{L("P"), {L("LANGUAGE_TITLE=English"), L("btnKit=Kit text")}}},
                                            {L("P")});
    store.SetSaveSettingsOnDestroy(false);
    QWidget frame;
    auto* kit = new TKitButton;
    kit->setParent(&frame);
    kit->setObjectName(L("btnKit"));
    auto* label = new QLabel(L("designed"), &frame);
    label->setObjectName(L("lblNoKey"));
    auto* unnamed = new QLabel(L("unnamed"), &frame);
    // A component whose name is a key gets that text. A named label without a key gets its own
    // object name, and an unnamed label is left alone.
    store.LocalizeFrame(&frame);
    EXPECT_EQ(kit->Caption, L("Kit text"));
    // A frame gives a component without a key its own name.
    EXPECT_EQ(label->text(), L("lblNoKey"));
    EXPECT_EQ(unnamed->text(), L("unnamed"));
}

// A form takes the texts of the names its language holds: lists split into
// their pieces, the rest whole; what has no text keeps what it had.
TEST(LocalizationStore, FormLocalizationGivesKeyedComponentsTheirTexts) {
    zel::test::TTestLocalizationStore store(
        {{L("P"),
          {L("LANGUAGE_TITLE=English"), L("frmMain=Main | window"), L("cbKind=One|Two|Three"),
           L("tvList=Name|Size"), L("acOpen=&Open..."), L("lblEmpty=")}}},
        {L("P")});
    store.SetSaveSettingsOnDestroy(false);
    QWidget form;
    form.setObjectName(L("frmMain"));
    auto* combo = new QComboBox(&form);
    combo->setObjectName(L("cbKind"));
    combo->addItem(L("designed"));
    auto* tree = new QTreeWidget(&form);
    tree->setObjectName(L("tvList"));
    tree->setColumnCount(2);
    auto* action = new QAction(&form);
    action->setObjectName(L("acOpen"));
    auto* empty = new QLabel(L("designed"), &form);
    empty->setObjectName(L("lblEmpty"));
    auto* keyless = new QLabel(L("designed"), &form);
    keyless->setObjectName(L("lblNoKey"));
    // The form title keeps its '|' whole. The combo's designed item is replaced by the three
    // pieces, and the tree header by two. The action gets its text and its hint, an empty value
    // clears its label, and a label with no key keeps its text.
    store.LocalizeForm(&form);
    EXPECT_EQ(form.windowTitle(), L("Main | window"));
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(2), L("Three"));
    EXPECT_EQ(tree->headerItem()->text(0), L("Name"));
    EXPECT_EQ(tree->headerItem()->text(1), L("Size"));
    EXPECT_EQ(action->text(), L("&Open..."));
    EXPECT_EQ(action->toolTip(), L("Open"));
    EXPECT_EQ(empty->text(), QString());
    EXPECT_EQ(keyless->text(), L("designed"));
}
