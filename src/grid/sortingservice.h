#pragma once
// Applies the order a grid's sort markers ask for to the grid's data set,
// through an adapter registered for the data set's class. This program
// registers none: its result grid's markers are a display only, and the rows
// keep the order in which the query returned them.
#include <functional>
#include <typeindex>

namespace data {
class Query;
}

namespace grid {

class TDBGridEh;

using SortAdapter = std::function<void(TDBGridEh& grid, data::Query& dataSet)>;

// Registers (or, with an empty adapter, removes) the adapter for data sets of
// the class `dataSetClass`.
void registerSortAdapter(std::type_index dataSetClass, SortAdapter adapter);

// Asks the adapter registered for the class of the grid's data set to apply
// the grid's sorting. Returns false, and changes nothing, when the grid has
// no data set or no adapter is registered for its class.
bool applySorting(TDBGridEh& grid);

}  // namespace grid
