#pragma once

// Small routines the player's stores share: shortened titles, the byte sum
// and the reversible byte transform behind the options blob, and the date
// text the history and the saved sessions store.

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace zel {

class EZELException;
class TMemoryStream;
class TSQLiteDatabase;
class TSQLiteTransaction;

// The text when it has at most ACount characters, else its first ACount
// characters followed by "...".
QString TruncateWithEllipsis(const QString& AText, int ACount);

// Tenths of a percent as text: 123 gives "12.3%", 120 "12%", 5 "0.5%".
QString FormatTenthsPercent(int ATenths);

// Hours, minutes and seconds of ASeconds: "1 hr 2 min 5 sec", or with
// AColons "01:02:05" (each number of one digit gets a leading zero).
QString FormatDuration(qint64 ASeconds, bool AColons);

// Below 1024 the byte count and " bytes", else whole kilobytes and the
// localized "KB".
QString FormatFileSize(qint64 ASize);

// Every double quote doubled (kept for texts that are shown in quoted form;
// statements bind their values instead).
QString DoubleQuoteChars(const QString& AText);

// The sum of all bytes of the stream modulo 256; the position is left at 0.
quint8 StreamByteSum(TMemoryStream& AStream);

// A reversible, length-preserving transform of the whole stream: APass
// true applies it, false undoes it. The position is left at 0.
void ScrambleStreamBytes(TMemoryStream& AStream, bool APass);

// "yyyy-MM-dd hh:mm:ss" of the date part of ADate and the time part of
// ATime, the form dates are stored in.
QString DatabaseDateTimeText(const QDateTime& ADate, const QDateTime& ATime);
// The stored form back, as written (in UTC terms, so that no time zone
// shifts it); an invalid date-time when the text is not one.
QDateTime ParseDatabaseDateTime(const QString& AText);

// A database error of a store shown to the user: one another program's lock
// caused in the program's own words with what to do, any other database
// error in the "SQLite Exception" box with the database's message, anything
// else in a plain error box.
void ShowStoreError(const EZELException& E);

// Runs a read or write the program can as well do at a later occasion (a
// window's sort, the colour scheme read again): a database another program
// holds is waited for only briefly, and then the operation is left out
// without a word. False when it was left out; any other error reaches the
// caller.
bool RunUnlessDatabaseBusy(TSQLiteDatabase& ADatabase, const std::function<void()>& AOperation);

// A write that must land whole: its own transaction, or the caller's when
// one is open (the caller then decides whether it lands).
class TStoreTransaction {
public:
    explicit TStoreTransaction(TSQLiteDatabase& ADatabase);
    ~TStoreTransaction();
    TStoreTransaction(const TStoreTransaction&) = delete;
    TStoreTransaction& operator=(const TStoreTransaction&) = delete;
    void Commit();

private:
    std::unique_ptr<TSQLiteTransaction> FOwn;
};

}  // namespace zel
