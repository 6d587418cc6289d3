/*
 * Checks spelling with hunspell, loading the dictionary on first use, and finds the words of a
 * text to mark. THunspellChecker only records at construction whether both dictionary files exist;
 * Checker builds the Hunspell object when first needed and adds the user word list to it.
 * SplitWords cuts a text into letter runs, and MisspelledWords drops those inside address-like
 * runs and asks the checker about the rest. SpellingPopupMenu rebuilds a popup menu's spelling
 * section from the suggestions. Learned and ignored words move the checker's generation on.
 */
#include "editors/core/SpellChecker.h"

#include "platform/Streams.h"
#include "platform/Texts.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QTextStream>

#include <algorithm>

#include <hunspell/hunspell.hxx>

namespace zel {

THunspellChecker::THunspellChecker(const QString& AAffixFile, const QString& ADictionaryFile,
                                   const QString& AUserDictionary)
    : FAffixFile(AAffixFile), FDictionaryFile(ADictionaryFile), FUserDictionary(AUserDictionary),
      FAvailable(QFileInfo(AAffixFile).isFile() && QFileInfo(ADictionaryFile).isFile()) {}

Hunspell* THunspellChecker::Checker() {
    // Reading a dictionary takes a good part of a start-up: it is read when
    // the first word is checked.
    if (FHunspell || !FAvailable)
        return FHunspell.get();
    FHunspell = std::make_unique<Hunspell>(QFile::encodeName(FAffixFile).constData(),
                                           QFile::encodeName(FDictionaryFile).constData());
    QFile words(FUserDictionary);
    // A missing or unreadable word list is skipped and the dictionary still loads. Blank lines and
    // words over kMaxCheckedWordLength are not added.
    if (!FUserDictionary.isEmpty() && words.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!words.atEnd()) {
            const QString word = QString::fromUtf8(words.readLine()).trimmed();
            if (!word.isEmpty() && word.size() <= kMaxCheckedWordLength)
                FHunspell->add(word.toStdString());
        }
    }
    return FHunspell.get();
}

THunspellChecker::~THunspellChecker() = default;

QString THunspellChecker::DefaultAffixFile() { return QStringLiteral("/usr/share/hunspell/en_US.aff"); }

QString THunspellChecker::DefaultDictionaryFile() { return QStringLiteral("/usr/share/hunspell/en_US.dic"); }

bool THunspellChecker::WordAcceptable(const QString& AWord) {
    // Unchecked words count as acceptable, so nothing is marked when no dictionary is there.
    if (!FAvailable || AWord.isEmpty() || AWord.size() > kMaxCheckedWordLength)
        return true;
    // Ignored words match exactly, case included, and are tested before the dictionary is loaded.
    if (FIgnored.contains(AWord))
        return true;
    return Checker()->spell(AWord.toStdString());
}

QStringList THunspellChecker::Suggestions(const QString& AWord, int AMax) {
    QStringList result;
    if (!FAvailable || AWord.isEmpty() || AWord.size() > kMaxCheckedWordLength)
        return result;
    // hunspell returns its whole list and the loop keeps the first AMax; an AMax of 0 or less
    // gives none.
    for (const std::string& suggestion : Checker()->suggest(AWord.toStdString())) {
        if (result.size() >= AMax)
            break;
        result.append(QString::fromStdString(suggestion));
    }
    return result;
}

void THunspellChecker::AddToDictionary(const QString& AWord) {
    const QString word = AWord.trimmed();
    // A newline would split the entry across two lines of the word list, so such words are
    // refused, as are empty and overlong ones.
    if (word.isEmpty() || word.size() > kMaxCheckedWordLength || word.contains(QLatin1Char('\n')))
        return;
    // Checker returns null when the dictionary files are missing, and the word is then only
    // written to the list.
    if (Hunspell* checker = Checker())
        checker->add(word.toStdString());
    // The generation moves before the file write, and a failed write does not undo it.
    WordsChanged();
    if (FUserDictionary.isEmpty())
        return;
    // If the folder cannot be made nothing is written, and the word is not kept for later
    // checkers.
    if (!CreateOwnerOnlyFolder(QFileInfo(FUserDictionary).absolutePath()))
        return;
    // The author's words are read by the author only.
    QFile words(FUserDictionary);
    // The permissions given to open apply when the file is created; setPermissions narrows a file
    // that already existed.
    if (words.open(QIODevice::Append | QIODevice::Text, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        words.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        words.write(word.toUtf8() + '\n');
    }
}

void THunspellChecker::Ignore(const QString& AWord) {
    // Ignoring an already ignored word changes nothing and keeps the generation as it is.
    if (!AWord.isEmpty() && !FIgnored.contains(AWord)) {
        FIgnored.append(AWord);
        WordsChanged();
    }
}

std::vector<TWordSpan> SplitWords(const QString& AText) {
    std::vector<TWordSpan> words;
    const int length = static_cast<int>(AText.size());
    int i = 0;
    while (i < length) {
        // A word must start with a letter, so a combining mark or an apostrophe never starts one.
        if (!AText.at(i).isLetter()) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < length) {
            const QChar ch = AText.at(i);
            // An apostrophe, straight or right single quote, stays in the word only before a
            // letter: "don't" is one word of 5 characters, while "dogs'" ends before the
            // apostrophe.
            const bool apostrophe = (ch == QLatin1Char('\'') || ch == QChar(0x2019)) && i + 1 < length &&
                                    AText.at(i + 1).isLetter();
            if (!ch.isLetter() && !ch.isMark() && !apostrophe)
                break;
            ++i;
        }
        // A word glued to digits ("mp3", "x86") is a name, not a typo.
        const bool digitBefore = start > 0 && AText.at(start - 1).isDigit();
        const bool digitAfter = i < length && AText.at(i).isDigit();
        // In "mp3" the run "mp" is followed by a digit and dropped; in "3d" the "d" is dropped for
        // the digit before it.
        if (!digitBefore && !digitAfter)
            words.push_back({start, i - start});
        // Skips the rest of an alphanumeric run, so "x86y" yields no word at all.
        while (i < length && AText.at(i).isLetterOrNumber())
            ++i;
    }
    return words;
}

namespace {

// Runs of non-blanks that are web or mail addresses: their pieces are no words.
std::vector<TWordSpan> AddressRuns(const QString& AText) {
    std::vector<TWordSpan> runs;
    const int length = static_cast<int>(AText.size());
    int i = 0;
    while (i < length) {
        // Runs are split on blanks only, so punctuation next to an address stays part of its run.
        while (i < length && AText.at(i).isSpace())
            ++i;
        const int start = i;
        while (i < length && !AText.at(i).isSpace())
            ++i;
        const QString run = AText.mid(start, i - start);
        // The empty run after trailing blanks matches none of these tests.
        if (run.contains(QLatin1String("://")) || run.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ||
            run.contains(QLatin1Char('@')))
            runs.push_back({start, i - start});
    }
    return runs;
}

}  // namespace

std::vector<TWordSpan> MisspelledWords(const QString& AText, TSpellChecker& AChecker) {
    std::vector<TWordSpan> result;
    if (!AChecker.IsAvailable())
        return result;
    const std::vector<TWordSpan> addresses = AddressRuns(AText);
    for (const TWordSpan& word : SplitWords(AText)) {
        const bool inAddress = std::any_of(addresses.begin(), addresses.end(), [&](const TWordSpan& ARun) {
            return word.Start >= ARun.Start && word.Start < ARun.Start + ARun.Length;
        });
        if (!inAddress && word.Length <= kMaxCheckedWordLength &&
            !AChecker.WordAcceptable(AText.mid(word.Start, word.Length)))
            result.push_back(word);
    }
    return result;
}

std::vector<TSpellingMenuEntry> SpellingPopupMenu(const std::vector<TSpellingMenuEntry>& AMenu,
                                                  const std::optional<QStringList>& ASuggestions) {
    // Suggestions {"the", "then"} over a menu of Cut and Paste give: the, then, separator, Add to
    // Dictionary, Ignore, separator, Cut, Paste.
    std::vector<TSpellingMenuEntry> menu;
    // Without suggestions, that is with no misspelled word, only the filtered menu is returned.
    if (ASuggestions) {
        for (const QString& suggestion : *ASuggestions)
            menu.push_back({sekSuggestion, suggestion, true, kSpellingMenuTag});
        // An empty suggestion list gives the disabled placeholder in place of suggestions.
        if (ASuggestions->isEmpty())
            menu.push_back({sekNoSuggestions, LocalizedText(QStringLiteral("NO_SUGGESTIONS_CAPTION")), false,
                            kSpellingMenuTag});
        menu.push_back({sekSeparator, {}, true, kSpellingMenuTag});
        menu.push_back({sekAddToDictionary, LocalizedText(QStringLiteral("ADD_TO_DICTIONARY_CAPTION")), true,
                        kSpellingMenuTag});
        menu.push_back({sekIgnore, LocalizedText(QStringLiteral("IGNORE_CAPTION")), true, kSpellingMenuTag});
        menu.push_back({sekSeparator, {}, true, kSpellingMenuTag});
    }
    // Every Tag 10 entry is dropped, so opening the menu twice does not stack two spelling
    // sections.
    for (const TSpellingMenuEntry& entry : AMenu)
        if (entry.Tag != kSpellingMenuTag)
            menu.push_back(entry);
    return menu;
}

}  // namespace zel
