/*
 * Tests that CellFormat turns a field definition and a RowCell into the exact text a grid cell
 * shows, checked against QLocale's own formatting or QString::number. The helpers in the anonymous
 * namespace wrap a QVariant with RowCell::Of, build a definition of one kind, and rebuild the
 * expected timestamp text independently of CellFormat. The cases cover timestamps in several
 * locales, integers at their limits, decimals against 15-digit general formatting, repeated small
 * texts that must stay independent, and Write reusing one target string across rows.
 */
#include "widgets/grid/CellFormat.h"

#include "data/RowCell.h"

#include <QDateTime>
#include <QLocale>
#include <QTest>

#include <limits>

/// Cell texts of the document grid: the formats a locale gives are read once and applied by hand where that gives
/// the locale's very text; these cases compare them with the locale's own formatting.
class TestDbGridModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void timestampsAsTheLocaleWritesThem_data();
    void timestampsAsTheLocaleWritesThem();
    void numbersAndText_data();
    void numbersAndText();
    void switchingLocalesUsesEachOnesFormats();
    void decimalsAsTheGeneralFormat_data();
    void decimalsAsTheGeneralFormat();
    void smallNumbersAndSingleCharacters();
    void writingOverTheTextsOfAnotherRow();
};

namespace {

// Builds a new CellFormat on each call. decimalsAsTheGeneralFormat and
// writingOverTheTextsOfAnotherRow instead keep one CellFormat across many values, so any state it
// carries between calls gets exercised.
QString CellText(const TDbFieldDef& ADef, const RowCell& ACell, const QLocale& ALocale) {
    return CellFormat(ALocale).Text(ADef, ACell);
}

// QVariant cases go through RowCell::Of. The null cases pass an invalid QVariant.
QString CellText(const TDbFieldDef& ADef, const QVariant& AValue, const QLocale& ALocale) {
    return CellText(ADef, RowCell::Of(AValue), ALocale);
}

// Only Name and Kind are set; all other members keep their defaults.
TDbFieldDef Def(TDbFieldKind AKind) {
    TDbFieldDef def;
    def.Name = QStringLiteral("CAMPO");
    def.Kind = AKind;
    return def;
}

/// The regional short date, a blank and the regional long time without its time zone; the date alone at midnight.
QString Expected(const QLocale& ALocale, const QDateTime& AMoment) {
    const QString date = ALocale.toString(AMoment.date(), QLocale::ShortFormat);
    // Only an exact midnight drops the time. For example, 00:00:00.001 is not equal to QTime(0,
    // 0), so that moment still gets a time part.
    if (AMoment.time() == QTime(0, 0)) {
        return date;
    }
    // Copies the long time format without its 't' (time zone) letters, but keeps any text inside
    // single quotes. The quote itself toggles the state and is still copied, so "HH:mm:ss t"
    // becomes "HH:mm:ss ".
    QString format;
    bool quoted = false;
    for (const QChar c : ALocale.timeFormat(QLocale::LongFormat)) {
        quoted = c == QLatin1Char('\'') ? !quoted : quoted;
        if (quoted || c != QLatin1Char('t')) {
            format.append(c);
        }
    }
    // trimmed() removes the blank left behind where a leading or trailing 't' was dropped.
    return date + QLatin1Char(' ') + ALocale.toString(AMoment.time(), format.trimmed());
}

// Includes an exact midnight, a time with milliseconds, a three-digit year and a negative year.
// Expected and CellText read the same QDateTime for each.
const QList<QDateTime> Moments = {
    QDateTime(QDate(2024, 3, 1), QTime(8, 0, 23), Qt::UTC),
    QDateTime(QDate(2016, 4, 30), QTime(23, 59, 59), Qt::UTC),
    QDateTime(QDate(2016, 4, 30), QTime(0, 0), Qt::UTC),
    QDateTime(QDate(2005, 11, 9), QTime(12, 5, 7), Qt::UTC),
    QDateTime(QDate(999, 1, 2), QTime(1, 2, 3, 456), Qt::UTC),
    QDateTime(QDate(-44, 3, 15), QTime(10, 0), Qt::UTC),
};

} // namespace

void TestDbGridModel::timestampsAsTheLocaleWritesThem_data() {
    QTest::addColumn<QString>("locale");
    for (const char* name : {"pt_BR", "en_US", "de_DE", "ja_JP", "ar_EG", "fa_IR", "fr_CA", "hi_IN"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
    // The unnamed row makes the test use QLocale::system(), whatever the machine is set to.
    QTest::newRow("system") << QString();
}

void TestDbGridModel::timestampsAsTheLocaleWritesThem() {
    QFETCH(QString, locale);
    const QLocale loc = locale.isEmpty() ? QLocale::system() : QLocale(locale);
    for (const QDateTime& moment : Moments) {
        QCOMPARE(CellText(Def(TDbFieldKind::SQLTimeStamp), moment, loc), Expected(loc, moment));
    }
    // A null timestamp must give an empty text, not a formatted default date.
    QCOMPARE(CellText(Def(TDbFieldKind::SQLTimeStamp), QVariant(), loc), QString());
}

void TestDbGridModel::numbersAndText_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << int(TDbFieldKind::Integer) << QVariant(4711) << "4711";
    QTest::newRow("zero") << int(TDbFieldKind::Integer) << QVariant(0) << "0";
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in int. The
    // expression yields the smallest int.
    QTest::newRow("negative") << int(TDbFieldKind::Integer) << QVariant(-2147483647 - 1) << "-2147483648";
    // 9007199254740993 is 2^53 + 1, which no double can hold. The text must therefore come from
    // the integer itself, not through a floating-point conversion.
    QTest::newRow("large integer") << int(TDbFieldKind::LargeInt) << QVariant(qint64(-9007199254740993))
                                   << "-9007199254740993";
    QTest::newRow("decimal") << int(TDbFieldKind::BCD) << QVariant(498.3) << "498,3";
    // A whole decimal is written without a fractional part, so 397.0 gives "397", not "397,0".
    QTest::newRow("whole decimal") << int(TDbFieldKind::BCD) << QVariant(397.0) << "397";
    QTest::newRow("text") << int(TDbFieldKind::String) << QVariant(QStringLiteral("Autorizado")) << "Autorizado";
    QTest::newRow("null text") << int(TDbFieldKind::String) << QVariant() << "";
    QTest::newRow("blob") << int(TDbFieldKind::Blob) << QVariant(QByteArray("<x/>")) << "(BLOB)";
    // A null blob is told apart from a present one only by case: "(Blob)" against "(BLOB)".
    QTest::newRow("null blob") << int(TDbFieldKind::Blob) << QVariant() << "(Blob)";
}

void TestDbGridModel::numbersAndText() {
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(CellText(Def(TDbFieldKind(kind)), value, QLocale(QStringLiteral("pt_BR"))), text);
}

// Going back to pt_BR after en_US must give the pt_BR text again, so one locale's formats must not
// carry over into the next.
void TestDbGridModel::switchingLocalesUsesEachOnesFormats() {
    const QDateTime moment(QDate(2024, 3, 1), QTime(8, 0, 23), Qt::UTC);
    const TDbFieldDef def = Def(TDbFieldKind::SQLTimeStamp);
    QCOMPARE(CellText(def, moment, QLocale(QStringLiteral("pt_BR"))), QStringLiteral("01/03/2024 08:00:23"));
    QCOMPARE(CellText(def, moment, QLocale(QStringLiteral("en_US"))),
             Expected(QLocale(QStringLiteral("en_US")), moment));
    QCOMPARE(CellText(def, moment, QLocale(QStringLiteral("pt_BR"))), QStringLiteral("01/03/2024 08:00:23"));
    QCOMPARE(CellText(Def(TDbFieldKind::BCD), 1.5, QLocale(QStringLiteral("en_US"))), QStringLiteral("1.5"));
}

void TestDbGridModel::decimalsAsTheGeneralFormat_data() {
    QTest::addColumn<QList<double>>("values");
    QList<double> cents;
    // Steps by 7 from -200003, giving 57144 values from -2000.03 to 1999.98 in hundredths. Most of
    // these have no exact binary form.
    for (qint64 n = -200003; n <= 200003; n += 7) {
        cents << double(n) / 100;
    }
    QTest::newRow("centavos") << cents;
    // 9999999999999.99 has 15 significant digits, so all of them print. 123456789012345.6 has 16
    // and rounds to 123456789012346, while 1e15 switches to exponent form, "1e+15".
    QTest::newRow("inteiros e limites") << QList<double>{
        0,    1,     -1,    1e12, 9999999999999.99, -9999999999999.99, 1e13, -1e13, 1e15, 123456789012345.6,
        0.01, -0.01, -0.05, 0.1};
    // Values whose binary form differs from their decimal form. For example, 0.1 + 0.2 prints as
    // "0.3" at 15 digits; the list also includes the smallest subnormal and the largest double.
    QTest::newRow("sem centavos exatos") << QList<double>{
        0.1 + 0.2, 1e-5, 123.456, 2.675, 1.0 / 3, 1234567.891, -0.001, 5e-324, 1.7976931348623157e308};
    QTest::newRow("zero negativo e sem numero")
        << QList<double>{-0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
}

// Amounts are written without the general number formatting where that gives the same text; every value must.
void TestDbGridModel::decimalsAsTheGeneralFormat() {
    QFETCH(QList<double>, values);
    for (const QString& name : {QStringLiteral("pt_BR"), QStringLiteral("en_US")}) {
        const QLocale locale(name);
        // One CellFormat per locale is reused for every value of the row.
        const CellFormat format(locale);
        for (const double value : values) {
            QString expected = QString::number(value, 'g', 15);
            // QString::number writes no group separators, so only the point is localised. For
            // example, 1234.5 becomes "1234,5" in pt_BR.
            expected.replace(QLatin1Char('.'), locale.decimalPoint());
            QCOMPARE(format.Text(Def(TDbFieldKind::BCD), RowCell::Real(value)), expected);
        }
    }
}

// The texts of small numbers and of one ASCII character are shared, not made per cell: each must still be its own
// value's text, and changing a copy must leave the next cell's text alone.
void TestDbGridModel::smallNumbersAndSingleCharacters() {
    const QLocale locale(QStringLiteral("pt_BR"));
    // Each value from -12 to 1012 is checked through both integer kinds, Integer from a QVariant
    // and LargeInt built directly.
    for (qint64 n = -12; n <= 1012; ++n) {
        QCOMPARE(CellText(Def(TDbFieldKind::Integer), int(n), locale), QString::number(n));
        QCOMPARE(CellText(Def(TDbFieldKind::LargeInt), RowCell::Number(RowCell::TKind::LargeInt, n), locale),
                 QString::number(n));
    }
    // Goes through all 256 code points, NUL included, as wide text. The single-byte Ascii path is
    // checked only below 0x80.
    for (char16_t c = 0; c < 0x100; ++c) {
        const QString one(QChar{c});
        QCOMPARE(CellText(Def(TDbFieldKind::WideString), one, locale), one);
        if (c < 0x80) {
            const char byte = char(c);
            QCOMPARE(CellText(Def(TDbFieldKind::String), RowCell::Text(RowCell::TKind::Ascii, &byte, 1), locale), one);
        }
    }
    // QString detaches on write, so changing these returned copies must leave the texts of later
    // calls untouched.
    QString changed = CellText(Def(TDbFieldKind::Integer), 7, locale);
    changed[0] = u'X';
    QString flag = CellText(Def(TDbFieldKind::String), QStringLiteral("N"), locale);
    flag.append(u'!');
    QCOMPARE(CellText(Def(TDbFieldKind::Integer), 7, locale), QStringLiteral("7"));
    QCOMPARE(CellText(Def(TDbFieldKind::String), QStringLiteral("N"), locale), QStringLiteral("N"));
    QCOMPARE(changed, QStringLiteral("X"));
    QCOMPARE(flag, QStringLiteral("N!"));
}

// The grid writes a row's texts over those of the row that had its place: every text must come out whole whatever
// the place held before (longer, shorter, shared, null), and a copy that someone still holds must keep its own.
void TestDbGridModel::writingOverTheTextsOfAnotherRow() {
    const QLocale locale(QStringLiteral("pt_BR"));
    const CellFormat format(locale);
    const QByteArray key("35240112345678000195650010000010011965839432");
    const QByteArray reason("Autorizado o uso da NF-e");
    // The array holds 14 code units with its terminator; passing 13 leaves the terminator out of
    // the text.
    const char16_t accented[] = u"P\u00e3o de queijo";
    // In this order each text lands on a different previous one. For example, "-123456" lands on
    // the 44-character key, "98765" on the shorter "7", and "0,05" on the null text of RowCell().
    const QList<std::pair<TDbFieldDef, RowCell>> cells = {
        {Def(TDbFieldKind::String), RowCell::Text(RowCell::TKind::Ascii, key.constData(), key.size())},
        {Def(TDbFieldKind::LargeInt), RowCell::Number(RowCell::TKind::LargeInt, -123456)},
        {Def(TDbFieldKind::BCD), RowCell::Real(1234.5)},
        {Def(TDbFieldKind::SQLTimeStamp), RowCell::Of(QDateTime(QDate(2024, 3, 1), QTime(8, 0, 23), Qt::UTC))},
        {Def(TDbFieldKind::WideString), RowCell::Text(RowCell::TKind::Utf16, accented, 13)},
        {Def(TDbFieldKind::Integer), RowCell::Number(RowCell::TKind::Integer, 7)},
        {Def(TDbFieldKind::Integer), RowCell::Number(RowCell::TKind::Integer, 98765)},
        {Def(TDbFieldKind::String), RowCell::Text(RowCell::TKind::Ascii, "N", 1)},
        {Def(TDbFieldKind::String), RowCell::Text(RowCell::TKind::Ascii, reason.constData(), reason.size())},
        {Def(TDbFieldKind::String), RowCell()},
        {Def(TDbFieldKind::BCD), RowCell::Real(0.05)},
        {Def(TDbFieldKind::SQLTimeStamp), RowCell::Of(QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC))},
        {Def(TDbFieldKind::Blob), RowCell::Bytes("<x/>", 4)},
        {Def(TDbFieldKind::String), RowCell::Text(RowCell::TKind::Ascii, "ab", 2)},
    };
    const QStringList expected = {
        QString::fromLatin1(key),     QStringLiteral("-123456"),
        QStringLiteral("1234,5"),     QStringLiteral("01/03/2024 08:00:23"),
        QString::fromUtf16(accented), QStringLiteral("7"),
        QStringLiteral("98765"),      QStringLiteral("N"),
        QString::fromLatin1(reason),  QString(),
        QStringLiteral("0,05"),       QStringLiteral("01/03/2024"),
        QStringLiteral("(BLOB)"),     QStringLiteral("ab"),
    };
    // On the second pass each text is also kept in held, so place is shared when Write runs next.
    // Writing into that shared buffer would change held and make the comparison at the end fail.
    for (const bool holdCopies : {false, true}) {
        QString place;
        QStringList held;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            format.Write(cells[i].first, cells[i].second, place);
            QCOMPARE(place, expected[i]);
            // QCOMPARE treats null and empty QStrings as equal, so nullness is checked on its own.
            // RowCell() must leave place null, and the next Write must turn it back into text.
            QCOMPARE(place.isNull(), expected[i].isNull());
            if (holdCopies) {
                held << place;
            }
        }
        if (holdCopies) {
            QCOMPARE(held, expected);
        }
    }
    // After all the writes into place, fresh Text calls must still give the plain texts "7" and
    // "N".
    QCOMPARE(format.Text(Def(TDbFieldKind::Integer), RowCell::Number(RowCell::TKind::Integer, 7)), QStringLiteral("7"));
    QCOMPARE(format.Text(Def(TDbFieldKind::String), RowCell::Text(RowCell::TKind::Ascii, "N", 1)), QStringLiteral("N"));
}

// Runs without a GUI application, since only CellFormat and QLocale are used.
QTEST_GUILESS_MAIN(TestDbGridModel)
#include "tst_dbgridmodel.moc"
