/*
 * Converts between QVariants and cells. Of reads a value's storage in place, without a copy, and
 * Value or String build a QVariant or text only when one is asked for. A timestamp is reduced to
 * its fields only when it is naive and its years lie from -9999 to 9999; otherwise the cell keeps
 * the QVariant whole.
 */
#include "data/RowCell.h"

std::optional<TDbMoment> TDbMoment::Of(const QDateTime& AValue) {
    if (!AValue.isValid() || AValue.timeSpec() != Qt::UTC) {
        return std::nullopt;
    }
    TDbMoment moment;
    AValue.date().getDate(&moment.Year, &moment.Month, &moment.Day);
    const QTime time = AValue.time();
    moment.Hour = time.hour();
    moment.Minute = time.minute();
    moment.Second = time.second();
    moment.Millisecond = time.msec();
    // Years beyond these bounds give no moment, so RowCell::Of keeps such a QDateTime whole
    // instead.
    if (moment.Year < -9999 || moment.Year > 9999 || !moment.IsValid()) {
        return std::nullopt;
    }
    return moment;
}

bool TDbMoment::IsValid() const {
    return QDate::isValid(Year, Month, Day) && Hour >= 0 && Hour < 24 && Minute >= 0 && Minute < 60 && Second >= 0 &&
           Second < 60 && Millisecond >= 0 && Millisecond < 1000;
}

QDateTime TDbMoment::ToDateTime() const {
    return QDateTime(QDate(Year, Month, Day), QTime(Hour, Minute, Second, Millisecond), Qt::UTC);
}

RowCell RowCell::Of(const QVariant& AValue) {
    switch (AValue.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::Int:
        // The value is read straight from the QVariant's storage for its exact type; a qint64 or
        // any other integer type has no case here and is kept whole as a Variant.
        return Number(TKind::Integer, *static_cast<const int*>(AValue.constData()));
    case QMetaType::Double:
        return Real(*static_cast<const double*>(AValue.constData()));
    case QMetaType::QString: {
        // A null text stays null: its cell points nowhere.
        const auto* text = static_cast<const QString*>(AValue.constData());
        // The cell points into the QString's characters, so the QVariant must outlive the cell.
        return Text(TKind::Utf16, text->isNull() ? nullptr : text->constData(), text->size());
    }
    case QMetaType::QDateTime:
        if (const std::optional<TDbMoment> moment = TDbMoment::Of(*static_cast<const QDateTime*>(AValue.constData()))) {
            return Moment(*moment);
        }
        // AValue itself is pointed to, so it must outlive the cell; a local-time or zoned
        // QDateTime ends up here.
        return Variant(&AValue);
    default:
        return Variant(&AValue);
    }
}

QString RowCell::String() const {
    switch (CellKind) {
    case TKind::Ascii:
        // Ascii cells hold plain ASCII bytes, which Latin-1 decoding reads unchanged.
        return QString::fromLatin1(Pointer, qsizetype(Count));
    case TKind::Utf16:
        return QString(reinterpret_cast<const QChar*>(Pointer), qsizetype(Count));
    default:
        return Value().toString();
    }
}

QVariant RowCell::Value() const {
    switch (CellKind) {
    case TKind::Null:
        return {};
    case TKind::Integer:
        return int(Int);
    case TKind::LargeInt:
        return Int;
    case TKind::Boolean:
        return Int != 0;
    case TKind::Real:
        return Dbl;
    case TKind::Ascii:
    case TKind::Utf16:
        return String();
    case TKind::Bytes:
        return QByteArray(Pointer, qsizetype(Count));
    case TKind::Moment:
        return MomentValue().ToDateTime();
    case TKind::Deferred:
        return QVariant::fromValue(TDbDeferred{Int});
    case TKind::Variant:
        return *Whole;
    }
    return {};
}
