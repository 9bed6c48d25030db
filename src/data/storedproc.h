#pragma once
// A stored-procedure command with explicit, typed parameters bound by
// position; the parameter list is never fetched from the server.
#include <string>
#include <vector>

#include "data/connection.h"
#include "data/engine.h"

namespace data {

class StoredProc {
  public:
    StoredProc(Connection& connection, std::string name);

    Parameter& addParameter(Parameter parameter);
    Parameter& parameter(std::size_t index) { return params_.at(index); }
    // By name without regard to case; throws DbError("Field ...") style text
    // of the catalogue when absent.
    Parameter& parameter(std::string_view name);

    // Calls the procedure, opening the connection on demand; outputs are then
    // readable from the parameters. Throws DbError.
    void execute();

  private:
    Connection& connection_;
    std::string name_;
    std::vector<Parameter> params_;
};

}  // namespace data
