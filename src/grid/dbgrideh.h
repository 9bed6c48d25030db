#pragma once
// The result grid: a custom-painted, read-only data grid bound to a query.
#include <QAbstractScrollArea>

namespace data {
class Query;
}

namespace grid {

class TDBGridEh : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TDBGridEh(QWidget* parent = nullptr);
    ~TDBGridEh() override;

    // Binds the grid to `query` (not owned; nullptr unbinds).
    void setDataSet(data::Query* query);
    data::Query* dataSet() const { return query_; }

private:
    data::Query* query_ = nullptr;
};

}  // namespace grid
