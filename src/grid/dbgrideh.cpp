#include "grid/dbgrideh.h"

namespace grid {

TDBGridEh::TDBGridEh(QWidget* parent) : QAbstractScrollArea(parent) {}
TDBGridEh::~TDBGridEh() = default;

void TDBGridEh::setDataSet(data::Query* query) { query_ = query; }

}  // namespace grid
