// Deleting a set of records from a result in one pass.
#include <gtest/gtest.h>

#include "data/factory/enginefactory.h"
#include "data/fakeengine.h"
#include "data/query.h"

namespace data {
namespace {

using testing_support::fakeFactory;
using testing_support::FakeLog;

struct Result {
    explicit Result(int rows) : connection(fakeFactory(numbered(rows), log)), query(connection) {
        connection.setConnectionString("Provider=X;Data Source=fake");
        query.setSql("select * from t");
        query.open();
    }
    static ResultSet numbered(int rows) {
        ResultSet rs({"N"});
        rs.reserve(static_cast<std::size_t>(rows), static_cast<std::size_t>(rows) * 8);
        for (int i = 1; i <= rows; ++i) rs.appendText(std::to_string(i));
        return rs;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (int pos = 1; pos <= query.recordCount(); ++pos)
            out.emplace_back(query.fieldText(pos, 0));
        return out;
    }
    FakeLog log;
    Connection connection{factory::defaultEngineFactory()};
    Query query;
};

TEST(QueryDeleteRecords, LeavesWhatOneByOneFromTheLastWouldLeave) {
    using Strings = std::vector<std::string>;
    const struct {
        const char* name;
        std::vector<Bookmark> marked;  // bookmarks are row indexes: record n is n - 1
        Strings remaining;
        std::string current;  // "" when no record is left
    } cases[] = {
        {"some in the middle", {1, 3}, {"1", "3", "5", "6"}, "3"},
        {"the last ones", {4, 5}, {"1", "2", "3", "4"}, "4"},
        {"the first", {0}, {"2", "3", "4", "5", "6"}, "2"},
        {"all", {0, 1, 2, 3, 4, 5}, {}, ""},
        {"none", {}, {"1", "2", "3", "4", "5", "6"}, "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result r(6);
        r.query.setRecNo(4);
        r.query.positionOf(0);  // the position map built, so that it must be kept right
        const auto isMarked = [&](Bookmark bm) {
            return std::find(c.marked.begin(), c.marked.end(), bm) != c.marked.end();
        };
        EXPECT_EQ(r.query.deleteRecords(isMarked), c.marked.size());
        EXPECT_EQ(r.texts(), c.remaining);
        EXPECT_EQ(r.query.recNo() > 0 ? std::string(r.query.fieldText(r.query.recNo(), 0)) : "",
                  c.current);
        for (Bookmark bm = 0; bm < 6; ++bm) {
            const int position = r.query.positionOf(bm);
            if (isMarked(bm)) {
                EXPECT_EQ(position, 0) << bm;
            } else {
                ASSERT_GT(position, 0) << bm;
                EXPECT_EQ(r.query.fieldText(position, 0), std::to_string(bm + 1));
            }
        }
    }
    // A blank record goes first; the one it stood before counts as current.
    Result r(4);
    r.query.setRecNo(2);
    r.query.insertBlank();
    r.query.deleteRecords([](Bookmark bm) { return bm == 3; });
    EXPECT_EQ(r.query.state(), DataSetState::Browse);
    EXPECT_EQ(r.texts(), (Strings{"1", "2", "3"}));
}

// Half a million records near the start of two million go in one pass; one
// shift of the records behind per deletion would take minutes.
TEST(QueryDeleteRecords, ManyNearTheStartOfALargeResult) {
    const int rows = 2000000;
    Result r(rows);
    const std::size_t removed =
        r.query.deleteRecords([](Bookmark bm) { return bm < 1000000 && bm % 2 == 0; });
    EXPECT_EQ(removed, 500000u);
    EXPECT_EQ(r.query.recordCount(), rows - 500000);
    EXPECT_EQ(r.query.fieldText(1, 0), "2");
    EXPECT_EQ(r.query.positionOf(1999999), rows - 500000);
}

}  // namespace
}  // namespace data
