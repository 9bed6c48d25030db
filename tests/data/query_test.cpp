/*
 * Tests Query, StoredProc and Connection against a fake engine whose FakeLog counts opens, queries
 * and executes and records what reached it. The fixture builds a connection over namesResult rows,
 * points it at "fake" and opens a Query on it. Each test then drives navigation, field lookup,
 * local deletion by bookmark, blank records, locate, listener events or the connection's effect on
 * its queries, and checks the result through recNo, positionOf, state and the log. Deletions and
 * blank records never reach the fake, as the log's counters confirm.
 */
#include "data/query.h"

#include <gtest/gtest.h>

#include "data/catalogue.h"
#include "data/dberror.h"
#include "data/factory/enginefactory.h"
#include "data/fakeengine.h"
#include "data/storedproc.h"

namespace data {
namespace {

using testing_support::fakeFactory;
using testing_support::FakeLog;
using testing_support::namesResult;

// Collects each event in order, so a test can compare the whole sequence.
struct Recorder : DataSetListener {
    std::vector<DataSetEvent> events;
    void dataSetChanged(DataSetEvent e) override { events.push_back(e); }
};

class QueryTest : public ::testing::Test {
  protected:
    // Replaces any earlier connection and query. The connection string is set before the Query is
    // made and opened.
    void openWith(const std::vector<std::string>& names) {
        connection = std::make_unique<Connection>(fakeFactory(namesResult(names), log));
        connection->setConnectionString("Provider=X;Data Source=fake");
        query = std::make_unique<Query>(*connection);
        query->setSql("select * from t");
        query->open();
    }
    // Reads the name field of the current record, which is empty when there is none, as during a
    // blank insert.
    std::string name() const { return query->fieldAsString("name"); }

    FakeLog log;
    std::unique_ptr<Connection> connection;
    std::unique_ptr<Query> query;
};

TEST_F(QueryTest, NavigatesWithBofAndEof) {
    openWith({"a", "b", "c"});
    // The engine gets only the Data Source value; Provider is not passed to it.
    EXPECT_EQ(log.opens, 1);
    EXPECT_EQ(log.lastConnectionString, "fake");
    EXPECT_EQ(query->recordCount(), 3);
    EXPECT_EQ(query->recNo(), 1);
    EXPECT_TRUE(query->bof());
    EXPECT_FALSE(query->eof());
    query->next();
    query->next();
    EXPECT_EQ(name(), "c");
    EXPECT_FALSE(query->eof());
    query->next();
    EXPECT_TRUE(query->eof());
    EXPECT_EQ(query->recNo(), 3);
    query->prior();
    query->prior();
    query->prior();
    EXPECT_TRUE(query->bof());
    EXPECT_EQ(name(), "a");
    // setRecNo clamps to 1..recordCount, so 99 lands on 3 and -5 on 1.
    query->setRecNo(99);
    EXPECT_EQ(query->recNo(), 3);
    query->setRecNo(-5);
    EXPECT_EQ(query->recNo(), 1);
    query->last();
    EXPECT_TRUE(query->eof());
    EXPECT_EQ(name(), "c");
}

TEST_F(QueryTest, EmptyResult) {
    openWith({});
    EXPECT_TRUE(query->active());
    EXPECT_EQ(query->recordCount(), 0);
    EXPECT_EQ(query->recNo(), 0);
    EXPECT_TRUE(query->bof() && query->eof());
    EXPECT_EQ(query->bookmark(), kNoBookmark);
    EXPECT_EQ(name(), "");
    // With no current record there is nothing to delete, so it throws.
    EXPECT_THROW(query->deleteCurrent(), DbError);
}

TEST_F(QueryTest, FieldsByNameWithoutRegardToCase) {
    openWith({"a"});
    // namesResult puts an id column at 0 and name at 1, and the first row's id is 1.
    EXPECT_EQ(query->fieldIndex("NAME"), 1);
    EXPECT_EQ(query->fieldIndex("missing"), -1);
    EXPECT_EQ(query->fieldAsString("iD"), "1");
    try {
        query->fieldAsString("Nope");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Field 'Nope' not found");
    }
    query->close();
    EXPECT_THROW(query->fieldAsString("Name"), DbError);
}

TEST_F(QueryTest, NullReadsAsEmpty) {
    ResultSet rs({"F"});
    rs.appendRow({std::nullopt});
    rs.appendRow({std::string_view("")});
    Connection c(fakeFactory(rs, log));
    Query q(c);
    q.open();
    // A null and an empty string both read as "", and only fieldIsNull tells them apart.
    EXPECT_TRUE(q.fieldIsNull(1, 0));
    EXPECT_FALSE(q.fieldIsNull(2, 0));
    EXPECT_EQ(q.fieldAsString("F"), "");
}

TEST_F(QueryTest, DeleteKeepsBookmarksAndNeverReachesTheDatabase) {
    openWith({"a", "b", "c", "d"});
    // Bookmarks stay tied to their rows while positions shift: after b goes, c and d each move up
    // one.
    const Bookmark b = query->bookmarkAt(2), c = query->bookmarkAt(3), d = query->bookmarkAt(4);
    EXPECT_EQ(query->positionOf(d), 4);
    query->setRecNo(2);
    query->deleteCurrent();  // b: c moves up and becomes current
    EXPECT_EQ(query->recordCount(), 3);
    EXPECT_EQ(name(), "c");
    EXPECT_EQ(query->positionOf(b), 0);
    EXPECT_FALSE(query->bookmarkValid(b));
    EXPECT_EQ(query->positionOf(c), 2);
    EXPECT_EQ(query->positionOf(d), 3);
    EXPECT_THROW(query->gotoBookmark(b), DbError);
    query->gotoBookmark(d);
    query->deleteCurrent();  // the last: the new last becomes current
    EXPECT_EQ(name(), "c");
    EXPECT_EQ(query->recNo(), 2);
    query->deleteCurrent();
    query->deleteCurrent();
    EXPECT_EQ(query->recordCount(), 0);
    EXPECT_EQ(query->recNo(), 0);
    EXPECT_THROW(query->deleteCurrent(), DbError);
    // One query from open and no executes: deletion only changes the local result.
    EXPECT_EQ(log.executes, 0);
    EXPECT_EQ(log.queries, 1);
    EXPECT_TRUE(query->canModify());
    query->close();
    EXPECT_FALSE(query->canModify());
}

// Each deletion at the end, with the position of a bookmark asked after it,
// must cost the same whatever the size: a million of them stay far within
// the test's own time limit (SIZE_BOUND in tests/CMakeLists.txt), which
// deletions that each walk the remaining rows would exceed by hours.
TEST_F(QueryTest, DeletingAMillionRowsFromTheEnd) {
    const int rows = 1000000;
    ResultSet rs({"F"});
    // Reserves room for a million rows and a million text bytes, one for each "x".
    rs.reserve(rows, rows);
    for (int i = 0; i < rows; ++i) rs.appendText("x");
    Connection c(fakeFactory(rs, log));
    Query q(c);
    q.open();
    const Bookmark first = q.bookmarkAt(1);
    q.last();
    // Each pass asks for the position of the current bookmark and then deletes it. positionOf must
    // equal i at every step, and the first bookmark must still be at 1 after all the deletions.
    for (int i = rows; i > 1; --i) {
        ASSERT_EQ(q.positionOf(q.bookmark()), i);
        q.deleteCurrent();
    }
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.positionOf(first), 1);
}

TEST_F(QueryTest, BlankRecordInsertAppendCancel) {
    openWith({"a", "b", "c"});
    query->setRecNo(2);
    query->insertBlank();
    EXPECT_EQ(query->state(), DataSetState::Insert);
    // The blank row sits at position 2, before b. No record is current, and recordCount still
    // counts only the three real ones.
    EXPECT_EQ(query->blankRow(), 2);
    EXPECT_EQ(query->recNo(), 0);
    EXPECT_EQ(query->recordCount(), 3);
    EXPECT_EQ(query->bookmark(), kNoBookmark);
    EXPECT_EQ(name(), "");
    query->cancel();
    EXPECT_EQ(query->state(), DataSetState::Browse);
    EXPECT_EQ(query->blankRow(), 0);
    EXPECT_EQ(name(), "b");

    query->appendBlank();
    EXPECT_EQ(query->blankRow(), 4);
    query->first();  // moving leaves insert state
    EXPECT_EQ(query->state(), DataSetState::Browse);
    EXPECT_EQ(name(), "a");

    query->appendBlank();
    query->deleteCurrent();  // discards the blank record only
    EXPECT_EQ(query->state(), DataSetState::Browse);
    EXPECT_EQ(query->recordCount(), 3);
}

TEST_F(QueryTest, LocateMatchesBytesExactly) {
    openWith({"a", "B", "b"});
    // Comparison is byte for byte, so "b" skips the "B" at 2 and lands on 3. A miss leaves the
    // current record where it was.
    EXPECT_TRUE(query->locate("name", "b"));
    EXPECT_EQ(query->recNo(), 3);
    EXPECT_FALSE(query->locate("name", "zz"));
    EXPECT_EQ(query->recNo(), 3);
    // The failure names its cause: an unknown field, or a result that is not open.
    const std::pair<const char*, std::string> failures[] = {
        {"nope", catalogue::fieldNotFound("nope")},
        {"name", "Cannot perform this operation on a closed dataset"},
    };
    // The first pass fails on the unknown field while the query is open, then closes it. The
    // second pass finds the query closed before it looks at the field.
    for (const auto& [field, message] : failures) {
        try {
            query->locate(field, "a");
            ADD_FAILURE() << field;
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), message);
        }
        query->close();
    }
}

TEST_F(QueryTest, ListenersAndSuspendedUpdates) {
    openWith({"a", "b"});
    Recorder r;
    query->addListener(&r);
    query->next();
    query->deleteCurrent();
    query->insertBlank();
    query->cancel();
    // One event per change: next moves, deleteCurrent deletes, and insertBlank and cancel each
    // change state.
    EXPECT_EQ(r.events,
              (std::vector<DataSetEvent>{DataSetEvent::RecordMoved, DataSetEvent::RecordDeleted,
                                         DataSetEvent::StateChanged, DataSetEvent::StateChanged}));
    r.events.clear();
    // Disabling nests, so two calls need two enables. Nothing is sent until the last enable, which
    // then sends a single Opened for everything that changed meanwhile.
    query->disableControls();
    query->disableControls();
    query->first();
    query->enableControls();
    EXPECT_TRUE(query->controlsDisabled());
    EXPECT_TRUE(r.events.empty());
    query->enableControls();
    EXPECT_EQ(r.events, std::vector<DataSetEvent>{DataSetEvent::Opened});
    r.events.clear();
    query->disableControls();
    query->enableControls();  // nothing changed: nothing sent
    EXPECT_TRUE(r.events.empty());
    query->removeListener(&r);
    query->last();
    EXPECT_TRUE(r.events.empty());
}

TEST_F(QueryTest, ConnectionCloseClosesQueriesAndGuardsItsString) {
    openWith({"a"});
    Recorder r;
    query->addListener(&r);
    EXPECT_TRUE(connection->connected());
    // The string cannot change while connected, but it may again once the connection is closed.
    EXPECT_THROW(connection->setConnectionString("Data Source=other"), DbError);
    connection->close();
    EXPECT_FALSE(connection->connected());
    EXPECT_FALSE(query->active());
    EXPECT_EQ(r.events, std::vector<DataSetEvent>{DataSetEvent::Closed});
    connection->setConnectionString("Data Source=other");
    // The query reopens the connection itself with the new string, which is the second open the
    // log records.
    query->open();  // opens the connection on demand
    EXPECT_EQ(log.opens, 2);
    EXPECT_EQ(log.lastConnectionString, "other");
    // execute leaves the query inactive and returns what the fake reports, 3 here.
    EXPECT_EQ(query->execute(), 3);
    EXPECT_FALSE(query->active());
}

TEST_F(QueryTest, SetSqlClosesAndMemoryIsCounted) {
    const std::size_t rows = 1000;
    const std::string name(100, 'x');
    openWith(std::vector<std::string>(rows, name));
    // Every text is counted; the rest is a few words a row and the buffers' slack.
    EXPECT_GE(query->memoryBytes(), rows * name.size());
    EXPECT_LE(query->memoryBytes(), 2 * rows * (name.size() + 32));
    query->setSql("select 2");
    EXPECT_FALSE(query->active());
    EXPECT_EQ(query->sql(), "select 2");
    // A fresh Query's count is the baseline, so setSql must free every row it held.
    EXPECT_EQ(query->memoryBytes(), Query(*connection).memoryBytes());  // nothing kept
}

TEST(StoredProc, PassesTypedParametersByPositionAndWhole) {
    FakeLog log;
    Connection c(fakeFactory(ResultSet(), log));
    StoredProc proc(c, "SP_DelPdfFiles;1");
    const std::string longPath(120, 'p');
    // The 120-byte path is passed whole even though the parameter's size is 50.
    proc.addParameter({"No", ParamType::VarChar, ParamDirection::Input, 50, longPath, {}});
    proc.addParameter({"OutFlag", ParamType::Integer, ParamDirection::Output, 10, {}, 1});
    proc.execute();
    EXPECT_EQ(log.lastProcedure, "SP_DelPdfFiles;1");
    ASSERT_EQ(log.lastParams.size(), 2u);
    EXPECT_EQ(log.lastParams[0].text, longPath);
    // Parameters are found by name in any letter case, and the lookup by position returns the same
    // object.
    EXPECT_EQ(proc.parameter("outflag").text, "out");
    EXPECT_EQ(&proc.parameter(1), &proc.parameter("OUTFLAG"));
    EXPECT_THROW(proc.parameter("missing"), DbError);
}

TEST(Connection, UnknownDataSourceIsAClearError) {
    Connection c{factory::defaultEngineFactory()};
    c.setConnectionString("Provider=SQLOLEDB.1;Data Source=somehost,1433");
    try {
        c.open();
        FAIL();
    } catch (const DbError& e) {
        // somehost,1433 fails as serverNotFound, and the connection is left not connected.
        EXPECT_EQ(e.message(), catalogue::serverNotFound());
    }
    EXPECT_FALSE(c.connected());
}

}  // namespace
}  // namespace data
