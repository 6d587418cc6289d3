/*
 * Tests the spell checker and the spelling part of the editor's popup menu. Each test builds a
 * checker on the default affix and dictionary files, plus a user dictionary inside the fixture's
 * temporary folder. Misspelled spans from MisspelledWords are compared against substrings of the
 * text. SpellingPopupMenu puts a tagged spelling section in front of a caller's own menu entries,
 * and the tests check the order and tags of that section.
 */
#include "support/ZelTest.h"

#include "editors/core/EditorsCoreTestSupport.h"
#include "editors/core/SpellChecker.h"

#include <QDir>
#include <QTemporaryDir>

using namespace zel;

namespace spelling_test {

class SpellingTest : public ::testing::Test {
protected:
    // Each TEST_F builds a fresh fixture and so a fresh temporary folder. Checkers made within one
    // test share user.dic, but tests never share it.
    std::unique_ptr<THunspellChecker> NewChecker() {
        return std::make_unique<THunspellChecker>(THunspellChecker::DefaultAffixFile(),
                                                  THunspellChecker::DefaultDictionaryFile(),
                                                  Folder.filePath(QStringLiteral("words/user.dic")));
    }
    // Stands in for the editor's own entries, with their own tags 2 and 3. These must follow the
    // spelling section unchanged.
    static std::vector<TSpellingMenuEntry> OwnMenu() {
        return {{sekItem, QStringLiteral("Cu&t"), true, 2}, {sekItem, QStringLiteral("&Copy"), true, 3}};
    }

    test::TEnglishTexts Texts;
    QTemporaryDir Folder;
};

}  // namespace spelling_test
using namespace spelling_test;

TEST_F(SpellingTest, AMisspelledWordIsMarkedAndItsSectionLeadsTheMenu) {
    auto checker = NewChecker();
    ASSERT_TRUE(checker->IsAvailable());
    const QString text = QStringLiteral("We recieve mail.");
    const std::vector<TWordSpan> marked = MisspelledWords(text, *checker);
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(text.mid(marked[0].Start, marked[0].Length), QStringLiteral("recieve"));

    // The expected layout is the suggestions, a separator, Add, Ignore, a separator, then the two
    // own entries. Six entries come after the suggestions, so n = size − 6 is the count of
    // suggestions. Asserting at least 9 entries ensures at least three suggestions.
    const std::vector<TSpellingMenuEntry> menu =
        SpellingPopupMenu(OwnMenu(), checker->Suggestions(QStringLiteral("recieve")));
    ASSERT_GE(menu.size(), 9u);
    EXPECT_EQ(menu[0].Caption, QStringLiteral("receive"));
    EXPECT_EQ(menu[1].Caption, QStringLiteral("relieve"));
    EXPECT_EQ(menu[2].Caption, QStringLiteral("reverie"));
    const size_t n = menu.size() - 6;
    EXPECT_EQ(menu[n].Kind, sekSeparator);
    EXPECT_EQ(menu[n + 1].Caption, QStringLiteral("&Add to Dictionary"));
    EXPECT_EQ(menu[n + 2].Caption, QStringLiteral("&Ignore"));
    EXPECT_EQ(menu[n + 3].Kind, sekSeparator);
    EXPECT_EQ(menu[n + 4].Caption, QStringLiteral("Cu&t"));
    // Every entry before the own ones, separators included, carries kSpellingMenuTag. That tag is
    // how the section is told apart from the caller's entries.
    for (size_t i = 0; i < n + 4; ++i)
        EXPECT_EQ(menu[i].Tag, kSpellingMenuTag);
}

TEST_F(SpellingTest, SuggestionsStopAtTenAndNoneGiveADisabledRow) {
    auto checker = NewChecker();
    EXPECT_EQ(checker->Suggestions(QStringLiteral("teh")).size(), 10);
    const std::vector<TSpellingMenuEntry> menu =
        SpellingPopupMenu(OwnMenu(), checker->Suggestions(QStringLiteral("qzxwvb")));
    // The 7 entries are one disabled "(no suggestions)" row, a separator, Add, Ignore, a
    // separator, and the two own entries.
    ASSERT_EQ(menu.size(), 7u);
    EXPECT_EQ(menu[0].Kind, sekNoSuggestions);
    EXPECT_EQ(menu[0].Caption, QStringLiteral("(no suggestions)"));
    EXPECT_FALSE(menu[0].Enabled);
    EXPECT_EQ(menu[1].Kind, sekSeparator);
    EXPECT_EQ(menu[2].Kind, sekAddToDictionary);
    EXPECT_EQ(menu[3].Kind, sekIgnore);
    EXPECT_EQ(menu[4].Kind, sekSeparator);
}

TEST_F(SpellingTest, OpeningTwiceShowsOneSectionAndAWellSpelledWordNone) {
    const QStringList suggestions = {QStringLiteral("receive")};
    const auto once = SpellingPopupMenu(OwnMenu(), suggestions);
    // Rebuilding from a menu that already holds the section replaces that section rather than
    // adding a second one. Passing nullopt, as for a well-spelled word, strips the menu back to
    // the own entries.
    const auto twice = SpellingPopupMenu(once, suggestions);
    EXPECT_EQ(twice, once);
    EXPECT_EQ(SpellingPopupMenu(twice, std::nullopt), OwnMenu());
}

TEST_F(SpellingTest, AddedWordsOutliveTheCheckerIgnoredOnesDoNot) {
    {
        auto checker = NewChecker();
        EXPECT_FALSE(checker->WordAcceptable(QStringLiteral("zelium")));
        checker->AddToDictionary(QStringLiteral("zelium"));
        checker->Ignore(QStringLiteral("qzxwvb"));
        EXPECT_TRUE(checker->WordAcceptable(QStringLiteral("zelium")));
        EXPECT_TRUE(checker->WordAcceptable(QStringLiteral("qzxwvb")));
    }
    // A new checker reloads the same user.dic path, so the added word persists. The ignore list
    // lived only in the destroyed checker.
    auto checker = NewChecker();
    EXPECT_TRUE(checker->WordAcceptable(QStringLiteral("zelium")));
    EXPECT_FALSE(checker->WordAcceptable(QStringLiteral("qzxwvb")));
}

TEST_F(SpellingTest, WordsAreLettersAndLongOnesOrMissingDictionariesCheckNothing) {
    auto checker = NewChecker();
    // Only "teh" should be flagged. The apostrophe word, the letter-digit mixes, the 101-letter
    // run, the URL and the address are all passed over.
    const QString text = QStringLiteral("don't mp3 teh ") + QString(101, QLatin1Char('q')) +
                         QStringLiteral(" x86 https://wwq.exampel.com/qq me@exampel.org");
    const std::vector<TWordSpan> words = SplitWords(text);
    ASSERT_GE(words.size(), 3u);
    EXPECT_EQ(text.mid(words[0].Start, words[0].Length), QStringLiteral("don't"));
    const std::vector<TWordSpan> marked = MisspelledWords(text, *checker);
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(text.mid(marked[0].Start, marked[0].Length), QStringLiteral("teh"));

    // When the dictionary files are absent, the checker reports itself unavailable and checks
    // nothing.
    THunspellChecker missing(Folder.filePath(QStringLiteral("none.aff")), Folder.filePath(QStringLiteral("none.dic")),
                             {});
    EXPECT_FALSE(missing.IsAvailable());
    EXPECT_TRUE(MisspelledWords(text, missing).empty());
    EXPECT_TRUE(missing.Suggestions(QStringLiteral("teh")).isEmpty());
}
