/*
 * Reads, writes and checks the exhibit lists of questions and testlets. ReadExhibitEntries parses
 * ACount entries (a title, a kind byte and a picture blob) from the held bytes with the object's
 * codec, and the Read* wrappers pass it each object's stream, codec and count. WriteExhibitEntries
 * produces the same layout with the scrambled writers, and the Store* functions replace the stream
 * and set the count together so the two stay matched. LoadExhibitFile and ExhibitKindOfContent
 * turn a chosen file into a new entry, judging its kind from content rather than extension;
 * ExhibitKindText and ExhibitSizeText give the list's column texts.
 */
#include "editors/core/ExhibitList.h"

#include "model/QuestionKinds.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>

namespace zel {

// Returns an empty list without touching AData when ACount is zero or negative. Entries are read
// back to back from position 0 and the data hold no count, so the caller's count alone says where
// the list ends; bytes after the last entry are not read.
std::vector<TExhibitEntry> ReadExhibitEntries(const QByteArray& AData, const TZELCodec& ACodec, int ACount) {
    std::vector<TExhibitEntry> entries;
    if (ACount <= 0)
        return entries;
    TMemoryStream source(AData);
    DecodeQuestionBytes([&] {
        for (int i = 0; i < ACount; ++i) {
            // Each entry takes at least a title length, a kind and a blob length.
            if (source.Size() - source.Position() < 2 * ACodec.MinItemSize() + 1)
                throw EZELIncorrectFileFormat();
            TExhibitEntry entry;
            entry.Title = ACodec.ReadString(source);
            entry.Kind = ReadStreamByte(source);
            TMemoryStream picture;
            ACodec.ReadBlob(source, picture);
            entry.Picture = picture.Bytes();
            entries.push_back(std::move(entry));
        }
    });
    return entries;
}

std::vector<TExhibitEntry> ReadQuestionExhibits(const TQuestion& AQuestion) {
    return ReadExhibitEntries(AQuestion.ExhibitData().Bytes(), AQuestion.DataCodec(), AQuestion.ExhibitCount);
}

std::vector<TExhibitEntry> ReadTestletExhibits(const TZELTestlet& ATestlet) {
    return ReadExhibitEntries(ATestlet.ExhibitDataStream.Bytes(), ATestlet.ExhibitCodec(), ATestlet.ExhibitCount);
}

// The inverse of the layout ReadExhibitEntries expects: per entry a title, one kind byte and the
// picture blob, with no count written, so an empty vector writes nothing.
QByteArray WriteExhibitEntries(const std::vector<TExhibitEntry>& AEntries) {
    TMemoryStream dest;
    for (const TExhibitEntry& entry : AEntries) {
        WriteScrambledString(entry.Title, dest);
        WriteStreamByte(entry.Kind, dest);
        TMemoryStream picture(entry.Picture);
        WriteScrambledBlob(picture, dest);
    }
    return dest.Bytes();
}

namespace {

// Clearing first means no tail of a longer old list survives, and rewinding to 0 makes the next
// read start at the first entry.
void Replace(TMemoryStream& AStream, const QByteArray& ABytes) {
    AStream.Clear();
    if (!ABytes.isEmpty())
        AStream.WriteBuffer(ABytes.constData(), ABytes.size());
    AStream.SetPosition(0);
}

}  // namespace

void StoreQuestionExhibits(TQuestion& AQuestion, const std::vector<TExhibitEntry>& AEntries) {
    Replace(AQuestion.ExhibitData(), WriteExhibitEntries(AEntries));
    AQuestion.ExhibitCount = static_cast<int>(AEntries.size());
}

void StoreTestletExhibits(TZELTestlet& ATestlet, const std::vector<TExhibitEntry>& AEntries) {
    Replace(ATestlet.ExhibitDataStream, WriteExhibitEntries(AEntries));
    ATestlet.ExhibitCount = static_cast<int>(AEntries.size());
}

QString ExhibitKindText(quint8 AKind) {
    switch (AKind) {
    case ekGif: return QStringLiteral("GIF");
    case ekJpeg: return QStringLiteral("JPEG");
    case ekPng: return QStringLiteral("PNG");
    default: return QStringLiteral("-");
    }
}

QString ExhibitSizeText(qint64 ASize) {
    // To the nearest kilobyte, except that a picture of a few bytes is never
    // listed as holding nothing: anything from 1 byte up counts 1 KB at least.
    qint64 kilobytes = static_cast<qint64>(std::nearbyint(static_cast<double>(ASize) / 1024.0));
    // Example: 300 bytes give 0.29, rounded to 0 and then raised to 1 KB; a size of 0 stays 0 KB.
    if (ASize > 0 && kilobytes < 1)
        kilobytes = 1;
    return QString::number(kilobytes) + QLatin1Char(' ') +
           LocalizedText(QStringLiteral("KILOBYTE_STRING"));
}

bool ExhibitKindOfContent(const QByteArray& AContent, quint8& AKind) {
    QBuffer buffer;
    buffer.setData(AContent);
    buffer.open(QIODevice::ReadOnly);
    // The format is taken from the bytes, not from any file name, so a PNG saved as .gif is still
    // taken as PNG; AKind is left untouched when the result is false.
    const QByteArray format = QImageReader::imageFormat(&buffer).toLower();
    if (format == "gif")
        AKind = ekGif;
    else if (format == "jpeg" || format == "jpg")
        AKind = ekJpeg;
    else if (format == "png")
        AKind = ekPng;
    else
        return false;
    return true;
}

bool LoadExhibitFile(const QString& AFileName, TExhibitEntry& AEntry, QString& AError) {
    const QString unsupported = LocalizedText(QStringLiteral("UNSUPPORTED_IMAGE_FILE_FORMAT"));
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        AError = file.errorString();
        return false;
    }
    // Checked before readAll so an oversized file is never loaded into memory; a zero size also
    // counts as unsupported.
    if (file.size() <= 0 || file.size() > kMaxExhibitFileSize) {
        AError = unsupported;
        return false;
    }
    const QByteArray content = file.readAll();
    quint8 kind = 0;
    if (!ExhibitKindOfContent(content, kind)) {
        AError = unsupported;
        return false;
    }
    // AEntry is written only after every check passes. completeBaseName drops only the last
    // suffix: "chart.v2.png" gives "chart.v2".
    AEntry.Title = QFileInfo(AFileName).completeBaseName();
    AEntry.Kind = kind;
    AEntry.Picture = content;
    return true;
}

}  // namespace zel
