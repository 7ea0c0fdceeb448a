/*
 * Checks CompiledPattern against Qt's own QDate and QTime formatting. Each usable pattern,
 * compiled for dates or for times, must write exactly the text toString writes for the same
 * pattern, across a spread of moments, and never more than MaxLength characters. Patterns that
 * need month or day names, a three-letter year, AM/PM, milliseconds, a time zone or quoted text
 * must come out unusable. Joined combines a date pattern and a time pattern with a separator. It
 * must write both halves in one call and become unusable if either half is.
 */
#include "widgets/grid/CompiledPattern.h"

#include <QDateTime>
#include <QTest>

/// The numeric date and time patterns written by hand: the same text as the calendar's own formatting of the
/// pattern, for patterns of fixed and of varying widths.
class TestCompiledPattern : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesWhatTheCalendarWrites_data();
    void writesWhatTheCalendarWrites();
    void refusesWhatItCannotWrite();
    void joinedWritesDateAndTimeInOneGo_data();
    void joinedWritesDateAndTimeInOneGo();
};

void TestCompiledPattern::writesWhatTheCalendarWrites_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("date");
    // Fixed-width and varying-width date patterns, with several separators and field orders.
    for (const char* pattern : {"dd/MM/yyyy", "yyyy-MM-dd", "d/M/yy", "dd.MM.yy", "d. M. yyyy", "M/d/yyyy"}) {
        QTest::newRow(pattern) << QString::fromLatin1(pattern) << true;
    }
    for (const char* pattern : {"HH:mm:ss", "H:mm:ss", "h.m.s", "HH-mm"}) {
        QTest::newRow(pattern) << QString::fromLatin1(pattern) << false;
    }
}

void TestCompiledPattern::writesWhatTheCalendarWrites() {
    QFETCH(QString, pattern);
    QFETCH(bool, date);
    const CompiledPattern compiled(pattern, date ? CompiledPattern::Of::Date : CompiledPattern::Of::Time);
    QVERIFY(compiled.IsUsable());
    // The moments cover one-digit days, months and hours, years 1, 999, 1000 and 9999, and the
    // last second of a day, so varying-width fields and zero padding are both exercised.
    const QList<QDateTime> moments = {
        QDateTime(QDate(2024, 3, 1), QTime(8, 0, 23)),    QDateTime(QDate(2016, 12, 31), QTime(23, 59, 59)),
        QDateTime(QDate(1, 1, 1), QTime(0, 0)),           QDateTime(QDate(999, 10, 9), QTime(12, 0, 1)),
        QDateTime(QDate(1000, 1, 10), QTime(10, 10, 10)), QDateTime(QDate(9999, 12, 31), QTime(9, 5, 7)),
        QDateTime(QDate(2005, 1, 2), QTime(3, 4, 5)),     QDateTime(QDate(1907, 7, 20), QTime(19, 1, 0)),
    };
    for (const QDateTime& moment : moments) {
        const CompiledPattern::Moment fields{moment.date().year(), moment.date().month(),  moment.date().day(),
                                             moment.time().hour(), moment.time().minute(), moment.time().second()};
        // The buffer has one slot beyond MaxLength, and every slot starts filled with '#'.
        std::vector<char16_t> room(std::size_t(compiled.MaxLength()) + 1, u'#');
        const char16_t* end = compiled.Write(room.data(), fields);
        // Write returns a pointer just past the last character it wrote, so the difference is the
        // written length, which must stay within MaxLength.
        QVERIFY(end - room.data() <= compiled.MaxLength());
        const QString written = QString::fromUtf16(room.data(), end - room.data());
        // The expected text is Qt's formatting of the same pattern. For example, "d/M/yy" on 2
        // January 2005 gives "2/1/05".
        const QString expected = date ? moment.date().toString(pattern) : moment.time().toString(pattern);
        QCOMPARE(written, expected);
    }
}

void TestCompiledPattern::refusesWhatItCannotWrite() {
    for (const char* pattern : {"dd MMM yyyy", "dddd", "yyy", "h:mm AP", "HH:mm:ss.zzz", "HH:mm t", "HH'h'mm"}) {
        // Whether the pattern is a date or a time pattern is decided by whether it contains d or
        // y. For example, "h:mm AP" is compiled as a time pattern.
        const bool date = QByteArray(pattern).contains('d') || QByteArray(pattern).contains('y');
        QVERIFY2(
            !CompiledPattern(QString::fromLatin1(pattern), date ? CompiledPattern::Of::Date : CompiledPattern::Of::Time)
                 .IsUsable(),
            pattern);
    }
}

void TestCompiledPattern::joinedWritesDateAndTimeInOneGo_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("usable");
    QTest::newRow("larguras fixas") << QStringLiteral("dd/MM/yyyy") << QStringLiteral("HH:mm:ss") << true;
    QTest::newRow("larguras variaveis") << QStringLiteral("d/M/yy") << QStringLiteral("h.m.s") << true;
    // A time half that needs the locale's AM/PM text makes the whole join unusable.
    QTest::newRow("hora que o locale escreve") << QStringLiteral("dd/MM/yyyy") << QStringLiteral("h:mm AP") << false;
}

// A joined pattern writes what its two halves write with the separator between them, fields and literals of the
// second in their places.
void TestCompiledPattern::joinedWritesDateAndTimeInOneGo() {
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(bool, usable);
    // The separator " - " goes between the date half and the time half.
    const CompiledPattern joined = CompiledPattern::Joined(CompiledPattern(date, CompiledPattern::Of::Date), u" - ",
                                                           CompiledPattern(time, CompiledPattern::Of::Time));
    QCOMPARE(joined.IsUsable(), usable);
    if (!usable) {
        return;
    }
    for (const QDateTime& moment :
         {QDateTime(QDate(2024, 3, 1), QTime(8, 0, 23)), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)),
          QDateTime(QDate(7, 1, 2), QTime(0, 0, 0))}) {
        const CompiledPattern::Moment fields{moment.date().year(), moment.date().month(),  moment.date().day(),
                                             moment.time().hour(), moment.time().minute(), moment.time().second()};
        // The buffer here holds exactly MaxLength characters, with no spare slot.
        std::vector<char16_t> room(std::size_t(joined.MaxLength()), u'#');
        const char16_t* end = joined.Write(room.data(), fields);
        QVERIFY(end - room.data() <= joined.MaxLength());
        // For the fixed-width row and the first moment, the expected text is "01/03/2024 -
        // 08:00:23".
        QCOMPARE(QString::fromUtf16(room.data(), end - room.data()),
                 moment.date().toString(date) + QStringLiteral(" - ") + moment.time().toString(time));
    }
}

QTEST_GUILESS_MAIN(TestCompiledPattern)
#include "tst_compiledpattern.moc"
