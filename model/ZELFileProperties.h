#pragma once

// The header record of an exam file: kind, number, title, passing score,
// time limit, version text, creation and modification moments, description
// flag and the optional password. Reads every stored form from version 11 to
// 63, writes the current one.

#include <QDateTime>
#include <QString>

#include "model/ZELVersionStreams.h"
#include "platform/Streams.h"

namespace zel {

enum TZELFileType : quint8 { vftStandard = 0, vftCaseStudy = 1 };

class TZELFileProperties {
public:
    TZELFileProperties();

    // Reads the stored form of AVersion into every field: with the file's
    // own codec, or with the process-wide modes and current key block.
    void ReadFromStream(TStream& AStream, int AVersion, const TZELCodec& ACodec);
    void ReadFromStream(TStream& AStream, int AVersion);
    // Writes the form of versions 62 and 63, whatever AVersion says. The
    // current key block must be installed.
    void WriteToStream(TStream& AStream, int AVersion) const;
    // Steps over a stored header of AVersion without building it.
    static void PassDataReading(TStream& AStream, int AVersion, const TZELCodec& ACodec);
    static void PassDataReading(TStream& AStream, int AVersion);

    QString FileName;  // set before reading; not stored
    TZELFileType FileType = vftStandard;
    QString ExamNumber;
    QString ExamTitle;
    qint32 PassingScore = 0;
    qint32 TimeLimit = 0;  // minutes
    QString FileVersion;
    // Local time. Dates and times are kept as whole moments; writing joins
    // the date part of the date with the time part of the time.
    QDateTime CreatedDate;
    QDateTime CreatedTime;
    QDateTime ModifiedDate;
    QDateTime ModifiedTime;
    // The four values above in UTC seconds since 1970, recomputed after every
    // read; 0 for a local time that does not exist.
    qint64 CreatedDateUnix = 0;
    qint64 CreatedTimeUnix = 0;
    qint64 ModifiedDateUnix = 0;
    qint64 ModifiedTimeUnix = 0;
    bool ShowDescription = false;
    bool UsePassword = false;
    QString Password;  // never logged or shown
    // Opaque block of the older forms, kept as read.
    TMemoryStream ReservedBlockStream;

private:
    void RecomputeUnixTimes();
};

// Conversions between local moments and the stored forms.
QDateTime LocalFromUnixSeconds(qint64 ASeconds);
// Whole seconds since 1970 in UTC of a local date and time of day.
qint64 UnixSecondsFromLocal(const QDate& ADate, const QTime& ATime);
QDateTime LocalFromDelphiDateTime(double AValue);
double DelphiDateTimeFromLocal(const QDateTime& AValue);

}  // namespace zel
