/*
 * Collects a procedure's parameters in the order added and hands the whole list to the connection,
 * which writes outputs back into the same vector.
 */
#include "data/storedproc.h"

#include "data/catalogue.h"
#include "data/dberror.h"
#include "text/text.h"

namespace data {

StoredProc::StoredProc(Connection& connection, std::string name)
    : connection_(connection), name_(std::move(name)) {}

Parameter& StoredProc::addParameter(Parameter parameter) {
    params_.push_back(std::move(parameter));
    // The reference stays valid only until the next addParameter, which may reallocate the vector.
    return params_.back();
}

Parameter& StoredProc::parameter(std::string_view name) {
    for (auto& p : params_) {
        if (text::equalsNoCase(p.name, name)) return p;
    }
    throw DbError(catalogue::fieldNotFound(name));
}

void StoredProc::execute() {
    connection_.callProcedure(name_, params_);
}

}  // namespace data
