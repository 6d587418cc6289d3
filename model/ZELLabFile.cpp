/*
 * Reads a lab's exported web page and the movie beside it into a lab, and writes a lab's movie
 * back to disk for a player. ParseLabPage scans an ASCII-uppercased copy of the page for the start
 * parameter and the movie name. ParseLabFromFile reads the movie from the page's folder and fills
 * the lab only after both reads have succeeded. AddNewLab appends the parsed lab to a collection.
 * LabFile writes the movie into one temporary folder kept for the whole process, under a name that
 * SafeLabFileName has cut down to letters, digits, blanks, hyphens and underscores.
 */
#include "model/ZELLabFile.h"

#include "model/ZELStream.h"
#include "platform/Texts.h"
#include "platform/ZELException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <memory>

namespace zel {

namespace {

// Expects a byte that AsciiUpper has already converted, so a lowercase letter passes only in its
// uppercased form; it keeps the same characters that SafeLabFileName keeps.
bool IsNameCharacter(char AUpper) {
    return AUpper == ' ' || AUpper == '-' || AUpper == '_' || (AUpper >= '0' && AUpper <= '9') ||
           (AUpper >= 'A' && AUpper <= 'Z');
}

// Only a to z change; every other byte stays as it is, so the uppercased copy has the same length
// and positions as the page.
char AsciiUpper(char AChar) { return AChar >= 'a' && AChar <= 'z' ? char(AChar - 'a' + 'A') : AChar; }

QByteArray ReadWholeFile(const QString& AFileName) {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(file.errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(AFileName));
    return file.readAll();
}

// Only the first "%s" is replaced; a text without one comes back unchanged.
QString FillName(QString AText, const QString& AName) {
    const qsizetype at = AText.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        AText.replace(at, 2, AName);
    return AText;
}

}  // namespace

TLabPageFacts ParseLabPage(const QByteArray& APage) {
    TLabPageFacts facts;
    QByteArray upper = APage;
    for (char& c : upper)
        c = AsciiUpper(c);
    // Positions in the bytes are positions in the single-byte text.
    const qsizetype tag = upper.indexOf("</INITEXTERNALDISPLAY>");
    // Example: "...=42</initexternaldisplay>" walks back over "42" and stops at "=", so Param1 is
    // "42". A tag with no digits before it gives an empty Param1.
    if (tag > 0) {
        qsizetype from = tag;
        while (from > 0 && upper[from - 1] >= '0' && upper[from - 1] <= '9')
            --from;
        facts.Param1 = QString::fromLatin1(APage.mid(from, tag - from));
    }
    const qsizetype movie = upper.indexOf(".SWF");
    if (movie >= 0) {
        qsizetype from = movie;
        // Example: "src='my lab.SWF'" walks back over "my lab" and stops at the quote. The name is
        // taken from the original-case bytes and gets a lowercase ".swf", giving "my lab.swf".
        while (from > 0 && IsNameCharacter(upper[from - 1]))
            --from;
        const QByteArray name = APage.mid(from, movie - from);
        if (!name.isEmpty())
            facts.LabName = QString::fromLatin1(name) + QStringLiteral(".swf");
    }
    return facts;
}

void ParseLabFromFile(TZELLab& ALab, const QString& AFileName) {
    const QByteArray page = ReadWholeFile(AFileName);
    const TLabPageFacts facts = ParseLabPage(page);
    if (facts.LabName.isEmpty())
        throw EZELException(LocalizedText(QStringLiteral("LAB_PAGE_WITHOUT_MOVIE")));
    const QString moviePath = QFileInfo(AFileName).absoluteDir().filePath(facts.LabName);
    if (!QFileInfo::exists(moviePath))
        throw EZELException(FillName(LocalizedText(QStringLiteral("LAB_MOVIE_NOT_FOUND")), facts.LabName));
    // Both files are read before ALab is written, so a throw from either read leaves the lab
    // unchanged.
    const QByteArray movie = ReadWholeFile(moviePath);
    ALab.Param1 = facts.Param1;
    ALab.LabName = facts.LabName;
    ALab.LabTitle = facts.LabName;
    ALab.LabHtmlContent.SetBytes(page);
    ALab.LabFlashContent.SetBytes(movie);
}

QString SafeLabFileName(const QString& ALabName) {
    // Only what a parsed name can hold, and no folder part at all.
    QString base = ALabName.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    if (base.endsWith(QStringLiteral(".swf"), Qt::CaseInsensitive))
        base.chop(4);
    QString safe;
    for (QChar c : base)
        if (c == u' ' || c == u'-' || c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
            (c >= u'a' && c <= u'z'))
            safe += c;
    safe = safe.trimmed();
    if (safe.isEmpty())
        safe = QStringLiteral("lab");
    return safe + QStringLiteral(".swf");
}

QString LabFile(const TZELLab& ALab) {
    // The folder is made again if it was never created or has become invalid.
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder || !folder->isValid())
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zel-labs-XXXXXX"));
    if (!folder->isValid())
        throw EFOpenError(folder->errorString());
    const QString path = folder->filePath(SafeLabFileName(ALab.LabName));
    // QSaveFile writes to a temporary file and replaces the path only on commit, so a failed write
    // does not damage the file that was there before.
    QSaveFile file(path);
    const QByteArray movie = ALab.LabFlashContent.Bytes();
    if (!file.open(QIODevice::WriteOnly) || file.write(movie) != movie.size() || !file.commit())
        throw EFOpenError(file.errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(path));
    return path;
}

TZELLab* AddNewLab(TZELLabCollection& ACollection, const QString& AFileName) {
    auto lab = std::make_unique<TZELLab>();
    ParseLabFromFile(*lab, AFileName);
    // If parsing throws, AddLab is never reached and the unique_ptr frees the lab, so the
    // collection is unchanged.
    return ACollection.AddLab(std::move(lab));
}

}  // namespace zel
