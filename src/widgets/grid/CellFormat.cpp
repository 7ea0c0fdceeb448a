#include "widgets/grid/CellFormat.h"

#include "data/RowCell.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

/// The regional long time format without a time zone, which the locale may append.
QString LongTimeFormat(const QLocale& ALocale) {
    QString format = ALocale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        }
        if (quoted || c != QLatin1Char('t')) {
            result.append(c);
        }
    }
    return result.trimmed();
}

/// The digits of 0 to 999, three to a number (leading zeros included): the texts of the small numbers point in here.
constexpr int SharedNumbers = 1000;
constexpr std::array<char16_t, 3 * SharedNumbers> NumberDigits = [] {
    std::array<char16_t, 3 * SharedNumbers> digits{};
    for (int n = 0; n < SharedNumbers; ++n) {
        digits[std::size_t(3 * n)] = char16_t(u'0' + n / 100);
        digits[std::size_t(3 * n + 1)] = char16_t(u'0' + n / 10 % 10);
        digits[std::size_t(3 * n + 2)] = char16_t(u'0' + n % 10);
    }
    return digits;
}();

/// Every ASCII character, for the texts of one character.
constexpr std::array<char16_t, 128> AsciiCharacters = [] {
    std::array<char16_t, 128> characters{};
    for (std::size_t c = 0; c < characters.size(); ++c) {
        characters[c] = char16_t(c);
    }
    return characters;
}();

/// Flag, series and status columns repeat the same short texts on every row: those texts point into the tables above
/// instead of each being allocated, and copying them costs neither an allocation nor a count.
struct SharedTexts {
    std::array<QString, SharedNumbers> Numbers;
    std::array<QString, AsciiCharacters.size()> Ascii;

    static const SharedTexts& Get() {
        static const SharedTexts texts;
        return texts;
    }

private:
    SharedTexts() {
        for (int n = 0; n < SharedNumbers; ++n) {
            const int digits = n < 10 ? 1 : n < 100 ? 2 : 3;
            Numbers[std::size_t(n)] = QString::fromRawData(
                reinterpret_cast<const QChar*>(&NumberDigits[std::size_t(3 * n + 3 - digits)]), digits);
        }
        for (std::size_t c = 0; c < Ascii.size(); ++c) {
            Ascii[c] = QString::fromRawData(reinterpret_cast<const QChar*>(&AsciiCharacters[c]), 1);
        }
    }
};

/// Room for ASize characters in AText, its own reused where no one else holds it; the caller cuts it to what it
/// wrote (Cut), which keeps the room.
char16_t* Room(QString& AText, qsizetype ASize) {
    if (!AText.isDetached()) {
        // A text someone else holds (or a static one) is let go rather than copied into new room, as resize would.
        AText = QString();
        AText.resize(ASize);
    } else if (AText.size() != ASize) {
        AText.resize(ASize);
    }
    return reinterpret_cast<char16_t*>(AText.data());
}

/// Cuts AText, written from AStart, at AEnd.
void Cut(QString& AText, const char16_t* AStart, const char16_t* AEnd) {
    if (AEnd - AStart != AText.size()) {
        AText.resize(AEnd - AStart);
    }
}

/// The text of a cell holding text: shared for one ASCII character.
void WriteString(const RowCell& ACell, QString& AText) {
    if (ACell.Size() == 1) {
        const unsigned code = ACell.Kind() == RowCell::TKind::Ascii
                                  ? static_cast<unsigned char>(ACell.Data()[0])
                                  : unsigned(reinterpret_cast<const char16_t*>(ACell.Data())[0]);
        if (code < AsciiCharacters.size()) {
            AText = SharedTexts::Get().Ascii[code];
            return;
        }
    }
    if (ACell.Kind() == RowCell::TKind::Ascii) {
        // Converted into AText's own room when it is the only holder of enough.
        AText = QLatin1StringView(ACell.Data(), ACell.Size());
    } else {
        std::copy_n(reinterpret_cast<const char16_t*>(ACell.Data()), ACell.Size(), Room(AText, ACell.Size()));
    }
}

/// QString::number for an integer, without its general number formatting (measurably faster over a walk).
void WriteDecimal(qint64 AValue, QString& AText) {
    if (AValue >= 0 && AValue < SharedNumbers) {
        AText = SharedTexts::Get().Numbers[std::size_t(AValue)];
        return;
    }
    std::array<char16_t, 24> digits{};
    std::size_t count = 0;
    quint64 rest = AValue < 0 ? 0 - quint64(AValue) : quint64(AValue);
    do {
        digits[count++] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    if (AValue < 0) {
        digits[count++] = u'-';
    }
    char16_t* out = Room(AText, qsizetype(count));
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = digits[count - 1 - i];
    }
}

} // namespace

CellFormat::CellFormat(const QLocale& ALocale)
    : Locale(ALocale), TimeFormat(LongTimeFormat(ALocale)), DecimalPoint(ALocale.decimalPoint()),
      Date(ALocale.dateFormat(QLocale::ShortFormat), CompiledPattern::Of::Date),
      DateTime(CompiledPattern::Joined(Date, u" ", CompiledPattern(TimeFormat, CompiledPattern::Of::Time))) {
    // The compiled patterns stand in for the locale only where they give its very texts (digits included).
    const std::array<QDateTime, 3> samples = {
        QDateTime(QDate(2005, 1, 2), QTime(3, 4, 5), Qt::UTC),
        QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58), Qt::UTC),
        QDateTime(QDate(999, 10, 9), QTime(12, 0, 1), Qt::UTC),
    };
    Compiled = DateTime.IsUsable();
    for (const QDateTime& sample : samples) {
        QString fast;
        if (Compiled) {
            Fast(*TDbMoment::Of(sample), fast);
            Compiled = fast == Slow(sample);
        }
    }
}

void CellFormat::Write(const TDbFieldDef& ADef, const RowCell& ACell, QString& AText) const {
    if (ADef.Kind == TDbFieldKind::Blob) {
        AText = ACell.IsNull() ? QStringLiteral("(Blob)") : QStringLiteral("(BLOB)");
        return;
    }
    switch (ADef.Kind) {
    case TDbFieldKind::SQLTimeStamp:
        if (ACell.Kind() == RowCell::TKind::Moment) {
            WriteMoment(ACell.MomentValue(), AText);
        } else {
            AText = VariantText(ADef, ACell.Value());
        }
        return;
    case TDbFieldKind::Float:
    case TDbFieldKind::BCD:
        if (ACell.Kind() == RowCell::TKind::Real) {
            WriteReal(ACell.RealValue(), AText);
        } else {
            AText = VariantText(ADef, ACell.Value());
        }
        return;
    default:
        break;
    }
    switch (ACell.Kind()) {
    case RowCell::TKind::Null:
        AText.clear();
        return;
    case RowCell::TKind::Ascii:
    case RowCell::TKind::Utf16:
        WriteString(ACell, AText);
        return;
    case RowCell::TKind::Integer:
    case RowCell::TKind::LargeInt:
        // The integers straight, without the general number formatting.
        WriteDecimal(ACell.Integer(), AText);
        return;
    default:
        AText = VariantText(ADef, ACell.Value());
        return;
    }
}

/// General number format: up to 15 significant digits, no trailing zeros, no thousands separator.
void CellFormat::WriteReal(double AValue, QString& AText) const {
    if (WriteCents(AValue, AText)) {
        return;
    }
    AText = QString::number(AValue, 'g', 15);
    AText.replace(QLatin1Char('.'), DecimalPoint);
}

/// The same text for a value that is a whole number of hundredths (amounts of money, whole numbers) with at most
/// 15 digits, written straight: such a decimal is the one its double gives back at 15 significant digits. False,
/// and AText untouched, for any other value.
bool CellFormat::WriteCents(double AValue, QString& AText) const {
    if (!(std::fabs(AValue) < 1e13) || (AValue == 0 && std::signbit(AValue))) {
        return false;
    }
    const qint64 cents = std::llround(AValue * 100);
    if (double(cents) / 100 != AValue) {
        return false;
    }
    // The digits of the hundredths, at least three so that the whole part has one.
    std::array<char16_t, 24> digits{};
    std::size_t count = 0;
    for (quint64 rest = quint64(std::llabs(cents)); rest > 0 || count < 3; rest /= 10) {
        digits[count++] = char16_t(u'0' + rest % 10);
    }
    // Sign, whole part, decimal point and the hundredths without trailing zeros, written in place.
    const qsizetype hundredths = digits[0] != u'0' ? 2 : digits[1] != u'0' ? 1 : 0;
    const qsizetype size =
        (cents < 0 ? 1 : 0) + qsizetype(count) - 2 + (hundredths ? DecimalPoint.size() + hundredths : 0);
    char16_t* out = Room(AText, size);
    if (cents < 0) {
        *out++ = u'-';
    }
    for (std::size_t i = count; i > 2; --i) {
        *out++ = digits[i - 1];
    }
    if (hundredths) {
        out = std::copy_n(reinterpret_cast<const char16_t*>(DecimalPoint.constData()), DecimalPoint.size(), out);
        *out++ = digits[1];
        if (hundredths == 2) {
            *out = digits[0];
        }
    }
    return true;
}

void CellFormat::WriteMoment(const TDbMoment& AMoment, QString& AText) const {
    if (Compiled && AMoment.Year >= 1 && AMoment.Year <= 9999) {
        Fast(AMoment, AText);
    } else {
        AText = Slow(AMoment.ToDateTime());
    }
}

/// A value of a kind the cells do not have (a back end's own type): through the variant's conversions.
QString CellFormat::VariantText(const TDbFieldDef& ADef, const QVariant& AValue) const {
    if (AValue.isNull()) {
        return {};
    }
    switch (ADef.Kind) {
    case TDbFieldKind::SQLTimeStamp:
        return Slow(AValue.toDateTime());
    case TDbFieldKind::Float:
    case TDbFieldKind::BCD: {
        QString text;
        WriteReal(AValue.toDouble(), text);
        return text;
    }
    default:
        return AValue.toString();
    }
}

/// The regional short date, a blank and the regional long time; no time at exactly midnight. The year from 1 to
/// 9999.
void CellFormat::Fast(const TDbMoment& AMoment, QString& AText) const {
    const CompiledPattern::Moment moment{AMoment.Year, AMoment.Month,  AMoment.Day,
                                         AMoment.Hour, AMoment.Minute, AMoment.Second};
    const bool midnight = AMoment.Hour == 0 && AMoment.Minute == 0 && AMoment.Second == 0 && AMoment.Millisecond == 0;
    const CompiledPattern& pattern = midnight ? Date : DateTime;
    // Written in place into room for the longest text, then cut to what was written.
    char16_t* const start = Room(AText, pattern.MaxLength());
    Cut(AText, start, pattern.Write(start, moment));
}

QString CellFormat::Slow(const QDateTime& AMoment) const {
    const QString date = Locale.toString(AMoment.date(), QLocale::ShortFormat);
    if (AMoment.time() == QTime(0, 0)) {
        return date;
    }
    return date + QLatin1Char(' ') + Locale.toString(AMoment.time(), TimeFormat);
}
