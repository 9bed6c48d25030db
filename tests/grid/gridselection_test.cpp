#include "grid/gridselection.h"

#include <gtest/gtest.h>

#include <vector>

namespace grid {
namespace {

using data::Bookmark;

// Records at positions 1..n with bookmarks 10 * position (bookmark order is
// position order, with gaps as after deletions).
struct Records {
    int n;
    TDBGridEhSelection::PositionOf positionOf() const {
        return [this](Bookmark b) {
            return b % 10 == 0 && b / 10 >= 1 && b / 10 <= Bookmark(n) ? int(b / 10) : 0;
        };
    }
    TDBGridEhSelection::BookmarkAt bookmarkAt() const {
        return [](int pos) { return Bookmark(pos * 10); };
    }
};

std::vector<int> marked(const TDBGridEhSelection& s, int n) {
    std::vector<int> out;
    for (int pos = 1; pos <= n; ++pos)
        if (s.recordMarked(Bookmark(pos * 10))) out.push_back(pos);
    return out;
}

TEST(BookmarkList, BitmapSetCountAndReverseWalk) {
    TBookmarkListEh list;
    for (Bookmark b : {3u, 64u, 63u, 1000u, 64u}) list.set(b, true);
    EXPECT_EQ(list.count(), 4u);
    EXPECT_FALSE(list.set(64, true));
    std::vector<Bookmark> reverse;
    for (Bookmark b = list.previous(data::kNoBookmark); b != data::kNoBookmark;
         b = list.previous(b))
        reverse.push_back(b);
    EXPECT_EQ(reverse, (std::vector<Bookmark>{1000, 64, 63, 3}));
    EXPECT_TRUE(list.set(63, false));
    EXPECT_FALSE(list.contains(63));
    EXPECT_FALSE(list.set(5000, false));  // unmarking beyond the bitmap grows nothing
    EXPECT_EQ(list.count(), 3u);
    // A million records in 125 000 bytes.
    TDBGridEhSelection all;
    all.selectAllRecords(1000000, [](int pos) { return Bookmark(pos - 1); });
    EXPECT_EQ(all.rows().count(), 1000000u);
    EXPECT_LE(all.memoryBytes(), 130000u);
}

TEST(Selection, OneKindAtATimeAndEmptyMeansNone) {
    TDBGridEhSelection s;
    s.clickRecord(20, true);
    EXPECT_EQ(s.kind(), TGridSelectionTypeEh::gstRecordBookmarks);
    s.setRect({0, 10}, {2, 30});
    EXPECT_EQ(s.kind(), TGridSelectionTypeEh::gstRectangle);
    EXPECT_FALSE(s.recordMarked(20));  // the records went with the switch
    s.setRect({1, 10}, {1, 10});       // one cell is no rectangle
    EXPECT_TRUE(s.empty());
    s.clickColumn(3, true);
    s.clickColumn(3, false);  // Ctrl+click takes the only column away
    EXPECT_TRUE(s.empty());
    s.clickRecord(40, false);
    s.clickRecord(40, false);
    EXPECT_TRUE(s.empty());
    // A rectangle goes with the record at its anchor or its end, not with one between.
    for (Bookmark corner : {10u, 30u}) {
        s.setRect({0, 10}, {2, 30});
        s.recordDeleted(20);
        EXPECT_EQ(s.kind(), TGridSelectionTypeEh::gstRectangle);
        s.recordDeleted(corner);
        EXPECT_TRUE(s.empty()) << corner;
        EXPECT_EQ(s.rect().anchor.record, data::kNoBookmark) << corner;
    }
}

TEST(Selection, RecordShiftExtensionStepsFromTheCurrentRecord) {
    const Records r{10};
    TDBGridEhSelection s;
    int current = 0;
    struct Step {
        char action;  // 'c' click, 't' Ctrl+click, 's' Shift+click, 'm' move without marking
        int pos;
        std::vector<int> marked;
    } steps[] = {
        {'c', 2, {2}},
        {'s', 5, {2, 3, 4, 5}},
        {'s', 3, {2, 3}},     // 4 and 5 lose the marks the extension gave
        {'s', 1, {1, 2}},     // across the anchor: 3 restored, 1 marked
        {'t', 8, {1, 2, 8}},  // new anchor, marked
        {'t', 2, {1, 8}},     // new anchor, unmarked
        {'s', 5, {1, 8}},     // unmarks 3..5 (already clear)
        {'c', 6, {6}},
        {'t', 8, {6, 8}},
        {'t', 9, {6, 8, 9}},
        {'s', 7, {6, 7, 8, 9}},
        {'s', 9, {6, 8, 9}},  // 8 was marked before the extension and stays
        // The anchor stays when the current record moves by other means;
        // the extension starts where the current record is.
        {'c', 2, {2}},
        {'m', 4, {2}},
        {'s', 6, {2, 5, 6}},  // 3 and 4 are not reached
        {'m', 9, {2, 5, 6}},
        {'s', 7, {2, 5, 6}},  // back towards the anchor: 9 and 8 were never marked
        {'s', 5, {2, 5}},     // 6 loses its mark; 5 is where the steps end
        {'t', 5, {2}},
        {'t', 2, {}},  // the anchor unmarked, nothing marked
        {'s', 4, {}},  // unmarking clear records leaves no selection, not an empty one
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.action << step.pos);
        const Bookmark bm = Bookmark(step.pos * 10);
        if (step.action == 'c') s.clickRecord(bm, true);
        if (step.action == 't') s.clickRecord(bm, false);
        if (step.action == 's') s.extendRecords(current, step.pos, r.positionOf(), r.bookmarkAt());
        current = step.pos;
        EXPECT_EQ(marked(s, r.n), step.marked);
        EXPECT_EQ(s.empty(), step.marked.empty());
    }
    // A million-record extension keeps its bookkeeping in bitmaps.
    const Records big{1000000};
    s.clickRecord(10, true);
    s.extendRecords(1, big.n, big.positionOf(), big.bookmarkAt());
    EXPECT_EQ(s.rows().count(), 1000000u);
    EXPECT_LE(s.memoryBytes(), 2 * 1260000u);  // two bitmaps of 10 million bits
}

TEST(Selection, ColumnShiftExtensionRestoresEarlierChanges) {
    TDBGridEhSelection s;
    auto cols = [&] { return s.columns().columns(); };
    s.clickColumn(1, true);
    s.extendColumns(4);
    EXPECT_EQ(cols(), (std::vector<int>{1, 2, 3, 4}));
    s.extendColumns(2);
    EXPECT_EQ(cols(), (std::vector<int>{1, 2}));
    s.clickColumn(5, false);  // Ctrl+click: 5 added, new anchor
    s.extendColumns(3);
    EXPECT_EQ(cols(), (std::vector<int>{1, 2, 3, 4, 5}));
    s.extendColumns(5);
    EXPECT_EQ(cols(), (std::vector<int>{1, 2, 5}));
    s.clickColumn(2, false);  // Ctrl+click unselects 2; extending unselects too
    s.extendColumns(0);
    EXPECT_EQ(cols(), (std::vector<int>{5}));
    // Moving a column keeps the selection on it.
    s.columnMoved(5, 0);
    EXPECT_EQ(cols(), (std::vector<int>{0}));
}

}  // namespace
}  // namespace grid
