#pragma once

// Low-level read, write and skip routines of the exam format: fixed-width
// numbers, length-prefixed blobs and strings in the plain, ZEL2 (position
// XOR), scrambled-length and ZEL30Format (running-state cipher) forms.
//
// Everything read here is outside input: a fixed-width read past the end and
// a length prefix larger than the bytes left both raise EReadError before
// anything is allocated. A stored length of 0 or below reads as empty.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/Streams.h"
#include "platform/richtext/RVStyle.h"

namespace zel {

using TDateTime = double;  // days since 1899-12-30, time of day as the fraction

// ---- fixed-width values ----

bool ReadStreamBoolean(TStream& ASource);
int WriteStreamBoolean(bool AValue, TStream& ADest);
void SkipStreamBoolean(TStream& ASource);

quint8 ReadStreamByte(TStream& ASource);
int WriteStreamByte(quint8 AValue, TStream& ADest);
void SkipStreamByte(TStream& ASource);

qint32 ReadStreamInteger(TStream& ASource);
int WriteStreamInteger(qint32 AValue, TStream& ADest);
void SkipStreamInteger(TStream& ASource);

qint64 ReadStreamInt64(TStream& ASource);
int WriteStreamInt64(qint64 AValue, TStream& ADest);
void SkipStreamInt64(TStream& ASource);

double ReadStreamDouble(TStream& ASource);
int WriteStreamDouble(double AValue, TStream& ADest);

TDateTime ReadStreamDateTime(TStream& ASource);
void SkipStreamDateTime(TStream& ASource);

// ---- plain and ZEL2 blobs and strings ----

// Plain blob: int32 N, N bytes. With N > 0 clears ADest, fills it and sets
// its position to 0; otherwise ADest is left alone. Returns N.
qint32 ReadStreamBlob(TStream& ASource, TMemoryStream& ADest);
// int32 size of ASource, then all of ASource from its start. Returns the size.
qint32 WriteStreamBlob(TStream& ASource, TStream& ADest);
qint64 GetStreamBlobSize(const TStream& ASource);
// Returns the stored length.
qint32 SkipStreamBlob(TStream& ASource);

qint32 ReadStreamBlobXor(TStream& ASource, TMemoryStream& ADest);
qint32 WriteStreamBlobXor(TStream& ASource, TStream& ADest);

// N bytes of single-byte text of the old Windows code page; empty for N <= 0.
QString ReadAnsiText(qint32 ACount, TStream& ASource);
QString ReadStreamString(TStream& ASource);
// Empty: int32 0; else int32 (UTF-8 count + 2), 0xFFFF marker, UTF-8 bytes.
// Returns the length field written.
qint32 WriteStreamString(const QString& AText, TStream& ADest);
qint64 GetStreamStringSize(const QString& AText);
// Skips a plain or a ZEL2 string.
void SkipStreamString(TStream& ASource);

QString ReadAnsiTextXor(qint32 ACount, TStream& ASource);
QString ReadStreamStringXor(TStream& ASource);
qint32 WriteStreamStringXor(const QString& AText, TStream& ADest);

// ---- scrambled lengths (5 bytes: random lead byte, four mixed bytes) ----

// With N > 0 appends N bytes to ADest (not cleared) and sets its position to 0.
qint32 ReadScrambledBlob(TStream& ASource, TMemoryStream& ADest);
qint32 WriteScrambledBlob(TStream& ASource, TStream& ADest);
qint64 GetScrambledBlobSize(const TStream& ASource);
qint32 SkipScrambledItem(TStream& ASource);
qint32 ScrambledToPlainBlob(TStream& ASource, TStream& ADest);
qint32 PlainToScrambledBlob(TStream& ASource, TStream& ADest);
// Prefix read with the read mode, written again with the write mode.
qint32 RescrambleBlob(TStream& ASource, TStream& ADest);

// ZEL30Format block: scrambled length, contents through the running-state
// cipher. The reader appends to ADest and sets its position to 0.
qint32 ReadCipherBlob(TStream& ASource, TMemoryStream& ADest);
qint32 WriteCipherBlob(TStream& ASource, TStream& ADest);

QString ReadScrambledString(TStream& ASource);
qint32 WriteScrambledString(const QString& AText, TStream& ADest);
void SkipScrambledString(TStream& ASource);
qint64 GetScrambledStringSize(const QString& AText);

QString ReadCipherString(TStream& ASource);
qint32 WriteCipherString(const QString& AText, TStream& ADest);

// One random byte, then a scrambled int32 (6 bytes).
void WritePaddedScrambledInteger(qint32 AValue, TStream& ADest);
int SkipPaddedScrambledInteger(TStream& ASource);
void WriteScrambledZero(TStream& ADest);

// ---- scramble modes ----

// Process-wide pair selection. The value is masked with 0x7F; 0 to 4 select
// that pair, anything else leaves the current pair in place.
void SetReadScrambleMode(int AMode);
void SetWriteScrambleMode(int AMode);
int ReadScrambleMode();
int WriteScrambleMode();

// Installs a read mode for a scope and puts the previous one back on every
// exit path.
class TReadScrambleModeScope {
public:
    explicit TReadScrambleModeScope(int AMode) : FSaved(ReadScrambleMode()) { SetReadScrambleMode(AMode); }
    ~TReadScrambleModeScope() { SetReadScrambleMode(FSaved); }
    TReadScrambleModeScope(const TReadScrambleModeScope&) = delete;
    TReadScrambleModeScope& operator=(const TReadScrambleModeScope&) = delete;

private:
    int FSaved;
};

// ---- copy helpers ----

// ACount 0 copies the whole of ASource from its start.
void XorCopyStream(TStream& ADest, TStream& ASource, qint64 ACount);
void EncryptCipherStream(TStream& ADest, TStream& ASource, quint8 AState, qint64 ACount);
void DecryptCipherStream(TStream& ADest, TStream& ASource, quint8 AState, qint64 ACount);

// ---- the byte-mixing machinery, shared with the ZEL40Format items ----

namespace scramble {

// Feedback of one (plain, stored) pair; symmetric in its two bytes.
quint8 Feedback(int APair, quint8 A, quint8 B);
// Next mixing state.
quint8 Advance(int APair, quint8 AState, quint8 AFeedback, quint8 AIndex);

// Writes a 5-byte scrambled int32 with the given pair and a fresh lead byte;
// returns the mixing state left after the fourth byte.
quint8 WriteInt(int APair, qint32 AValue, TStream& ADest);
// Reads one; AState receives the state left after the fourth byte.
qint32 ReadInt(int APair, TStream& ASource, quint8& AState);

// The scrambled blob and string forms with an explicit pair, whatever the
// modes say. ReadBlob appends to ADest and puts it at 0; the writers return
// the stored length, SkipItem the length it skipped.
qint32 ReadBlob(int APair, TStream& ASource, TMemoryStream& ADest);
qint32 WriteBlob(int APair, TStream& ASource, TStream& ADest);
QString ReadString(int APair, TStream& ASource);
qint32 WriteString(int APair, const QString& AText, TStream& ADest);
qint32 SkipItem(int APair, TStream& ASource);
// The ZEL30Format block and string with an explicit pair.
qint32 ReadCipherBlob(int APair, TStream& ASource, TMemoryStream& ADest);
qint32 WriteCipherBlob(int APair, TStream& ASource, TStream& ADest);
QString ReadCipherString(int APair, TStream& ASource);
qint32 WriteCipherString(int APair, const QString& AText, TStream& ADest);

// Raises EReadError when ACount bytes are not left in ASource.
void CheckAvailable(const TStream& ASource, qint64 ACount);
// Raises EReadError when ACount records of at least AMinRecordSize bytes
// each cannot fit in what is left of ASource.
void CheckCount(const TStream& ASource, qint64 ACount, qint64 AMinRecordSize);
[[noreturn]] void RaiseShortRead();

}  // namespace scramble

// ---- style records (the custom style block of exam files and the clipboard) ----

void ReadStyleInfoFromStream(TFontInfo& AStyle, TStream& ASource);
void ReadStyleInfoFromStream(TParaInfo& AStyle, TStream& ASource);
void ReadStyleInfoFromStream(TRVListInfo& AStyle, TStream& ASource);
void WriteStyleInfoToStream(const TFontInfo& AStyle, TStream& ADest);
void WriteStyleInfoToStream(const TParaInfo& AStyle, TStream& ADest);
void WriteStyleInfoToStream(const TRVListInfo& AStyle, TStream& ADest);

// The custom styles of a sheet as their block holds them.
struct TCustomStyles {
    std::vector<TFontInfo> TextStyles;
    std::vector<TParaInfo> ParaStyles;
    std::vector<TRVListInfo> ListStyles;
};

// A custom style block from the stream's position to its end: int32 T, T
// text style records, int32 P, P paragraph style records and, when bytes
// are left, int32 L and L list style records (the list styles from 3 on;
// blocks written before lists travelled end after the paragraph styles).
// The styles come back marked as not standard; a damaged block raises
// before anything is returned.
TCustomStyles ReadCustomStyleBlock(TStream& ASource);

}  // namespace zel
