#pragma once

// The exhibit list of a question or a testlet, without a window: one entry
// per exhibit (title, kind byte 0 GIF / 1 JPEG / 2 PNG, the picture file's
// bytes); the number of exhibits is kept beside the list, not in it. It is
// read in the form the object's data are held in (plain, ZEL30 scrambled,
// or the format-4 scrambled lengths of testlets) and always written in the
// ZEL30 coding, whose lengths under the designer's write mode are the
// format-4 lengths as well.

#include <QByteArray>
#include <QString>

#include <vector>

namespace zel {

class TQuestion;
class TZELCodec;
class TZELTestlet;

enum TExhibitKind : quint8 { ekGif = 0, ekJpeg = 1, ekPng = 2 };

constexpr int kMaxExhibitCount = 20;
// Larger picture files are not taken as exhibits.
constexpr qint64 kMaxExhibitFileSize = qint64(50) * 1024 * 1024;

struct TExhibitEntry {
    QString Title;
    quint8 Kind = ekGif;
    QByteArray Picture;
    friend bool operator==(const TExhibitEntry&, const TExhibitEntry&) = default;
};

// ACount entries from the start of AData in ACodec's form. Entries of any
// kind byte are kept as they are (an unknown kind is shown, not dropped). A
// list that does not hold ACount entries raises EZELIncorrectFileFormat.
std::vector<TExhibitEntry> ReadExhibitEntries(const QByteArray& AData, const TZELCodec& ACodec, int ACount);
// The lists of the objects, in the form their data are held in.
std::vector<TExhibitEntry> ReadQuestionExhibits(const TQuestion& AQuestion);
std::vector<TExhibitEntry> ReadTestletExhibits(const TZELTestlet& ATestlet);

// Every entry in the ZEL30 coding (scrambled lengths of the write mode).
QByteArray WriteExhibitEntries(const std::vector<TExhibitEntry>& AEntries);
// Stores the list and its count into the object.
void StoreQuestionExhibits(TQuestion& AQuestion, const std::vector<TExhibitEntry>& AEntries);
void StoreTestletExhibits(TZELTestlet& ATestlet, const std::vector<TExhibitEntry>& AEntries);

// "GIF", "JPEG", "PNG", or "-" for another kind byte.
QString ExhibitKindText(quint8 AKind);
// The byte size in kilobytes, halves to the even neighbour, with the unit:
// 1,536 and 2,560 bytes both give "2 KB".
QString ExhibitSizeText(qint64 ASize);
// The kind of a picture file from its content; false for anything that is
// not a GIF, JPEG or PNG picture.
bool ExhibitKindOfContent(const QByteArray& AContent, quint8& AKind);
// The file chosen in the Add dialog: its content, kind and title (the file
// name without folder and extension). False with the error text in AError
// for a file that cannot be read, is empty, too large or not a GIF, JPEG or
// PNG picture.
bool LoadExhibitFile(const QString& AFileName, TExhibitEntry& AEntry, QString& AError);

}  // namespace zel
