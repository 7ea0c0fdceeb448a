#include "data/ByteArena.h"
#include "data/RowBuffer.h"
#include "data/RowCell.h"

#include <QTest>

#include <cstdint>
#include <cstring>

/// The row store keeps each row packed: a value takes the bytes its kind needs, a text its field stored lately is
/// referred to instead of copied again. Every cell must come back as it was put, wherever it lies in its row.
class TestRowBuffer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cellsComeBackAsPut_data();
    void cellsComeBackAsPut();
    void repeatedTextsAreStoredOnce_data();
    void repeatedTextsAreStoredOnce();
    void aDiscardedRowLeavesNoTrace();
    void rowsBeyondABlockComeBack();
};

namespace {

using TKind = RowCell::TKind;

/// Values that the cells of the table point to; they outlive every buffer of a test.
const QByteArray AsciiShort("N");
const QByteArray AsciiKey("35240312345678000195650010000010011666713892");
const QByteArray AsciiEmpty("");
const QByteArray AsciiLong(200, 'a');   // a length of two groups
const QByteArray AsciiHuge(20000, 'z'); // three groups
const QString Accented = QStringLiteral("Operação não autorizada: \U0001F600");
const QString OneAccent = QStringLiteral("é");
const QString LongAccented = QStringLiteral("ção").repeated(100);
const QString EmptyText = QStringLiteral("");
const QByteArray Binary("\x00<xml/>\xFF\x80", 9);
const QByteArray EmptyBytes("");
const QVariant LocalTime(QDateTime(QDate(2024, 3, 1), QTime(8, 0), Qt::LocalTime));

RowCell Utf16(const QString& AText) {
    return RowCell::Text(TKind::Utf16, AText.isNull() ? nullptr : AText.constData(), AText.size());
}

RowCell Ascii(const QByteArray& ABytes) {
    return RowCell::Text(TKind::Ascii, ABytes.constData(), ABytes.size());
}

/// Same kind, same number, same bytes (and where they are null, null again), same value.
void CompareCells(const RowCell& AActual, const RowCell& AExpected) {
    QCOMPARE(int(AActual.Kind()), int(AExpected.Kind()));
    QCOMPARE(AActual.IsNull(), AExpected.IsNull());
    switch (AExpected.Kind()) {
    case TKind::Ascii:
    case TKind::Utf16:
    case TKind::Bytes: {
        QCOMPARE(AActual.Size(), AExpected.Size());
        QCOMPARE(AActual.Data() == nullptr, AExpected.Data() == nullptr);
        const int unit = AExpected.Kind() == TKind::Utf16 ? 2 : 1;
        if (AExpected.Data()) {
            QVERIFY(std::memcmp(AActual.Data(), AExpected.Data(), std::size_t(AExpected.Size() * unit)) == 0);
        }
        if (AExpected.Kind() == TKind::Utf16) {
            // Readers take UTF-16 units in place.
            QCOMPARE(reinterpret_cast<std::uintptr_t>(AActual.Data()) % 2, std::uintptr_t(0));
        }
        QCOMPARE(AActual.Value().toString().isNull(), AExpected.Value().toString().isNull());
        QCOMPARE(AActual.Value().toByteArray().isNull(), AExpected.Value().toByteArray().isNull());
        break;
    }
    case TKind::Real:
        QCOMPARE(AActual.RealValue(), AExpected.RealValue());
        break;
    case TKind::Variant:
        QCOMPARE(AActual.VariantValue(), AExpected.VariantValue());
        break;
    default:
        QCOMPARE(AActual.Integer(), AExpected.Integer());
        break;
    }
    QCOMPARE(AActual.Value().typeId(), AExpected.Value().typeId());
}

} // namespace

void TestRowBuffer::cellsComeBackAsPut_data() {
    QTest::addColumn<RowCell>("cell");
    QTest::newRow("null") << RowCell();
    QTest::newRow("smallest int") << RowCell::Number(TKind::Integer, -2147483647 - 1);
    QTest::newRow("largest int") << RowCell::Number(TKind::Integer, 2147483647);
    QTest::newRow("int64") << RowCell::Number(TKind::LargeInt, -9007199254740993);
    QTest::newRow("false") << RowCell::Number(TKind::Boolean, 0);
    QTest::newRow("true") << RowCell::Number(TKind::Boolean, 1);
    QTest::newRow("double") << RowCell::Real(498.34);
    QTest::newRow("negative zero") << RowCell::Real(-0.0);
    QTest::newRow("one ASCII character") << Ascii(AsciiShort);
    QTest::newRow("ASCII key") << Ascii(AsciiKey);
    QTest::newRow("empty ASCII text") << Ascii(AsciiEmpty);
    QTest::newRow("ASCII text of 200") << Ascii(AsciiLong);
    QTest::newRow("ASCII text of 20000") << Ascii(AsciiHuge);
    QTest::newRow("accented text") << Utf16(Accented);
    QTest::newRow("one accented character") << Utf16(OneAccent);
    QTest::newRow("accented text of 300") << Utf16(LongAccented);
    QTest::newRow("empty text") << Utf16(EmptyText);
    QTest::newRow("null text") << Utf16(QString());
    QTest::newRow("bytes") << RowCell::Bytes(Binary.constData(), Binary.size());
    QTest::newRow("empty bytes") << RowCell::Bytes(EmptyBytes.constData(), 0);
    QTest::newRow("null bytes") << RowCell::Bytes(nullptr, 0);
    QTest::newRow("timestamp") << RowCell::Moment({2024, 2, 29, 23, 59, 59, 999});
    QTest::newRow("timestamp before year 1") << RowCell::Moment({-44, 3, 15, 10, 0, 0, 0});
    QTest::newRow("last timestamp") << RowCell::Moment({9999, 12, 31, 23, 59, 59, 999});
    QTest::newRow("deferred") << RowCell::Deferred(1234567890123);
    QTest::newRow("value kept whole") << RowCell::Variant(&LocalTime);
}

// Each value lies after payloads of odd and of even length, at the start and at the end of a row; rows are read out
// of order, so that no cell is found by where the previous read ended.
void TestRowBuffer::cellsComeBackAsPut() {
    QFETCH(RowCell, cell);
    const QByteArray two("ab");
    const QList<QList<RowCell>> rows = {
        {RowCell::Number(TKind::Boolean, 1), cell, Ascii(two), cell, RowCell()},
        {cell, RowCell::Number(TKind::Integer, 7), cell, Utf16(OneAccent), cell},
        {Ascii(AsciiShort), cell, cell, cell, Utf16(Accented)},
    };
    RowBuffer buffer(5);
    for (const QList<RowCell>& row : rows) {
        for (const RowCell& value : row) {
            buffer.Put(value);
        }
        buffer.CommitRow();
    }
    QCOMPARE(buffer.RowCount(), 3);
    for (const int row : {1, 0, 2, 1}) {
        for (int field = 4; field >= 0; --field) {
            CompareCells(buffer.At(row, field), rows[row][field]);
        }
    }
}

void TestRowBuffer::repeatedTextsAreStoredOnce_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("wide");
    const QString authorised = QStringLiteral("Autorizado o uso da NF-e");
    const QString cancelled = QStringLiteral("Cancelamento de NF-e homologado");
    QTest::newRow("one status") << QStringList{authorised, authorised, authorised} << false;
    QTest::newRow("two alternating") << QStringList{authorised, cancelled, authorised, authorised, cancelled} << false;
    QTest::newRow("four in turn") << QStringList{QStringLiteral("Rejeição 1"), QStringLiteral("Rejeição 2"),
                                                 QStringLiteral("Rejeição 3"), QStringLiteral("Rejeição 4"),
                                                 QStringLiteral("Rejeição 1"), QStringLiteral("Rejeição 4")}
                                  << true;
    QTest::newRow("accented") << QStringList{QStringLiteral("Operação não autorizada"), authorised,
                                             QStringLiteral("Operação não autorizada")}
                              << true;
    QTest::newRow("same end, another start")
        << QStringList{QStringLiteral("A0000000 fim"), QStringLiteral("B0000000 fim"), QStringLiteral("A0000000 fim")}
        << false;
}

// A text equal to one its field stored lately is the very bytes stored then; a text that differs is its own.
void TestRowBuffer::repeatedTextsAreStoredOnce() {
    QFETCH(QStringList, texts);
    QFETCH(bool, wide);
    QList<QByteArray> ascii;
    for (const QString& text : texts) {
        ascii.append(text.toLatin1());
    }
    RowBuffer buffer(2);
    for (int i = 0; i < texts.size(); ++i) {
        buffer.Put(RowCell::Number(TKind::Integer, i));
        buffer.Put(wide ? Utf16(texts[i]) : Ascii(ascii[i]));
        buffer.CommitRow();
    }
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(buffer.At(i, 1).String(), texts[i]);
        QCOMPARE(buffer.At(i, 0).Integer(), qint64(i));
        for (int j = 0; j < i; ++j) {
            QCOMPARE(buffer.At(i, 1).Data() == buffer.At(j, 1).Data(), texts[i] == texts[j]);
        }
    }
}

// The cells put for a row that could not be read are gone: the next row starts afresh.
void TestRowBuffer::aDiscardedRowLeavesNoTrace() {
    const QByteArray status("Autorizado o uso da NF-e");
    RowBuffer buffer(3);
    buffer.Put(RowCell::Number(TKind::Integer, 1));
    buffer.Put(Ascii(status));
    buffer.DiscardRow();
    buffer.Put(RowCell::Number(TKind::LargeInt, 2));
    buffer.Put(RowCell());
    buffer.Put(Ascii(status));
    buffer.CommitRow();
    QCOMPARE(buffer.RowCount(), 1);
    CompareCells(buffer.At(0, 0), RowCell::Number(TKind::LargeInt, 2));
    CompareCells(buffer.At(0, 1), RowCell());
    CompareCells(buffer.At(0, 2), Ascii(status));
}

// Rows past the first blocks of the arena and a row larger than a block: none moves, none is cut.
void TestRowBuffer::rowsBeyondABlockComeBack() {
    const int rows = 3000;
    QList<QByteArray> texts;
    for (int i = 0; i < rows; ++i) {
        texts.append(QByteArray::number(i).leftJustified(4000, '.'));
    }
    texts.append(QByteArray(int(ByteArena::BlockSize) + 3, 'x'));
    RowBuffer buffer(2);
    for (int i = 0; i < texts.size(); ++i) {
        buffer.Put(RowCell::Number(TKind::Integer, i));
        buffer.Put(RowCell::Bytes(texts[i].constData(), texts[i].size()));
        buffer.CommitRow();
    }
    QCOMPARE(buffer.RowCount(), texts.size());
    for (int i = int(texts.size()) - 1; i >= 0; --i) {
        QCOMPARE(buffer.At(i, 0).Integer(), qint64(i));
        const RowCell cell = buffer.At(i, 1);
        QCOMPARE(QByteArray::fromRawData(cell.Data(), cell.Size()), texts[i]);
    }
}

QTEST_GUILESS_MAIN(TestRowBuffer)
#include "tst_rowbuffer.moc"
