/*
 * Turns a locale's date or time pattern into a list of parts: numeric fields with a digit width,
 * and literal text. The constructor walks the pattern in runs of one repeated character, AddField
 * and AddLiteral build the parts, and Longest keeps a running bound on the output length. When
 * every field has a fixed width, MakeFixed also builds a ready template with zeros in the field
 * places. Write then either copies that template and fills in digit pairs, or walks the parts and
 * writes each number.
 */
#include "widgets/grid/CompiledPattern.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// 's' and any other unlisted letter fall to Second. 'h' never arrives here, because AddField
// stores it as 'H'.
int CompiledPattern::Moment::*MemberOf(char AField) {
    switch (AField) {
    case 'd':
        return &CompiledPattern::Moment::Day;
    case 'M':
        return &CompiledPattern::Moment::Month;
    case 'y':
        return &CompiledPattern::Moment::Year;
    case 'H':
        return &CompiledPattern::Moment::Hour;
    case 'm':
        return &CompiledPattern::Moment::Minute;
    default:
        return &CompiledPattern::Moment::Second;
    }
}

int FieldValue(char AField, int AWidth, const CompiledPattern::Moment& AMoment) {
    const int value = AMoment.*MemberOf(AField);
    // A two-letter year keeps only its last two digits: 2024 with "yy" gives 24.
    return AField == 'y' && AWidth == 2 ? value % 100 : value;
}

char16_t* WriteNumber(char16_t* AOut, int AValue, int AWidth) {
    int count = 1;
    for (int rest = AValue / 10; rest > 0; rest /= 10) {
        ++count;
    }
    // Written backwards from the end, then padded with zeros up to the width.
    char16_t* const end = AOut + std::max(count, AWidth);
    char16_t* digit = end;
    do {
        *--digit = char16_t(u'0' + AValue % 10);
        AValue /= 10;
    } while (AValue > 0);
    std::fill(AOut, digit, u'0');
    return end;
}

/// The two digits of 00 to 99, a pair to a number: a field is written with one copy instead of a division.
constexpr std::array<char16_t, 200> DigitPairs = [] {
    std::array<char16_t, 200> pairs{};
    for (std::size_t n = 0; n < 100; ++n) {
        pairs[2 * n] = char16_t(u'0' + n / 10);
        pairs[2 * n + 1] = char16_t(u'0' + n % 10);
    }
    return pairs;
}();

/// Two digits of AValue (0 to 99).
void WritePair(char16_t* AOut, int AValue) {
    // AValue outside 0 to 99 would read past the table.
    std::memcpy(AOut, &DigitPairs[std::size_t(2 * AValue)], 2 * sizeof(char16_t));
}

} // namespace

CompiledPattern::CompiledPattern(QStringView APattern, Of AOf) {
    for (qsizetype i = 0; i < APattern.size();) {
        const QChar c = APattern[i];
        qsizetype repeat = 1;
        while (i + repeat < APattern.size() && APattern[i + repeat] == c) {
            ++repeat;
        }
        // On a refusal Usable stays false, so the caller falls back to the locale. The parts
        // gathered so far are kept but never used, because Write is only called on usable
        // patterns.
        if (c == QLatin1Char('\'') || (c.isLetter() && !AddField(c.toLatin1(), int(repeat), AOf))) {
            return; // quoted text, names, AM/PM, zones, milliseconds: the locale formats these
        }
        if (!c.isLetter()) {
            // Example: "dd.MM.yyyy" gives dd, ".", MM, ".", yyyy, and Longest becomes 2+1+2+1+4 =
            // 10.
            AddLiteral(APattern.mid(i, repeat));
        }
        i += repeat;
    }
    Usable = true;
    MakeFixed();
}

CompiledPattern CompiledPattern::Joined(const CompiledPattern& AFirst, QStringView ASeparator,
                                        const CompiledPattern& ASecond) {
    CompiledPattern joined;
    joined.Parts = AFirst.Parts;
    // If AFirst ends in literal text, the separator merges into it, so literals stay one part
    // each.
    joined.AddLiteral(ASeparator);
    for (const Part& part : ASecond.Parts) {
        if (part.Field == 0) {
            joined.AddLiteral(part.Literal);
        } else {
            joined.Parts.push_back(part);
        }
    }
    // This replaces the count that AddLiteral built up above with the full sum of both patterns
    // and the separator.
    joined.Longest = AFirst.Longest + ASeparator.size() + ASecond.Longest;
    joined.Usable = AFirst.Usable && ASecond.Usable;
    if (joined.Usable) {
        // The template is built from the joined parts, so a date and a time are written with one
        // copy.
        joined.MakeFixed();
    }
    return joined;
}

char16_t* CompiledPattern::Write(char16_t* AOut, const Moment& AMoment) const {
    if (!Fixed.empty()) {
        std::memcpy(AOut, Fixed.data(), Fixed.size() * sizeof(char16_t));
        for (const FixedField& field : FixedFields) {
            const int value = AMoment.*field.Member;
            char16_t* at = AOut + field.Offset;
            if (field.Year4) {
                // A four-digit year is written as two pairs: 2024 gives 20, then 24.
                WritePair(at, value / 100);
                at += 2;
            }
            WritePair(at, value % 100);
        }
        return AOut + Fixed.size();
    }
    for (const Part& part : Parts) {
        if (part.Field == 0) {
            AOut = std::copy_n(reinterpret_cast<const char16_t*>(part.Literal.constData()), part.Literal.size(), AOut);
        } else {
            AOut = WriteNumber(AOut, FieldValue(part.Field, part.Width, AMoment), part.Width);
        }
    }
    return AOut;
}

bool CompiledPattern::AddField(char AField, int ARepeat, Of AOf) {
    const bool date = AField == 'd' || AField == 'M' || AField == 'y';
    const bool time = AField == 'h' || AField == 'H' || AField == 'm' || AField == 's';
    if ((AOf == Of::Date && !date) || (AOf == Of::Time && !time)) {
        return false;
    }
    // A year takes only 2 or 4 letters; every other field takes 1 or 2.
    if (AField == 'y' ? ARepeat != 2 && ARepeat != 4 : ARepeat > 2) {
        return false;
    }
    // Without AM/PM (refused above) "h" is the 24-hour clock as well.
    Parts.push_back({AField == 'h' ? 'H' : AField, ARepeat, {}});
    // Years up to 9999, the other fields up to 59.
    Longest += qMax(ARepeat, AField == 'y' ? 4 : 2);
    return true;
}

void CompiledPattern::AddLiteral(QStringView AText) {
    // A literal follows another literal by extending it, never as a new part.
    if (Parts.empty() || Parts.back().Field != 0) {
        Parts.push_back({});
    }
    Parts.back().Literal += AText;
    Longest += AText.size();
}

void CompiledPattern::MakeFixed() {
    const bool fixed = std::all_of(Parts.begin(), Parts.end(), [](const Part& APart) {
        // A one-digit day or month changes the text's length, so "d.M.yyyy" keeps the slow path.
        return APart.Field == 0 || APart.Width == 2 || (APart.Field == 'y' && APart.Width == 4);
    });
    if (!fixed) {
        return;
    }
    for (const Part& part : Parts) {
        if (part.Field == 0) {
            const auto* text = reinterpret_cast<const char16_t*>(part.Literal.constData());
            Fixed.insert(Fixed.end(), text, text + part.Literal.size());
        } else {
            // The offset is taken before the zeros are appended, so it points at the field's first
            // digit.
            FixedFields.push_back({MemberOf(part.Field), part.Width == 4, qsizetype(Fixed.size())});
            Fixed.insert(Fixed.end(), std::size_t(part.Width), u'0');
        }
    }
}
