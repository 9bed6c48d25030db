/*
 * Keeps one sort adapter per data set class in a process-wide map and dispatches to it. Lookup
 * uses the exact dynamic class of the data set, so an adapter registered for a base class does not
 * serve its subclasses.
 */
#include "grid/sortingservice.h"

#include <map>

#include "grid/dbgrideh.h"

namespace grid {
namespace {

std::map<std::type_index, SortAdapter>& adapters() {
    static std::map<std::type_index, SortAdapter> registered;
    return registered;
}

}  // namespace

void registerSortAdapter(std::type_index dataSetClass, SortAdapter adapter) {
    if (adapter) {
        adapters()[dataSetClass] = std::move(adapter);
    } else {
        adapters().erase(dataSetClass);
    }
}

bool applySorting(TDBGridEh& grid) {
    data::Query* dataSet = grid.dataSet();
    if (dataSet == nullptr) return false;
    const auto it = adapters().find(std::type_index(typeid(*dataSet)));
    if (it == adapters().end()) return false;
    it->second(grid, *dataSet);
    return true;
}

}  // namespace grid
