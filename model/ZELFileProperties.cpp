/*
 * Reads and writes the file properties record and converts the stored moments to local QDateTime
 * values and back. Reading takes one of two paths. From version 62 a flag byte holds the kind and
 * both switches, and each of the two moments is one Unix int64. Older versions keep separate
 * fields, four moments, a password block and a reserved block; versions 53 to 61 may mark the
 * number or the title as absent. PassDataReading skips the same fields in the same order as
 * ReadFromStream, so each change to one needs the same change to the other. WriteToStream writes
 * only the flag form, and every read ends by recomputing the Unix copies of the four moments.
 */
#include "model/ZELFileProperties.h"

#include <QFileInfo>

#include <cmath>

#include "model/ExamEncryption.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"

namespace zel {

namespace {

// Bits of the flag byte used from version 62.
constexpr quint8 kFlagCaseStudy = 0x01;
constexpr quint8 kFlagShowDescription = 0x02;
constexpr quint8 kFlagUsePassword = 0x04;
constexpr quint8 kItemEmptyFlag = 0x80;

// Day-scale value 0 is this date at midnight.
const QDate kDelphiEpoch(1899, 12, 30);

QDateTime LocalMoment(const QDate& ADate, const QTime& ATime) {
    QDateTime local(ADate, ATime, Qt::LocalTime);
    return local;
}

// Versions 62 and 63 store the kind and the two switches as flag bits, the
// moments as two int64 and the password as a plain item.
bool HasFlagsForm(int AVersion) { return AVersion >= 62; }
// Version 11 stores its four moments as dates of the old day scale.
bool HasDayScaleMoments(int AVersion) { return AVersion == 11; }

// Number and title of versions 53 to 61 may be marked absent by bit 7 of
// their item's flag byte.
bool SkipIfMarkedEmpty(TStream& AStream, int AVersion) {
    // Only versions from 53 that belong to generation 4 may mark an item absent.
    if (AVersion < 53 || !IsGeneration4Version(AVersion))
        return false;
    // The flag is only peeked: when bit 7 is clear, the item stays in place for the string read
    // that follows.
    if ((PeekItemFlag(AStream) & kItemEmptyFlag) == 0)
        return false;
    SkipItem40(AStream);
    return true;
}

// The reserved block is stored raw behind a length of the version's form,
// as in-memory data are.
void ReadReservedBlock(TStream& AStream, TMemoryStream& ADest, int AVersion, int APair) {
    // The stream is rewound so that readers of the block start at its first byte.
    InMemoryCodec(AVersion, APair).ReadBlob(AStream, ADest);
    ADest.SetPosition(0);
}

// An invalid moment is stored as 0.
qint64 UnixOf(const QDateTime& ALocal) { return ALocal.isValid() ? ALocal.toSecsSinceEpoch() : 0; }

}  // namespace

QDateTime LocalFromUnixSeconds(qint64 ASeconds) {
    // The seconds are read as UTC and then shown in local time.
    return QDateTime::fromSecsSinceEpoch(ASeconds, Qt::UTC).toLocalTime();
}

qint64 UnixSecondsFromLocal(const QDate& ADate, const QTime& ATime) {
    // Milliseconds are dropped, and an invalid time counts as midnight.
    const QTime time = ATime.isValid() ? QTime(ATime.hour(), ATime.minute(), ATime.second()) : QTime(0, 0);
    QDateTime local = LocalMoment(ADate, time);
    // A local 02:30 that does not exist is tried again as 03:30; if that also fails the result is
    // 0.
    if (!local.isValid())  // inside a daylight-saving gap: the clock reads an hour on
        local = LocalMoment(ADate, time.addSecs(3600));
    return local.isValid() ? local.toSecsSinceEpoch() : 0;
}

QDateTime LocalFromDelphiDateTime(double AValue) {
    // Non-finite values, and values more than 3e6 days from the epoch, give the epoch at midnight.
    if (!std::isfinite(AValue) || std::fabs(AValue) > 3.0e6)
        return QDateTime(kDelphiEpoch, QTime(0, 0), Qt::LocalTime);
    // The whole part counts days; the fraction is the time of day, also for
    // moments before the epoch.
    const double days = std::trunc(AValue);
    // For -1.25: days is -1, the fraction is 0.25, so msecs is 21600000 and the result is
    // 1899-12-29 06:00. The modulo turns a fraction that rounds to a full day into midnight.
    const auto msecs = static_cast<int>(std::llround(std::fabs(AValue - days) * 86400000.0)) % 86400000;
    return QDateTime(kDelphiEpoch.addDays(static_cast<qint64>(days)), QTime::fromMSecsSinceStartOfDay(msecs),
                     Qt::LocalTime);
}

double DelphiDateTimeFromLocal(const QDateTime& AValue) {
    const double days = static_cast<double>(kDelphiEpoch.daysTo(AValue.date()));
    const double fraction = AValue.time().msecsSinceStartOfDay() / 86400000.0;
    // This is the inverse of the read: before the epoch the fraction is subtracted, so 1899-12-29
    // 06:00 gives -1 - 0.25 = -1.25 again.
    return days >= 0 ? days + fraction : days - fraction;
}

TZELFileProperties::TZELFileProperties() {
    const QDateTime zero(kDelphiEpoch, QTime(0, 0), Qt::LocalTime);
    // All four moments start at the day scale's zero.
    CreatedDate = CreatedTime = ModifiedDate = ModifiedTime = zero;
}

void TZELFileProperties::ReadFromStream(TStream& AStream, int AVersion) {
    ReadFromStream(AStream, AVersion, CodecOfVersion(AVersion));
}

void TZELFileProperties::ReadFromStream(TStream& AStream, int AVersion, const TZELCodec& ACodec) {
    // Cleared first, so the flag form, which has no reserved block, leaves the block empty.
    ReservedBlockStream.Clear();
    if (HasFlagsForm(AVersion)) {
        const quint8 flags = ReadStreamByte(AStream);
        FileType = (flags & kFlagCaseStudy) ? vftCaseStudy : vftStandard;
        ShowDescription = flags & kFlagShowDescription;
        UsePassword = flags & kFlagUsePassword;
        ExamNumber = ACodec.ReadString(AStream);
        ExamTitle = ACodec.ReadString(AStream);
        PassingScore = ReadStreamInteger(AStream);
        TimeLimit = ReadStreamInteger(AStream);
        FileVersion = ACodec.ReadString(AStream);
        const QDateTime created = LocalFromUnixSeconds(ReadStreamInt64(AStream));
        const QDateTime modified = LocalFromUnixSeconds(ReadStreamInt64(AStream));
        // The flag form keeps one moment each for created and modified, and that moment fills both
        // the date field and the time field.
        CreatedDate = CreatedTime = created;
        ModifiedDate = ModifiedTime = modified;
        Password = UsePassword ? ACodec.ReadString(AStream) : QString();
        RecomputeUnixTimes();
        return;
    }

    // The byte is cast to the file type without a range check.
    FileType = static_cast<TZELFileType>(ReadStreamByte(AStream));
    ExamNumber = SkipIfMarkedEmpty(AStream, AVersion) ? QString() : ACodec.ReadString(AStream);
    // An absent title falls back to the file-name part of FileName as it stands before this read.
    ExamTitle = SkipIfMarkedEmpty(AStream, AVersion) ? QFileInfo(FileName).fileName()
                                                     : ACodec.ReadString(AStream);
    PassingScore = ReadStreamInteger(AStream);
    TimeLimit = ReadStreamInteger(AStream);
    FileVersion = ACodec.ReadString(AStream);
    if (HasDayScaleMoments(AVersion)) {
        CreatedDate = LocalFromDelphiDateTime(ReadStreamDateTime(AStream));
        CreatedTime = LocalFromDelphiDateTime(ReadStreamDateTime(AStream));
        ModifiedDate = LocalFromDelphiDateTime(ReadStreamDateTime(AStream));
        ModifiedTime = LocalFromDelphiDateTime(ReadStreamDateTime(AStream));
    } else {
        CreatedDate = LocalFromUnixSeconds(ReadStreamInt64(AStream));
        CreatedTime = LocalFromUnixSeconds(ReadStreamInt64(AStream));
        ModifiedDate = LocalFromUnixSeconds(ReadStreamInt64(AStream));
        ModifiedTime = LocalFromUnixSeconds(ReadStreamInt64(AStream));
    }
    ShowDescription = ReadStreamBoolean(AStream);
    UsePassword = ReadStreamBoolean(AStream);
    Password.clear();
    if (UsePassword) {
        // The password is a string of the version's form inside a block of it.
        TMemoryStream block;
        ReadCodecBlob(AStream, block, ACodec);
        Password = ACodec.ReadString(block);
    }
    // The codec's scramble pair chooses the in-memory form of the block's length.
    ReadReservedBlock(AStream, ReservedBlockStream, AVersion, ACodec.ScramblePair());
    RecomputeUnixTimes();
}

// AVersion is ignored: the flag form is always written, and its strings go through WriteAesString
// rather than a codec.
void TZELFileProperties::WriteToStream(TStream& AStream, int /*AVersion*/) const {
    quint8 flags = 0;
    if (FileType == vftCaseStudy)
        flags |= kFlagCaseStudy;
    if (ShowDescription)
        flags |= kFlagShowDescription;
    if (UsePassword)
        flags |= kFlagUsePassword;
    WriteStreamByte(flags, AStream);
    WriteAesString(ExamNumber, AStream);
    WriteAesString(ExamTitle, AStream);
    WriteStreamInteger(PassingScore, AStream);
    WriteStreamInteger(TimeLimit, AStream);
    WriteAesString(FileVersion, AStream);
    // Each stored moment joins the date of the Date field with the time of the Time field.
    WriteStreamInt64(UnixSecondsFromLocal(CreatedDate.date(), CreatedTime.time()), AStream);
    WriteStreamInt64(UnixSecondsFromLocal(ModifiedDate.date(), ModifiedTime.time()), AStream);
    if (UsePassword)
        WriteAesString(Password, AStream);
}

void TZELFileProperties::PassDataReading(TStream& AStream, int AVersion) {
    PassDataReading(AStream, AVersion, CodecOfVersion(AVersion));
}

void TZELFileProperties::PassDataReading(TStream& AStream, int AVersion, const TZELCodec& ACodec) {
    // The flags are read only to learn whether a password item follows.
    if (HasFlagsForm(AVersion)) {
        const quint8 flags = ReadStreamByte(AStream);
        SkipItem40(AStream);  // number
        SkipItem40(AStream);  // title
        SkipStreamInteger(AStream);
        SkipStreamInteger(AStream);
        SkipItem40(AStream);  // version text
        SkipStreamInt64(AStream);
        SkipStreamInt64(AStream);
        if (flags & kFlagUsePassword)
            SkipItem40(AStream);
        return;
    }
    SkipStreamByte(AStream);
    ACodec.SkipString(AStream);
    ACodec.SkipString(AStream);
    SkipStreamInteger(AStream);
    SkipStreamInteger(AStream);
    ACodec.SkipString(AStream);
    for (int i = 0; i < 4; ++i)
        SkipStreamInt64(AStream);  // doubles and int64 alike take 8 bytes
    SkipStreamBoolean(AStream);
    // This boolean is read, not skipped, because it decides whether a password block follows.
    const bool usePassword = ReadStreamBoolean(AStream);
    if (usePassword)
        ACodec.SkipBlob(AStream);
    ACodec.SkipBlob(AStream);  // the reserved block
}

void TZELFileProperties::RecomputeUnixTimes() {
    CreatedDateUnix = UnixOf(CreatedDate);
    CreatedTimeUnix = UnixOf(CreatedTime);
    ModifiedDateUnix = UnixOf(ModifiedDate);
    ModifiedTimeUnix = UnixOf(ModifiedTime);
}

}  // namespace zel
