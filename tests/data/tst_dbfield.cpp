/*
 * Data-driven Qt tests that fix how TDbField turns a stored value into text, an integer and bytes,
 * and how SQLiteTimeStamp reads timestamps stored as text or as a Julian day number. Each _data
 * slot fills a table of named rows, and QTest runs the paired slot once per row, fetching that
 * row's columns by name. The text and integer rows cover nulls of several kinds, blobs in mixed
 * encodings and timestamps. The timestamp rows cover accepted layouts, layouts read only in part,
 * and dates or times that must come out invalid rather than wrapped into a neighbouring day.
 */
#include "data/TDbField.h"
#include "data/sqlite/SQLiteTimeStamp.h"

#include <QTest>

/// Field values as text and numbers, and the timestamp forms the SQLite back end reads.
class TestDbField : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void blobAsString_data();
    void blobAsString();
    void valuesAsStringAndInteger_data();
    void valuesAsStringAndInteger();
    void timestampText_data();
    void timestampText();
    void timestampJulianDay_data();
    void timestampJulianDay();
};

// Bytes that form valid UTF-8 are decoded as UTF-8, with a leading byte-order mark dropped.
// Anything else is read byte by byte through Windows-1252, as the truncated and overlong rows
// show.
void TestDbField::blobAsString_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray("") << QStringLiteral("");
    QTest::newRow("ascii xml") << QByteArray("<?xml version=\"1.0\"?><a>1</a>") << "<?xml version=\"1.0\"?><a>1</a>";
    QTest::newRow("utf-8 cedilla") << QByteArray("a\xC3\xA7\xC3\xA3o") << QStringLiteral("ação");
    QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBF<a>\xC3\xA7</a>") << QStringLiteral("<a>ç</a>");
    QTest::newRow("windows-1252") << QByteArray("a\xE7\xE3o \x80") << QStringLiteral("ação €");
    // Bytes with no Windows-1252 character map to the code point of the same number rather than to
    // a replacement character, so no byte is lost.
    QTest::newRow("undefined 1252 bytes")
        << QByteArray("\x81\x8D\x8F\x90\x9D") << QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D");
    QTest::newRow("truncated utf-8") << QByteArray("ab\xC3") << QStringLiteral("abÃ");
    QTest::newRow("overlong utf-8") << QByteArray("\xC0\xAF") << QStringLiteral("À¯");
}

void TestDbField::blobAsString() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // Built as a Blob field, so AsString must decode the bytes rather than read a stored string.
    const TDbField field({"XML_ZEVRIK", TDbFieldKind::Blob}, bytes);
    QVERIFY(!field.IsNull());
    QCOMPARE(field.AsString(), text);
    QVERIFY2(!field.AsString().isNull(), "a null text is not the empty text");
    // AsBytes gives back the stored bytes untouched, byte-order mark included, whatever AsString
    // made of them.
    QCOMPARE(field.AsBytes(), bytes);
}

void TestDbField::valuesAsStringAndInteger_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("integer");
    // Every null, whatever its kind, reads as the empty text and 0.
    QTest::newRow("null") << int(TDbFieldKind::Integer) << QVariant() << QStringLiteral("") << 0;
    QTest::newRow("null blob") << int(TDbFieldKind::Blob) << QVariant() << QStringLiteral("") << 0;
    // A String field holding a null QString. The QVariant is valid, so IsNull is false, yet the
    // text is still empty and the integer 0.
    QTest::newRow("null text") << int(TDbFieldKind::String) << QVariant(QString()) << QStringLiteral("") << 0;
    QTest::newRow("integer") << int(TDbFieldKind::Integer) << QVariant(-42) << "-42" << -42;
    QTest::newRow("large") << int(TDbFieldKind::LargeInt) << QVariant(qint64(7)) << "7" << 7;
    // Integer reading tolerates the leading blank that the text keeps, so " 15" gives 15.
    QTest::newRow("text number") << int(TDbFieldKind::String) << QVariant(" 15") << " 15" << 15;
    // 12.5 reads as 13: the decimal is rounded, not truncated.
    QTest::newRow("decimal") << int(TDbFieldKind::BCD) << QVariant(12.5) << "12.5" << 13;
    // A timestamp prints as day/month/year with 24-hour time and has no integer reading, so it
    // gives 0.
    QTest::newRow("timestamp") << int(TDbFieldKind::SQLTimeStamp)
                               << QVariant(QDateTime(QDate(2016, 4, 30), QTime(23, 59, 59), Qt::UTC))
                               << "30/04/2016 23:59:59" << 0;
}

void TestDbField::valuesAsStringAndInteger() {
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QFETCH(int, integer);
    const TDbField field({"F", TDbFieldKind(kind)}, value);
    // Null follows only whether the QVariant holds a value, not whether that value is an empty or
    // null string.
    QCOMPARE(field.IsNull(), !value.isValid());
    QCOMPARE(field.AsString(), text);
    QVERIFY2(!field.AsString().isNull(), "a null text is not the empty text");
    QCOMPARE(field.AsInteger(), integer);
}

void TestDbField::timestampText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QDateTime>("expected");
    // Builds an expected moment in UTC. Parts left out default to zero.
    const auto at = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
    };
    QTest::newRow("date and time") << QByteArray("2016-04-30 23:59:59") << at(2016, 4, 30, 23, 59, 59);
    QTest::newRow("T, no seconds") << QByteArray("2016-04-30T10:00") << at(2016, 4, 30, 10);
    QTest::newRow("lower t") << QByteArray("2016-04-30t10:00:01") << at(2016, 4, 30, 10, 0, 1);
    QTest::newRow("date only") << QByteArray("2016-04-30") << at(2016, 4, 30);
    QTest::newRow("milliseconds") << QByteArray("2016-04-30 10:20:30.123") << at(2016, 4, 30, 10, 20, 30, 123);
    // The fraction is read as milliseconds by place, not as a count: one digit .5 is 500 ms, and
    // digits past the third are dropped, so .12345 is 123 ms.
    QTest::newRow("one ms digit") << QByteArray("2016-04-30 10:20:30.5") << at(2016, 4, 30, 10, 20, 30, 500);
    QTest::newRow("more digits ignored") << QByteArray("2016-04-30 10:20:30.12345") << at(2016, 4, 30, 10, 20, 30, 123);
    // An offset after the time is dropped, not applied: 23:30 at -03:00 stays 23:30 UTC.
    QTest::newRow("zone ignored") << QByteArray("2016-04-30T23:30:00-03:00") << at(2016, 4, 30, 23, 30);
    // Any run of blanks, around a T or without one, separates date and time.
    QTest::newRow("many blanks") << QByteArray("2016-04-30   T 08:09") << at(2016, 4, 30, 8, 9);
    QTest::newRow("day.month.year") << QByteArray("30.04.2016 10:00:00") << at(2016, 4, 30, 10);
    QTest::newRow("day.month.year only") << QByteArray("01.02.2003") << at(2003, 2, 1);
    // A bare number is read as a Julian day, the same value the Julian day rows expect for this
    // midnight.
    QTest::newRow("julian text") << QByteArray("2457508.5") << at(2016, 4, 30);
    // An all-zero date, a day 0 and unreadable text each give an invalid QDateTime, not a default
    // moment.
    QTest::newRow("zero date") << QByteArray("0000-00-00 00:00:00") << QDateTime();
    QTest::newRow("zero day") << QByteArray("2016-04-00") << QDateTime();
    QTest::newRow("no date") << QByteArray("ontem") << QDateTime();
    QTest::newRow("empty") << QByteArray("") << QDateTime();
    QTest::newRow("impossible day") << QByteArray("2016-02-30") << QDateTime();
    QTest::newRow("bad hour") << QByteArray("2016-04-30 25:00") << QDateTime();
    QTest::newRow("letters in date") << QByteArray("2016-0a-30") << QDateTime();
    // Texts of the usual length, "yyyy-mm-dd hh:mm:ss", that are or are not that form.
    QTest::newRow("usual, T") << QByteArray("2016-04-30T23:59:58") << at(2016, 4, 30, 23, 59, 58);
    // Leap years are checked in full: 2016 and 2000 allow 29 February, while 2015 and 1900 do not.
    QTest::newRow("usual, leap day") << QByteArray("2016-02-29 00:00:01") << at(2016, 2, 29, 0, 0, 1);
    QTest::newRow("usual, not a leap year") << QByteArray("2015-02-29 12:00:00") << QDateTime();
    QTest::newRow("usual, 2000 a leap year") << QByteArray("2000-02-29 08:00:00") << at(2000, 2, 29, 8);
    QTest::newRow("usual, 1900 not a leap year") << QByteArray("1900-02-29 08:00:00") << QDateTime();
    // Year 0 is refused even though the text is well formed.
    QTest::newRow("usual, year 0") << QByteArray("0000-01-01 08:00:00") << QDateTime();
    QTest::newRow("usual, month 13") << QByteArray("2016-13-01 08:00:00") << QDateTime();
    QTest::newRow("usual, day 31 of April") << QByteArray("2016-04-31 08:00:00") << QDateTime();
    // The upper end of the four-digit year range still reads.
    QTest::newRow("usual, last second of the year")
        << QByteArray("9999-12-31 23:59:59") << at(9999, 12, 31, 23, 59, 59);
    // Hour 24 and minute 60 are out of range and refused, not carried into the next day or hour.
    QTest::newRow("usual, hour 24") << QByteArray("2016-04-30 24:00:00") << QDateTime();
    QTest::newRow("usual, minute 60") << QByteArray("2016-04-30 10:60:00") << QDateTime();
    QTest::newRow("usual, letter in time") << QByteArray("2016-04-30 1a:00:00") << QDateTime();
    QTest::newRow("usual, letter in year") << QByteArray("2a16-04-30 10:00:00") << QDateTime();
    // This text has 19 characters like the usual form but a different layout, so the reader must
    // check the layout and not only the length. Minutes with a fraction give 10:20 with the
    // seconds dropped.
    QTest::newRow("same length, minutes with a fraction")
        << QByteArray("2016-04-30 10:20.55") << at(2016, 4, 30, 10, 20);
    QTest::newRow("same length, day.month.year") << QByteArray("30.04.2016 10:00:01") << at(2016, 4, 30, 10, 0, 1);
}

void TestDbField::timestampText() {
    QFETCH(QByteArray, text);
    QFETCH(QDateTime, expected);
    // FromText and MomentFromText are held to agree: every text with a valid moment has one, and
    // every refused text has none.
    QCOMPARE(SQLiteTimeStamp::FromText(text), expected);
    // The grid writes a moment's fields as they are: an impossible date must not come out as one.
    QCOMPARE(SQLiteTimeStamp::MomentFromText(text).has_value(), expected.isValid());
}

void TestDbField::timestampJulianDay_data() {
    QTest::addColumn<double>("julian");
    QTest::addColumn<QDateTime>("expected");
    // A Julian day starts at noon, so .5 is midnight and a whole number is noon.
    QTest::newRow("midnight") << 2457508.5 << QDateTime(QDate(2016, 4, 30), QTime(0, 0), Qt::UTC);
    QTest::newRow("noon") << 2457509.0 << QDateTime(QDate(2016, 4, 30), QTime(12, 0), Qt::UTC);
    QTest::newRow("unix epoch") << 2440587.5 << QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
    // 0.6 ms past midnight comes out as 1 ms, so the fraction is rounded to the nearest
    // millisecond rather than truncated.
    QTest::newRow("rounded to ms") << 2457508.5 + 1.0 / 86400000.0 * 0.6
                                   << QDateTime(QDate(2016, 4, 30), QTime(0, 0, 0, 1), Qt::UTC);
    // Values that give no date in range, below zero or past the year 9999, come out invalid.
    QTest::newRow("negative") << -1.0 << QDateTime();
    QTest::newRow("beyond year 9999") << 6000000.0 << QDateTime();
}

void TestDbField::timestampJulianDay() {
    QFETCH(double, julian);
    QFETCH(QDateTime, expected);
    QCOMPARE(SQLiteTimeStamp::FromJulianDay(julian), expected);
}

QTEST_GUILESS_MAIN(TestDbField)
#include "tst_dbfield.moc"
