/*
 * Turns SQLite's date values, as text or as a Julian day number, into a TDbMoment or QDateTime:
 * none, or an invalid QDateTime, when the value cannot be read. MomentFromText first tries the
 * fixed 19-character form with cheap checks. Failing that, it reads a "yyyy-mm-dd" or "dd.mm.yyyy"
 * date followed by an optional clock time. Text matching neither date form is read whole as a
 * Julian day number. MomentFromJulianDay rounds the day number to milliseconds and splits it into
 * a QDate and a clock time; Make puts the date into the clock's moment and rejects an invalid
 * result.
 */
#include "data/sqlite/SQLiteTimeStamp.h"

#include <array>
#include <cmath>

namespace {

constexpr qint64 MsPerDay = 86400000;
// The span SQLite's date functions accept: Julian day 0 to the end of year 9999.
constexpr qint64 MaxJulianMs = 464269060799999;

/// The number in ACount digits at AAt, or -1.
int Digits(QByteArrayView AText, qsizetype AAt, int ACount) {
    // Digits past the end count as malformed: for "2024-1", asking for 2 digits at position 5
    // gives -1.
    if (AAt + ACount > AText.size()) {
        return -1;
    }
    int value = 0;
    for (qsizetype i = AAt; i < AAt + ACount; ++i) {
        const char c = AText[i];
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

bool CharAt(QByteArrayView AText, qsizetype AAt, char AChar) {
    return AAt < AText.size() && AText[AAt] == AChar;
}

std::optional<TDbMoment> Make(int AYear, int AMonth, int ADay, std::optional<TDbMoment> ATime) {
    if (!ATime) {
        return std::nullopt;
    }
    ATime->Year = AYear;
    ATime->Month = AMonth;
    ATime->Day = ADay;
    if (!ATime->IsValid()) {
        return std::nullopt;
    }
    return ATime;
}

/// "hh:mm[:ss[.f[f[f]]]]" at AAt, as a moment's clock fields; midnight when absent, none when malformed.
std::optional<TDbMoment> ReadTime(QByteArrayView AText, qsizetype AAt) {
    TDbMoment time;
    // Text ending at the date, or lacking a colon two characters on, counts as no time. So
    // "2024-01-05" and "2024-01-05 x" both give 00:00:00.000.
    if (AAt >= AText.size() || !CharAt(AText, AAt + 2, ':')) {
        return time;
    }
    time.Hour = Digits(AText, AAt, 2);
    time.Minute = Digits(AText, AAt + 3, 2);
    if (time.Hour < 0 || time.Minute < 0) {
        return std::nullopt;
    }
    qsizetype at = AAt + 5;
    if (CharAt(AText, at, ':')) {
        time.Second = Digits(AText, at + 1, 2);
        if (time.Second < 0) {
            return std::nullopt;
        }
        at += 3;
        if (CharAt(AText, at, '.')) {
            // Up to three fraction digits are read, weighted 100, 10, 1. So ".5" gives 500 ms and
            // ".1234" gives 123 ms; a bare "." gives 0.
            int scale = 100;
            for (qsizetype i = at + 1; i < at + 4 && i < AText.size() && AText[i] >= '0' && AText[i] <= '9'; ++i) {
                time.Millisecond += (AText[i] - '0') * scale;
                scale /= 10;
            }
        }
    }
    return time;
}

/// The usual form, "yyyy-mm-dd hh:mm:ss" (or with a T between), into AMoment in one pass, as the general reading
/// would read it; false for any other text, which is left to the general reading.
bool ReadUsual(QByteArrayView AText, TDbMoment& AMoment) {
    if (AText.size() != 19 || AText[4] != '-' || AText[7] != '-' || AText[13] != ':' || AText[16] != ':' ||
        (AText[10] != ' ' && AText[10] != 'T' && AText[10] != 't')) {
        return false;
    }
    // The subtraction is unsigned, so a character below '0' wraps to a huge value. One test
    // against 9 therefore rejects both sides.
    const auto digit = [AText](qsizetype AAt) { return unsigned(AText[AAt] - '0'); };
    for (const qsizetype at : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
        if (digit(at) > 9) {
            return false;
        }
    }
    const auto pair = [digit](qsizetype AAt) { return int(digit(AAt) * 10 + digit(AAt + 1)); };
    // For "2024-03-07 12:34:56", pair(0) is 20 and pair(2) is 24, giving year 2024. The
    // millisecond is 0.
    AMoment = {pair(0) * 100 + pair(2), pair(5), pair(8), pair(11), pair(14), pair(17), 0};
    return true;
}

/// TDbMoment::IsValid for a moment of the usual form (fields of two and four digits), without the calendar's calls.
bool IsValidUsual(const TDbMoment& AMoment) {
    static constexpr std::array<int, 13> DaysInMonth = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Two-digit fields cannot be negative, so only the lower bounds that can fail are tested; year
    // 0000 is rejected here.
    if (AMoment.Year < 1 || AMoment.Month < 1 || AMoment.Month > 12 || AMoment.Day < 1) {
        return false;
    }
    const bool leap = (AMoment.Year % 4 == 0 && AMoment.Year % 100 != 0) || AMoment.Year % 400 == 0;
    // 1900 is divisible by 100 but not by 400, so its February has 28 days; 2000's February has
    // 29.
    const int days = DaysInMonth[std::size_t(AMoment.Month)] + (AMoment.Month == 2 && leap ? 1 : 0);
    return AMoment.Day <= days && AMoment.Hour < 24 && AMoment.Minute < 60 && AMoment.Second < 60;
}

QDateTime DateTimeOf(const std::optional<TDbMoment>& AMoment) {
    return AMoment ? AMoment->ToDateTime() : QDateTime();
}

} // namespace

QDateTime SQLiteTimeStamp::FromText(QByteArrayView AText) {
    return DateTimeOf(MomentFromText(AText));
}

QDateTime SQLiteTimeStamp::FromJulianDay(double AJulianDay) {
    return DateTimeOf(MomentFromJulianDay(AJulianDay));
}

std::optional<TDbMoment> SQLiteTimeStamp::MomentFromText(QByteArrayView AText) {
    if (TDbMoment usual; ReadUsual(AText, usual)) {
        // A text in the usual form but with an impossible date, such as "2023-02-29 00:00:00",
        // gives none here. It does not fall through to the general reading.
        return IsValidUsual(usual) ? std::optional(usual) : std::nullopt;
    }
    int year = -1;
    int month = -1;
    int day = -1;
    if (CharAt(AText, 4, '-') && CharAt(AText, 7, '-')) {
        year = Digits(AText, 0, 4);
        month = Digits(AText, 5, 2);
        day = Digits(AText, 8, 2);
    } else if (CharAt(AText, 2, '.') && CharAt(AText, 5, '.')) {
        day = Digits(AText, 0, 2);
        month = Digits(AText, 3, 2);
        year = Digits(AText, 6, 4);
    }
    // Neither date form matched, so the trimmed text is read as a Julian day number, such as
    // "2460000.5".
    if (year < 0 || month < 0 || day < 0) {
        bool ok = false;
        const double julian = QByteArray::fromRawData(AText.data(), AText.size()).trimmed().toDouble(&ok);
        return ok ? MomentFromJulianDay(julian) : std::nullopt;
    }
    qsizetype at = 10;
    // Any run of spaces and T's between the date and the clock is skipped.
    while (at < AText.size() && (AText[at] == ' ' || AText[at] == 'T' || AText[at] == 't')) {
        ++at;
    }
    return Make(year, month, day, ReadTime(AText, at));
}

std::optional<TDbMoment> SQLiteTimeStamp::MomentFromJulianDay(double AJulianDay) {
    // Adding 0.5 before the truncating cast rounds to the nearest millisecond. A negative result
    // means a day before Julian day 0.
    const double scaled = AJulianDay * double(MsPerDay) + 0.5;
    if (!std::isfinite(scaled) || scaled < 0 || scaled > double(MaxJulianMs)) {
        return std::nullopt;
    }
    // Julian days begin at noon; QDate's day numbers at midnight.
    const qint64 ms = qint64(scaled) + MsPerDay / 2;
    // For Julian day 2451545.0: ms is 2451545 × 86400000 + 43200000. That gives day 2451545, which
    // is 2000-01-01, and a remainder of 43200000 ms, which is 12:00:00.
    const QDate date = QDate::fromJulianDay(ms / MsPerDay);
    const QTime clock = QTime::fromMSecsSinceStartOfDay(int(ms % MsPerDay));
    return Make(date.year(), date.month(), date.day(),
                TDbMoment{0, 0, 0, clock.hour(), clock.minute(), clock.second(), clock.msec()});
}
