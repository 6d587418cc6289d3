#pragma once

// Spelling of the text editors: a checker answers whether a word is
// acceptable and what it might have meant; words the author adds go to a
// user dictionary (a word list in the data folder) that every later checker
// reads, words the author ignores are accepted until the checker goes. The
// section the text popup menu shows for a misspelled word is built by a pure
// function, so its rules are tested without a menu.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class Hunspell;

namespace zel {

// Longer words are not checked (they are never a typo worth marking, and
// the checker's time grows with the length).
constexpr int kMaxCheckedWordLength = 100;
// Suggestions offered for one word.
constexpr int kMaxSuggestions = 10;

class TSpellChecker {
public:
    virtual ~TSpellChecker() = default;
    // False when no dictionary could be loaded: nothing is checked then.
    virtual bool IsAvailable() const = 0;
    virtual bool WordAcceptable(const QString& AWord) = 0;
    // At most AMax suggestions, best first.
    virtual QStringList Suggestions(const QString& AWord, int AMax = kMaxSuggestions) = 0;
    virtual void AddToDictionary(const QString& AWord) = 0;
    virtual void Ignore(const QString& AWord) = 0;
    // Moves on with each word learned or ignored: a text checked before
    // may still mark a word the checker now accepts.
    int WordsGeneration() const { return FWordsGeneration; }

protected:
    void WordsChanged() { ++FWordsGeneration; }

private:
    int FWordsGeneration = 0;
};

// The checker on hunspell with a dictionary's .aff and .dic files.
class THunspellChecker final : public TSpellChecker {
public:
    // AUserDictionary: the word-list file (one word a line, UTF-8); read
    // with the dictionary when it exists, appended to by AddToDictionary.
    THunspellChecker(const QString& AAffixFile, const QString& ADictionaryFile, const QString& AUserDictionary);
    ~THunspellChecker() override;

    // Debian's en_US dictionary.
    static QString DefaultAffixFile();
    static QString DefaultDictionaryFile();

    // The dictionary's files are there; they are read at the first check.
    bool IsAvailable() const override { return FAvailable; }
    bool WordAcceptable(const QString& AWord) override;
    QStringList Suggestions(const QString& AWord, int AMax = kMaxSuggestions) override;
    void AddToDictionary(const QString& AWord) override;
    void Ignore(const QString& AWord) override;

private:
    // The dictionary, read on first use.
    Hunspell* Checker();

    std::unique_ptr<Hunspell> FHunspell;
    QString FAffixFile;
    QString FDictionaryFile;
    QString FUserDictionary;
    bool FAvailable = false;
    QStringList FIgnored;
};

// A word of a text: where it starts and how long it is.
struct TWordSpan {
    int Start = 0;
    int Length = 0;
};
// The words of a paragraph: runs of letters, with apostrophes inside them.
std::vector<TWordSpan> SplitWords(const QString& AText);
// The spans of the words AChecker does not accept (unchecked ones skipped).
std::vector<TWordSpan> MisspelledWords(const QString& AText, TSpellChecker& AChecker);

// One entry of the text popup menu.
enum TSpellingEntryKind { sekItem, sekSuggestion, sekNoSuggestions, sekSeparator, sekAddToDictionary, sekIgnore };
constexpr int kSpellingMenuTag = 10;

struct TSpellingMenuEntry {
    TSpellingEntryKind Kind = sekItem;
    QString Caption;
    bool Enabled = true;
    int Tag = 0;
    bool operator==(const TSpellingMenuEntry&) const = default;
};

// The menu as it opens: AMenu without the entries an earlier opening added
// (Tag 10), then, for a misspelled word (ASuggestions set), its section at
// the top: the suggestions in order or a disabled "(no suggestions)", a
// separator, "&Add to Dictionary", "&Ignore" and a separator, all Tag 10.
std::vector<TSpellingMenuEntry> SpellingPopupMenu(const std::vector<TSpellingMenuEntry>& AMenu,
                                                  const std::optional<QStringList>& ASuggestions);

}  // namespace zel
