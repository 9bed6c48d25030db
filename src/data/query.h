#pragma once
// A data set on a connection: one statement text and, once opened, a
// client-side static result held in memory, with a current record, record
// positions, stable bookmarks, local deletion (never sent to the database), a
// blank record in insert state, and suspend/resume of display updates.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/connection.h"
#include "data/resultset.h"

namespace data {

enum class DataSetState { Inactive, Browse, Insert };

enum class DataSetEvent {
    Opened,  // a new result (or the data set was reopened)
    Closed,
    RecordMoved,    // the current record changed
    RecordDeleted,  // a record left the result
    StateChanged,   // a blank record was inserted/appended or cancelled
};

class DataSetListener {
  public:
    virtual ~DataSetListener() = default;
    virtual void dataSetChanged(DataSetEvent event) = 0;
};

// Identifies one row of a result for as long as that result is open, whatever
// is deleted around it.
using Bookmark = std::uint32_t;
constexpr Bookmark kNoBookmark = 0xFFFFFFFFu;

class Query {
  public:
    explicit Query(Connection& connection);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Connection& connection() const { return *connection_; }

    // Replaces the statement text (code page 936); closes the query if open.
    void setSql(std::string sql);
    const std::string& sql() const { return sql_; }

    // Runs the statement and holds its rows; the first record is current.
    // Opens the connection on demand. Throws DbError.
    void open();
    void close();
    bool active() const { return state_ != DataSetState::Inactive; }
    // Runs the statement without keeping rows (the query ends closed);
    // returns the rows affected. Throws DbError.
    std::int64_t execute();

    // Records in the result (deleted ones gone; the blank record not counted).
    int recordCount() const;

    // 1-based position of the current record; 0 when there is none (closed,
    // empty, or the blank record is current).
    int recNo() const;
    // Moving cancels a blank record first. Positions are clamped to the result.
    void setRecNo(int position);
    void first();
    void last();
    void next();   // at the last record sets eof()
    void prior();  // at the first record sets bof()
    bool bof() const;
    bool eof() const;

    int fieldCount() const;
    const std::string& fieldName(int field) const;
    FieldType fieldType(int field) const;         // as the engine reports it
    int fieldIndex(std::string_view name) const;  // without regard to case; -1

    // Field of the record at 1-based `position`, without moving: "" for NULL.
    std::string_view fieldText(int position, int field) const;
    bool fieldIsNull(int position, int field) const;
    // Field of the current record by name, as text ("" for NULL or the blank
    // record). Throws DbError("Field 'NAME' not found") for an unknown name,
    // and DbError when the query is closed.
    std::string fieldAsString(std::string_view name) const;

    Bookmark bookmark() const;  // of the current record; kNoBookmark when none
    Bookmark bookmarkAt(int position) const;
    int positionOf(Bookmark bookmark) const;  // 0 when deleted or unknown
    bool bookmarkValid(Bookmark bookmark) const { return positionOf(bookmark) != 0; }
    void gotoBookmark(Bookmark bookmark);  // throws DbError when not valid

    // Makes the first record whose field equals `value` exactly (bytes) current.
    // Returns false and stays put when none does. Throws DbError when closed
    // ("Cannot perform this operation on a closed dataset") or when the field
    // is unknown ("Field 'NAME' not found").
    bool locate(std::string_view field, std::string_view value);

    // Whether records may be deleted or a blank record added (open and updatable).
    bool canModify() const;
    // Removes the current record from the result held here only; the next
    // record (or the new last one) becomes current. Throws DbError when there
    // is no record to delete.
    void deleteCurrent();
    // Removes every record whose bookmark `marked` accepts, in one pass over
    // the result (linear in its size, however many go). Leaves the data set
    // as deleting them one by one from the last to the first would: the
    // record that followed the first one removed is current (the new last
    // record when none followed). A blank record is cancelled first. Returns
    // how many were removed.
    std::size_t deleteRecords(const std::function<bool(Bookmark)>& marked);

    DataSetState state() const { return state_; }
    // A blank record in insert state before the current record / after the last.
    void insertBlank();
    void appendBlank();
    // Leaves insert state; the record current before the insert is current again.
    void cancel();
    // 1-based display row of the blank record (rows from it on shift down one),
    // 0 when there is none.
    int blankRow() const;

    // Suspends listener notifications (nests); the last enable sends one
    // Opened-style refresh when anything changed meanwhile.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }

    void addListener(DataSetListener* listener);
    void removeListener(DataSetListener* listener);

    // Bytes held by the result and its bookkeeping.
    std::size_t memoryBytes() const;

  private:
    friend class Connection;
    void notify(DataSetEvent event);
    void connectionClosing();
    Connection& liveConnection() const;  // throws DbError when the connection is gone
    void requireActive() const;          // throws DbError when closed
    void leaveInsert();                  // cancels a blank record, if any
    void refreshPositions() const;

    Connection* connection_;
    std::string sql_;
    DataSetState state_ = DataSetState::Inactive;
    ResultSet result_;
    std::vector<Bookmark> order_;  // position-1 -> row of result_
    // Further bookkeeping (current index, eof/bof, blank record, reverse map,
    // listeners, disable count) is the implementation's.
    int current_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    int blankRow_ = 0;
    int currentBeforeInsert_ = -1;
    // row -> position (0 when deleted), built on first use; entries for the
    // positions from positionsStaleFrom_ on are refreshed lazily, so deleting
    // at the end keeps it valid in O(1).
    mutable std::vector<std::uint32_t> positionOfRow_;
    mutable std::size_t positionsStaleFrom_ = 0;
    std::vector<DataSetListener*> listeners_;
    int disableCount_ = 0;
    bool changedWhileDisabled_ = false;
};

}  // namespace data
