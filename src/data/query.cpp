/*
 * Holds a statement's rows in memory and presents them as an ordered list of records that can be
 * browsed, searched, trimmed locally and given a blank insert record. open takes the engine's
 * ResultSet and fills order_ with the identity mapping. A position is an index into order_ plus
 * one, and a bookmark is the row number in result_ that order_ holds, so deletion only drops
 * entries from order_ and every remaining row keeps its bookmark. positionOfRow_ is the reverse
 * map, refreshed lazily from positionsStaleFrom_, and every change is reported through notify,
 * which disableControls can hold back until one refresh.
 */
#include "data/query.h"

#include <algorithm>
#include <numeric>

#include "data/catalogue.h"
#include "data/dberror.h"

namespace data {

namespace {
const char* const kClosedDataSet = "Cannot perform this operation on a closed dataset";
const char* const kEmptyDataSet = "Cannot perform this operation on an empty dataset";
}  // namespace

// Attaches to the connection for the query's lifetime; the destructor detaches only while
// connection_ is non-null.
Query::Query(Connection& connection) : connection_(&connection) {
    connection_->attach(this);
}

Query::~Query() {
    if (connection_) connection_->detach(this);
}

Connection& Query::liveConnection() const {
    if (!connection_) throw DbError("Connection object is closed");
    return *connection_;
}

void Query::requireActive() const {
    if (!active()) throw DbError(kClosedDataSet);
}

// Closing first means an open result never sits beside a statement text it did not come from.
void Query::setSql(std::string sql) {
    close();
    sql_ = std::move(sql);
}

// The result is moved in only after query returns, so a DbError from it leaves the query closed
// and unchanged. For example, 3 rows give order_ {0,1,2}, current_ 0, bof set and eof clear, while
// no rows give current_ -1 with both flags set.
void Query::open() {
    if (active()) return;
    ResultSet result = liveConnection().query(sql_);
    result_ = std::move(result);
    const std::size_t rows = result_.rowCount();
    order_.resize(rows);
    order_.shrink_to_fit();
    std::iota(order_.begin(), order_.end(), Bookmark{0});
    positionOfRow_ = {};
    positionsStaleFrom_ = 0;
    current_ = rows > 0 ? 0 : -1;
    bof_ = true;
    eof_ = rows == 0;
    blankRow_ = 0;
    currentBeforeInsert_ = -1;
    state_ = DataSetState::Browse;
    notify(DataSetEvent::Opened);
}

// Resets all browse and insert bookkeeping, so a later open starts as a new query would; closing a
// closed query sends no event.
void Query::close() {
    if (!active()) return;
    result_ = ResultSet();
    // Fresh vectors: assigning {} would empty them and keep their memory.
    order_ = std::vector<Bookmark>();
    positionOfRow_ = std::vector<std::uint32_t>();
    positionsStaleFrom_ = 0;
    current_ = -1;
    bof_ = eof_ = true;
    blankRow_ = 0;
    currentBeforeInsert_ = -1;
    state_ = DataSetState::Inactive;
    notify(DataSetEvent::Closed);
}

std::int64_t Query::execute() {
    close();
    return liveConnection().execute(sql_);
}

void Query::connectionClosing() {
    close();
}

int Query::recordCount() const {
    return static_cast<int>(order_.size());
}

// current_ is 0-based with -1 for no record, so current_ 4 reports 5.
int Query::recNo() const {
    return current_ >= 0 ? current_ + 1 : 0;
}

void Query::leaveInsert() {
    if (state_ == DataSetState::Insert) cancel();
}

// With 5 records, setRecNo(9) lands on position 5 and setRecNo(0) on position 1. An empty result
// changes nothing and sends no event.
void Query::setRecNo(int position) {
    requireActive();
    leaveInsert();
    if (order_.empty()) return;
    current_ = std::clamp(position, 1, recordCount()) - 1;
    bof_ = eof_ = false;
    notify(DataSetEvent::RecordMoved);
}

void Query::first() {
    requireActive();
    leaveInsert();
    current_ = order_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = order_.empty();
    notify(DataSetEvent::RecordMoved);
}

// On an empty result current_ becomes -1 and both flags are set.
void Query::last() {
    requireActive();
    leaveInsert();
    current_ = recordCount() - 1;
    eof_ = true;
    bof_ = order_.empty();
    notify(DataSetEvent::RecordMoved);
}

// Stepping past the last record, or with no record, only raises eof and sends no event; bof is
// then set only for an empty result.
void Query::next() {
    requireActive();
    leaveInsert();
    if (current_ >= 0 && current_ + 1 < recordCount()) {
        ++current_;
        bof_ = eof_ = false;
        notify(DataSetEvent::RecordMoved);
    } else {
        eof_ = true;
        bof_ = order_.empty();
    }
}

void Query::prior() {
    requireActive();
    leaveInsert();
    if (current_ > 0) {
        --current_;
        bof_ = eof_ = false;
        notify(DataSetEvent::RecordMoved);
    } else {
        bof_ = true;
        eof_ = order_.empty();
    }
}

bool Query::bof() const {
    return bof_;
}
bool Query::eof() const {
    return eof_;
}

int Query::fieldCount() const {
    return result_.fieldCount();
}

const std::string& Query::fieldName(int field) const {
    return result_.fieldName(field);
}

FieldType Query::fieldType(int field) const {
    return result_.fieldType(field);
}

int Query::fieldIndex(std::string_view name) const {
    return result_.fieldIndex(name);
}

// Out-of-range positions or fields give "" instead of the exception ResultSet would throw;
// position p reads row order_[p-1].
std::string_view Query::fieldText(int position, int field) const {
    if (position < 1 || position > recordCount() || field < 0 || field >= fieldCount()) return {};
    return result_.text(order_[position - 1], field);
}

bool Query::fieldIsNull(int position, int field) const {
    if (position < 1 || position > recordCount() || field < 0 || field >= fieldCount()) return true;
    return result_.isNull(order_[position - 1], field);
}

std::string Query::fieldAsString(std::string_view name) const {
    // A closed query gets index -1 and so throws the same not-found error as an unknown name.
    const int field = active() ? fieldIndex(name) : -1;
    if (field < 0) throw DbError(catalogue::fieldNotFound(name));
    if (current_ < 0) return {};  // the blank record, or no record
    return std::string(result_.text(order_[current_], field));
}

Bookmark Query::bookmark() const {
    return current_ >= 0 ? order_[current_] : kNoBookmark;
}

Bookmark Query::bookmarkAt(int position) const {
    if (position < 1 || position > recordCount()) return kNoBookmark;
    return order_[position - 1];
}

// Rebuilds every entry when the row count differs (first use or a new result); otherwise it
// rewrites only positions from positionsStaleFrom_ on. For example, deleting position 2 of 5 marks
// the map stale from index 1, so the records now at positions 2 to 4 get their new numbers. The
// deleted row was already zeroed by the delete.
void Query::refreshPositions() const {
    const std::size_t rows = result_.rowCount();
    if (positionOfRow_.size() != rows) {
        positionOfRow_.assign(rows, 0);
        positionsStaleFrom_ = 0;
    }
    for (std::size_t p = positionsStaleFrom_; p < order_.size(); ++p)
        positionOfRow_[order_[p]] = static_cast<std::uint32_t>(p + 1);
    positionsStaleFrom_ = order_.size();
}

// A closed query or a bookmark past the result's rows gives 0, as does a deleted row whose entry
// was zeroed.
int Query::positionOf(Bookmark bookmark) const {
    if (!active() || bookmark >= result_.rowCount()) return 0;
    if (positionOfRow_.size() != result_.rowCount() || positionsStaleFrom_ < order_.size())
        refreshPositions();
    return static_cast<int>(positionOfRow_[bookmark]);
}

void Query::gotoBookmark(Bookmark bookmark) {
    const int position = positionOf(bookmark);
    if (position == 0) throw DbError("Record not found");
    setRecNo(position);
}

// The field is checked before leaveInsert, so an unknown name throws without cancelling a blank
// record. The scan follows the current order.
bool Query::locate(std::string_view field, std::string_view value) {
    requireActive();
    const int index = fieldIndex(field);
    if (index < 0) throw DbError(catalogue::fieldNotFound(field));
    leaveInsert();
    for (std::size_t p = 0; p < order_.size(); ++p) {
        if (result_.text(order_[p], index) == value) {
            current_ = static_cast<int>(p);
            bof_ = eof_ = false;
            notify(DataSetEvent::RecordMoved);
            return true;
        }
    }
    return false;
}

bool Query::canModify() const {
    return active();
}

// Outside insert state, current_ keeps its index, which after the erase names the record that
// followed; it steps back only when the last record went. For example, with 4 records and current_
// 3, 3 remain and current_ becomes 2 with eof set.
void Query::deleteCurrent() {
    requireActive();
    if (state_ == DataSetState::Insert) {  // deleting the blank record discards it
        cancel();
        return;
    }
    if (current_ < 0) throw DbError(kEmptyDataSet);
    const std::size_t at = static_cast<std::size_t>(current_);
    // The reverse map is updated only once it has been built; an unbuilt map is built whole on
    // first use.
    if (!positionOfRow_.empty()) {
        positionOfRow_[order_[at]] = 0;
        positionsStaleFrom_ = std::min(positionsStaleFrom_, at);
    }
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(at));
    if (order_.empty()) {
        current_ = -1;
        bof_ = eof_ = true;
    } else if (at >= order_.size()) {
        current_ = recordCount() - 1;
        bof_ = false;
        eof_ = true;
    } else {
        bof_ = eof_ = false;
    }
    notify(DataSetEvent::RecordDeleted);
}

// Compacts in place, starting at the first marked record so the untouched prefix is not copied.
// For example, order {0,1,2,3,4} with 1 and 3 marked keeps {0,2,4}, returns 2 and makes position 2
// (bookmark 2) current.
std::size_t Query::deleteRecords(const std::function<bool(Bookmark)>& marked) {
    requireActive();
    leaveInsert();
    const auto first = std::find_if(order_.begin(), order_.end(), marked);
    if (first == order_.end()) return 0;
    const std::size_t firstAt = static_cast<std::size_t>(first - order_.begin());
    auto kept = first;
    for (auto it = first; it != order_.end(); ++it) {
        if (!marked(*it)) {
            *kept++ = *it;
        } else if (!positionOfRow_.empty()) {
            positionOfRow_[*it] = 0;
        }
    }
    const std::size_t removed = static_cast<std::size_t>(order_.end() - kept);
    if (!positionOfRow_.empty()) positionsStaleFrom_ = std::min(positionsStaleFrom_, firstAt);
    order_.erase(kept, order_.end());
    if (order_.empty()) {
        current_ = -1;
        bof_ = eof_ = true;
    } else if (firstAt >= order_.size()) {
        current_ = recordCount() - 1;
        bof_ = false;
        eof_ = true;
    } else {
        current_ = static_cast<int>(firstAt);
        bof_ = eof_ = false;
    }
    notify(DataSetEvent::RecordDeleted);
    return removed;
}

// blankRow_ takes the current record's position, so the blank shows above it: current_ 2 gives
// display row 3, and no current record gives row 1. The old index is saved for cancel.
void Query::insertBlank() {
    requireActive();
    leaveInsert();
    blankRow_ = current_ >= 0 ? current_ + 1 : 1;
    currentBeforeInsert_ = current_;
    current_ = -1;
    state_ = DataSetState::Insert;
    notify(DataSetEvent::StateChanged);
}

// With 5 records the blank record is display row 6.
void Query::appendBlank() {
    requireActive();
    leaveInsert();
    blankRow_ = recordCount() + 1;
    currentBeforeInsert_ = current_;
    current_ = -1;
    state_ = DataSetState::Insert;
    notify(DataSetEvent::StateChanged);
}

// Restores only the saved index; bof and eof were never changed by the insert.
void Query::cancel() {
    if (state_ != DataSetState::Insert) return;
    state_ = DataSetState::Browse;
    blankRow_ = 0;
    current_ = currentBeforeInsert_;
    currentBeforeInsert_ = -1;
    notify(DataSetEvent::StateChanged);
}

int Query::blankRow() const {
    return blankRow_;
}

void Query::disableControls() {
    ++disableCount_;
}

// An unmatched enable is ignored. Only the call that brings the count to zero sends anything: one
// Opened or Closed, chosen by the current state, standing for every event held back.
void Query::enableControls() {
    if (disableCount_ == 0) return;
    if (--disableCount_ == 0 && changedWhileDisabled_) {
        changedWhileDisabled_ = false;
        notify(active() ? DataSetEvent::Opened : DataSetEvent::Closed);
    }
}

// Adding the same listener twice keeps one entry; the pointers are never deleted here.
void Query::addListener(DataSetListener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void Query::removeListener(DataSetListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// While controls are disabled the event is dropped and only remembered as a change.
void Query::notify(DataSetEvent event) {
    if (disableCount_ > 0) {
        changedWhileDisabled_ = true;
        return;
    }
    // A copy: a listener may remove itself while it is told.
    const std::vector<DataSetListener*> listeners = listeners_;
    for (DataSetListener* l : listeners) l->dataSetChanged(event);
}

// Counts capacities, not sizes, so spare reserved memory is included.
std::size_t Query::memoryBytes() const {
    return sizeof(*this) + result_.memoryBytes() + order_.capacity() * sizeof(Bookmark) +
           positionOfRow_.capacity() * sizeof(std::uint32_t);
}

}  // namespace data
