#pragma once

#include "data/TDbFieldDef.h"
#include "widgets/grid/CompiledPattern.h"

#include <QLocale>
#include <QString>

class QDateTime;
class QVariant;
class RowCell;
struct TDbMoment;

/// The texts of a grid's cells in the regional formats of one locale, read from it once: asking the locale for its
/// formats on every cell costs more than reading the row itself.
class CellFormat {
public:
    explicit CellFormat(const QLocale& ALocale);

    /// The text of ACell, a value of a field of kind ADef: the regional short date and long time, the general number
    /// format with the regional decimal point, integers and text as they are, "(BLOB)" for binary.
    QString Text(const TDbFieldDef& ADef, const RowCell& ACell) const {
        QString text;
        Write(ADef, ACell, text);
        return text;
    }
    /// The same text written into AText, in the room AText holds where it is the only holder of enough: a grid that
    /// keeps its rows' texts writes the next rows' into them instead of allocating one text per cell. Copies of
    /// AText that others hold keep their text.
    void Write(const TDbFieldDef& ADef, const RowCell& ACell, QString& AText) const;

private:
    void WriteReal(double AValue, QString& AText) const;
    bool WriteCents(double AValue, QString& AText) const;
    void WriteMoment(const TDbMoment& AMoment, QString& AText) const;
    QString VariantText(const TDbFieldDef& ADef, const QVariant& AValue) const;
    void Fast(const TDbMoment& AMoment, QString& AText) const;
    QString Slow(const QDateTime& AMoment) const;

    QLocale Locale;
    QString TimeFormat;
    QString DecimalPoint;
    CompiledPattern Date;
    CompiledPattern DateTime; ///< Date, a blank and the long time
    bool Compiled = false;
};
