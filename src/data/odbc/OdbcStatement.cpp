#include "data/odbc/OdbcStatement.h"

#include "data/odbc/ConnectionSocket.h"
#include "data/odbc/OdbcColumnKinds.h"
#include "data/odbc/OdbcErrors.h"
#include "data/odbc/OdbcValueReader.h"
#include "platform/AnsiCodePage.h"

#include <algorithm>
#include <bit>
#include <map>

namespace {
constexpr SQLULEN MaxVarcharBytes = 8000;
constexpr std::size_t MinBufferCharacters = 64;
} // namespace

void OdbcWireOwner::TakeFor(OdbcStatement* AStatement) {
    if (Holder && Holder != AStatement) {
        OdbcStatement* previous = Holder;
        Holder = nullptr;
        previous->BufferRemainingRows();
    }
}

OdbcStatement::OdbcStatement(const OdbcHandle& AConnection, std::shared_ptr<OdbcWireOwner> AWire,
                             OdbcStatementSettings ASettings, const QString& ASql)
    : Statement(SQL_HANDLE_STMT, &AConnection), Wire(std::move(AWire)), Settings(std::move(ASettings)) {
    Wire->TakeFor(this);
    Check(SQLPrepareW(Statement.Get(), OdbcCall::Wide(ASql), SQL_NTS));
}

OdbcStatement::~OdbcStatement() {
    Wire->Release(this);
}

void OdbcStatement::Execute(const QList<TDbBindValue>& AValues) {
    if (Settings.Socket && Settings.Socket->Lost()) {
        throw OdbcErrors::LostWhileIdle();
    }
    ColumnInfos.clear();
    Affected = -1;
    CloseCursor();
    Wire->TakeFor(this);
    Bind(AValues);
    Check(SQLExecute(Statement.Get()));
    if (Settings.Socket) {
        Settings.Socket->Answered();
    }
    SQLLEN count = -1;
    Check(SQLRowCount(Statement.Get(), &count));
    Affected = count;
    Describe();
    RowsLeft = !ColumnInfos.isEmpty();
    if (RowsLeft) {
        Wire->Holder = this;
    }
}

void OdbcStatement::CloseCursor() {
    Buffered.clear();
    RowsLeft = false;
    Wire->Release(this);
    Check(SQLFreeStmt(Statement.Get(), SQL_CLOSE));
}

void OdbcStatement::BufferRemainingRows() {
    while (RowsLeft && Check(SQLFetch(Statement.Get())) != SQL_NO_DATA) {
        QVariantList row;
        for (int column = 0; column < ColumnInfos.size(); ++column) {
            row << OdbcValueReader::ReadColumn(Statement, column + 1, ColumnInfos[column].FieldKind,
                                               Settings.DriverFile);
        }
        Buffered.push_back(std::move(row));
    }
    RowsLeft = false;
    Wire->Release(this);
    Check(SQLFreeStmt(Statement.Get(), SQL_CLOSE));
}

void OdbcStatement::Bind(const QList<TDbBindValue>& AValues) {
    if (Values.size() != std::size_t(AValues.size())) {
        Bound = false;
        Values.clear();
        Values.resize(std::size_t(AValues.size()));
    }
    for (qsizetype i = 0; i < AValues.size(); ++i) {
        const TDbBindValue& source = AValues[i];
        BoundValue& target = Values[std::size_t(i)];
        // Both types reach the driver as UTF-16, so that no driver reads 8-bit bytes in a character set of its
        // own choosing; ftString is first reduced to the ANSI code page (characters it lacks become "?") and
        // declared varchar, so the server still receives 8-bit text.
        const bool narrow = source.DataType == TDbFieldType::ftString;
        const QString text = narrow ? AnsiCodePage::toUnicode(AnsiCodePage::fromUnicode(source.Value)) : source.Value;
        // A varchar buffer holds the longest varchar from the start: a buffer that moves must be bound again.
        const bool moved = Reserve(target, narrow ? std::max(std::size_t(text.size()), std::size_t(MaxVarcharBytes))
                                                  : std::size_t(text.size()));
        SQLSMALLINT sqlType = SQL_VARCHAR;
        SQLULEN size = 0;
        if (narrow) {
            // Declared as the longest varchar(n), whatever the value's length, so that every value a varchar column
            // takes shares one declaration and the statement is prepared once. A driver may cut a longer value to
            // fit it without a word: beyond it the value goes as long text, varchar(max), for good, one byte per
            // character in the code page.
            const bool Long = target.SqlType == SQL_LONGVARCHAR || SQLULEN(text.size()) > MaxVarcharBytes;
            sqlType = Long ? SQL_LONGVARCHAR : SQL_VARCHAR;
            size = Long ? SQLULEN(target.Capacity) : MaxVarcharBytes;
        } else if (Settings.WideMemoAsMax) {
            sqlType = SQL_WVARCHAR; // size 0: nvarchar(max)
        } else {
            sqlType = SQL_WLONGVARCHAR;
            size = SQLULEN(target.Capacity); // what the buffer holds, so that a shorter value keeps the binding
        }
        // From here the driver's binding no longer matches (a moved buffer is already freed) until bound again.
        if (moved || sqlType != target.SqlType || size != target.Size) {
            Bound = false;
        }
        target.SqlType = sqlType;
        target.Size = size;
        std::copy_n(reinterpret_cast<const SQLWCHAR*>(text.utf16()), text.size(), target.Buffer.get());
        target.Indicator = SQLLEN(text.size() * qsizetype(sizeof(SQLWCHAR))); // a null text goes as the empty text
    }
    if (Bound) {
        return;
    }
    // Binding again makes the driver prepare the statement anew on the server (FreeTDS: an unprepare, then a
    // prepare with the execution, two round trips), so it happens only when a type, a size or a buffer changed.
    // A failure on the way leaves the statement unbound: the next execution binds every parameter again.
    Check(SQLFreeStmt(Statement.Get(), SQL_RESET_PARAMS));
    for (std::size_t i = 0; i < Values.size(); ++i) {
        BoundValue& target = Values[i];
        Check(SQLBindParameter(Statement.Get(), SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, target.SqlType,
                               target.Size, 0, target.Buffer.get(), SQLLEN(target.Capacity * sizeof(SQLWCHAR)),
                               &target.Indicator));
    }
    Bound = true;
}

bool OdbcStatement::Reserve(BoundValue& ATarget, std::size_t ALength) {
    if (ATarget.Buffer && ALength <= ATarget.Capacity) {
        return false;
    }
    // Doubling keeps the moves, and the new bindings they cost, few over a series of values of varied lengths.
    ATarget.Capacity = std::bit_ceil(std::max(ALength, MinBufferCharacters));
    ATarget.Buffer = std::make_unique<SQLWCHAR[]>(ATarget.Capacity);
    return true;
}

void OdbcStatement::Describe() {
    SQLSMALLINT count = 0;
    Check(SQLNumResultCols(Statement.Get(), &count));
    std::vector<SQLWCHAR> name(256);
    for (SQLUSMALLINT column = 1; column <= count; ++column) {
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        for (;;) {
            Check(SQLDescribeColW(Statement.Get(), column, name.data(), SQLSMALLINT(name.size()), &nameLength, &type,
                                  &size, &digits, &nullable));
            if (std::size_t(nameLength) < name.size()) {
                break;
            }
            name.resize(std::size_t(nameLength) + 1);
        }
        ColumnInfos << OdbcColumnKinds::Classify(OdbcCall::FromWide(name.data(), nameLength), type, qint64(size),
                                                 digits);
    }
}

bool OdbcStatement::Fetch(const QList<TDbBoundField>& AFields, QVariantList& ARow) {
    if (!Buffered.empty()) {
        const QVariantList cells = std::move(Buffered.front());
        Buffered.pop_front();
        ARow.clear();
        for (const TDbBoundField& field : AFields) {
            const bool known = field.Column >= 0 && field.Column < cells.size();
            ARow << (known ? OdbcValueReader::Convert(cells[field.Column], field.Def, ColumnInfos[field.Column].Name)
                           : QVariant());
        }
        return true;
    }
    if (!RowsLeft) {
        return false;
    }
    if (Check(SQLFetch(Statement.Get())) == SQL_NO_DATA) {
        RowsLeft = false;
        Wire->Release(this);
        return false;
    }
    // Drivers hand out column data in ascending column order only, so each needed column is read once, in order.
    std::map<int, QVariant> cells;
    for (const TDbBoundField& field : AFields) {
        if (field.Column >= 0 && field.Column < ColumnInfos.size()) {
            cells.emplace(field.Column, QVariant());
        }
    }
    for (auto& [column, value] : cells) {
        value = OdbcValueReader::ReadColumn(Statement, column + 1, ColumnInfos[column].FieldKind, Settings.DriverFile);
    }
    ARow.clear();
    for (const TDbBoundField& field : AFields) {
        const auto cell = cells.find(field.Column);
        ARow << (cell == cells.end()
                     ? QVariant()
                     : OdbcValueReader::Convert(cell->second, field.Def, ColumnInfos[field.Column].Name));
    }
    return true;
}
