#pragma once

#include "data/TDbFieldDef.h"

#include <QDateTime>
#include <QVariant>

#include <cstdint>
#include <cstring>
#include <optional>

/// A timestamp as its calendar and clock fields, as a back end read it: a grid shows them as they are, and only a
/// caller that needs a date gets a QDateTime made of them.
struct TDbMoment {
    int Year = 0; ///< as QDate counts them: no year 0, 1 BC is -1
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;

    /// The fields of a valid naive timestamp (time spec UTC) within the years -9999 to 9999; none for any other.
    static std::optional<TDbMoment> Of(const QDateTime& AValue);
    /// True for a real day of the calendar and a time of the clock.
    bool IsValid() const;
    /// A naive timestamp: time spec UTC.
    QDateTime ToDateTime() const;
};

/// One value of a cached row as the back end read it: numbers as numbers, text as the characters read (plain ASCII
/// as its bytes), a timestamp as its fields. It becomes a QVariant (Value) or a grid's text only when one is asked
/// for. A cell is how a value travels between a back end, the row store (RowBuffer, which keeps it in a packed form of
/// its own) and a reader; the bytes it points to belong to the row store that gave it out (or, for a cell read for one
/// call, to the engine's row).
class RowCell {
public:
    enum class TKind : std::uint8_t {
        Null,
        Integer,  ///< int
        LargeInt, ///< qint64
        Boolean,
        Real,     ///< double
        Ascii,    ///< text of plain ASCII bytes
        Utf16,    ///< text of UTF-16 code units
        Bytes,    ///< binary (QByteArray)
        Moment,   ///< timestamp fields (QDateTime)
        Deferred, ///< the row key of a deferred field (TDbDeferred)
        Variant,  ///< a value kept whole, for back ends that give QVariants
    };

    // The makers and readers of a cell are inline: a walk over a list makes and reads one per value.
    RowCell() = default;
    static RowCell Number(TKind AKind, qint64 AValue) {
        RowCell cell;
        cell.CellKind = AKind;
        cell.Int = AValue;
        return cell;
    }
    static RowCell Real(double AValue) {
        RowCell cell;
        cell.CellKind = TKind::Real;
        cell.Dbl = AValue;
        return cell;
    }
    static RowCell Text(TKind AKind, const void* AData, qsizetype ASize) {
        RowCell cell;
        cell.CellKind = AKind;
        cell.Pointer = static_cast<const char*>(AData);
        cell.Count = std::uint32_t(ASize);
        return cell;
    }
    static RowCell Bytes(const char* AData, qsizetype ASize) { return Text(TKind::Bytes, AData, ASize); }
    /// All the fields in the integer, so that a moment is one word wherever it is kept: the year (signed) from bit
    /// 40, then month, day, hour, minute, second and milliseconds.
    static RowCell Moment(const TDbMoment& AMoment) {
        return Number(TKind::Moment, (qint64(AMoment.Year) * (qint64(1) << 40)) | (qint64(AMoment.Month) << 36) |
                                         (qint64(AMoment.Day) << 31) | (qint64(AMoment.Hour) << 26) |
                                         (qint64(AMoment.Minute) << 20) | (qint64(AMoment.Second) << 14) |
                                         qint64(AMoment.Millisecond));
    }
    static RowCell Deferred(qint64 ARowKey) { return Number(TKind::Deferred, ARowKey); }
    /// Points to AValue, which must outlive the cell.
    static RowCell Variant(const QVariant* AValue) {
        RowCell cell;
        cell.CellKind = TKind::Variant;
        cell.Whole = AValue;
        return cell;
    }
    /// The cell of a value of the types TDbField documents, pointing into AValue where it holds text; a type
    /// without a cell kind of its own points to AValue whole.
    static RowCell Of(const QVariant& AValue);

    TKind Kind() const { return CellKind; }
    bool IsNull() const { return CellKind == TKind::Null || (CellKind == TKind::Variant && Whole->isNull()); }
    /// The value as TDbField documents it.
    QVariant Value() const;

    qint64 Integer() const { return Int; }
    double RealValue() const { return Dbl; }
    const char* Data() const { return Pointer; }
    /// Bytes, or UTF-16 code units of Utf16 text.
    qsizetype Size() const { return qsizetype(Count); }
    QString String() const;
    TDbMoment MomentValue() const {
        TDbMoment moment;
        moment.Year = int(Int >> 40);
        moment.Month = int((Int >> 36) & 0xf);
        moment.Day = int((Int >> 31) & 0x1f);
        moment.Hour = int((Int >> 26) & 0x1f);
        moment.Minute = int((Int >> 20) & 0x3f);
        moment.Second = int((Int >> 14) & 0x3f);
        moment.Millisecond = int(Int & 0x3fff);
        return moment;
    }
    const QVariant& VariantValue() const { return *Whole; }

    /// The value of a cell of any kind but text as one word, as a row store keeps it: OfWord with the cell's kind
    /// makes the same cell again.
    std::uint64_t Word() const {
        std::uint64_t word = 0;
        std::memcpy(&word, &Int, sizeof(word));
        return word;
    }
    static RowCell OfWord(TKind AKind, std::uint64_t AWord) {
        RowCell cell;
        cell.CellKind = AKind;
        std::memcpy(&cell.Int, &AWord, sizeof(AWord));
        return cell;
    }

private:
    union {
        qint64 Int = 0;
        double Dbl;
        const char* Pointer;
        const QVariant* Whole;
    };
    std::uint32_t Count = 0; ///< size of the text or bytes
    TKind CellKind = TKind::Null;
};
