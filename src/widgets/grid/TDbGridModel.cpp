/*
 * Presents a query's fetched rows as a read-only Qt table model. SetDataSet connects the query's
 * open and close signals to Reload, which resets the whole model, and its fetch signal to
 * SyncRows, which announces only the rows past the count the view already knows. The view pages
 * through canFetchMore and fetchMore, which read BatchSize rows at a time. When a fetch fails,
 * fetchMore sets FetchFailed and hands the exception to Reporter instead of letting it unwind.
 * Cell texts are formatted lazily into a ring of recently shown rows, placed by row number modulo
 * its size, which each Reload invalidates.
 */
#include "widgets/grid/TDbGridModel.h"

#include "data/RowCell.h"
#include "data/TDbQuery.h"
#include "widgets/grid/CellFormat.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

// Only these four kinds are treated as numeric, and data() right-aligns them; every other kind,
// including any added later, falls to the left-aligned default.
bool IsNumeric(TDbFieldKind AKind) {
    switch (AKind) {
    case TDbFieldKind::Integer:
    case TDbFieldKind::LargeInt:
    case TDbFieldKind::Float:
    case TDbFieldKind::BCD:
        return true;
    default:
        return false;
    }
}

// Default reporter: it queues a lambda on the application object, so the exception is rethrown
// later from the event loop and not from inside the view call that caught it. The exception_ptr is
// captured by value, which keeps the exception alive until then.
void PostError(std::exception_ptr AError) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [AError] { std::rethrow_exception(AError); }, Qt::QueuedConnection);
}

} // namespace

// A Format is built at once, so ShownText has a format even before the first Reload; Reporter
// starts as PostError.
TDbGridModel::TDbGridModel(QObject* AParent)
    : QAbstractTableModel(AParent), Reporter(PostError), Format(std::make_shared<const CellFormat>(QLocale::system())) {
}

TDbGridModel::~TDbGridModel() = default;

void TDbGridModel::SetDataSet(TDbQuery* AQuery) {
    if (Query) {
        // Dropping every connection from the old query to this model keeps its later signals from
        // resetting or growing a model that now shows another query.
        disconnect(Query, nullptr, this, nullptr);
    }
    Query = AQuery;
    if (Query) {
        connect(Query, &TDbQuery::Opened, this, &TDbGridModel::Reload);
        connect(Query, &TDbQuery::Closed, this, &TDbGridModel::Reload);
        connect(Query, &TDbQuery::RowsFetched, this, &TDbGridModel::RowsFetched);
    }
    // Reload runs even for the same or a null query, so the view always matches the new row set;
    // null gives an empty grid.
    Reload();
}

void TDbGridModel::SetErrorReporter(ErrorReporter AReporter) {
    // An empty function falls back to PostError, so fetchMore can always call Reporter.
    Reporter = AReporter ? std::move(AReporter) : ErrorReporter(PostError);
}

void TDbGridModel::Reload() {
    beginResetModel();
    // Query is a QPointer, so a deleted query reads as null here. A closed or missing query gives
    // no fields and zero rows.
    Shown = Query && Query->Active();
    Fields = Shown ? Query->Fields() : QList<TDbFieldDef>();
    Rows = Shown ? Query->FetchedRowCount() : 0;
    // A new opening clears an earlier fetch failure, so canFetchMore can allow fetching again.
    FetchFailed = false;
    // Built before endResetModel, so the data() calls that follow the reset format with the locale
    // read now.
    Format = std::make_shared<const CellFormat>(QLocale::system());
    // Row numbers of the new opening name other rows.
    for (ShownRow& shown : Recent) {
        // Setting -1 instead of clearing keeps each place's string buffers for reuse; -1 never
        // matches a valid row, so ShownText refills the place.
        shown.Row = -1;
    }
    endResetModel();
}

void TDbGridModel::RowsFetched() {
    // Rows read while an opening is under way are picked up by the reset that follows it.
    if (Shown) {
        // SyncRows announces only the rows past Rows, so rows that fetchMore already announced are
        // not inserted twice.
        SyncRows();
    }
}

void TDbGridModel::SyncRows() {
    // SyncRows is public, so it guards on its own against a closed, missing or not yet reloaded
    // query.
    if (!Shown || !Query || !Query->Active()) {
        return;
    }
    const int fetched = Query->FetchedRowCount();
    // Only growth is announced. For example, with Rows 100 and fetched 250, rows 100 to 249 are
    // inserted and Rows becomes 250; a smaller count changes nothing until the next reset.
    if (fetched > Rows) {
        beginInsertRows({}, Rows, fetched - 1);
        Rows = fetched;
        endInsertRows();
    }
}

int TDbGridModel::DisplayWidth(int AColumn) const {
    // AColumn must be within Fields.
    const TDbFieldDef& def = Fields.at(AColumn);
    switch (def.Kind) {
    case TDbFieldKind::String:
    case TDbFieldKind::FixedChar:
    case TDbFieldKind::WideString:
        // Character kinds use their declared size, with 20 when the size is zero or negative;
        // timestamps get 18, large integers 15 and every other kind 10.
        return def.Size > 0 ? def.Size : 20;
    case TDbFieldKind::SQLTimeStamp:
        return 18;
    case TDbFieldKind::LargeInt:
        return 15;
    default:
        return 10;
    }
}

int TDbGridModel::rowCount(const QModelIndex& AParent) const {
    // A flat table: valid parents have no children.
    return AParent.isValid() ? 0 : Rows;
}

int TDbGridModel::columnCount(const QModelIndex& AParent) const {
    return AParent.isValid() ? 0 : int(Fields.size());
}

QVariant TDbGridModel::data(const QModelIndex& AIndex, int ARole) const {
    // Indexes from another model or out of range are rejected here, so Fields.at and ShownText
    // only see a valid row and column.
    if (!checkIndex(AIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const TDbFieldDef& def = Fields.at(AIndex.column());
    switch (ARole) {
    case Qt::DisplayRole:
        // The returned reference is copied into the QVariant, so a later reuse of the ring place
        // does not change a value already handed out.
        return ShownText(AIndex.row(), AIndex.column());
    case Qt::TextAlignmentRole:
        // Cells are always centred vertically; numeric kinds are right-aligned and all others
        // left-aligned.
        return QVariant::fromValue(Qt::AlignVCenter | (IsNumeric(def.Kind) ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

const QString& TDbGridModel::ShownText(int ARow, int AColumn) const {
    // The row's place is its number modulo ShownRows. With 128 places, rows 5, 133 and 261 share
    // one place, and the most recently asked row holds it.
    ShownRow& shown = Recent[std::size_t(ARow % ShownRows)];
    if (shown.Row != ARow) {
        // The place's texts keep their room for the new row's texts.
        shown.Row = ARow;
        // resize keeps the existing QStrings, so Write can reuse their storage. Made is reset for
        // every column, so texts left from the previous row are never returned.
        shown.Texts.resize(std::size_t(Fields.size()));
        shown.Made.assign(std::size_t(Fields.size()), false);
    }
    const auto column = std::size_t(AColumn);
    if (!shown.Made[column]) {
        // Each cell is formatted at most once while its row holds the place.
        Format->Write(Fields.at(AColumn), Query->CellAt(ARow, AColumn), shown.Texts[column]);
        shown.Made[column] = true;
    }
    // The reference stays valid only until another row takes this place.
    return shown.Texts[column];
}

QVariant TDbGridModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
    // The vertical header is the indicator column: it has no text.
    if (AOrientation == Qt::Horizontal && ARole == Qt::DisplayRole && ASection >= 0 && ASection < Fields.size()) {
        return Fields.at(ASection).Name;
    }
    return {};
}

Qt::ItemFlags TDbGridModel::flags(const QModelIndex& AIndex) const {
    // ItemIsEditable is never set, so the grid stays read-only.
    return AIndex.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

bool TDbGridModel::canFetchMore(const QModelIndex& AParent) const {
    // After a failed fetch, nothing more is fetched until Reload clears FetchFailed.
    if (AParent.isValid() || !Shown || FetchFailed || !Query || !Query->Active()) {
        return false;
    }
    // More is available either when rows are fetched but not yet announced, or when the query has
    // not read all its rows.
    return Rows < Query->FetchedRowCount() || !Query->AllRowsFetched();
}

// Called by the view during layout and painting, where an error must not unwind through the toolkit: the failure
// stops fetching for this opening (the failing row stays out of the grid) and goes to the reporter.
void TDbGridModel::fetchMore(const QModelIndex& AParent) {
    if (!canFetchMore(AParent)) {
        return;
    }
    // Rows the query already holds are announced first without reading more; the query is asked to
    // read only once the view has caught up.
    if (Rows < Query->FetchedRowCount()) {
        SyncRows();
        return;
    }
    try {
        Query->FetchMore(BatchSize);
    } catch (...) {
        // The flag is set before SyncRows and the reporter run, so a fetchMore reached from either
        // of them finds canFetchMore false. Rows read before the throw are still announced.
        FetchFailed = true;
        SyncRows();
        Reporter(std::current_exception());
        return;
    }
    // Announces the batch just read; an empty batch inserts nothing.
    SyncRows();
}
