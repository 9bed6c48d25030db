#pragma once
// The one database connection: holds an OLE DB connection string, opens its
// engine on demand, and closes every query on it when it closes.
#include <memory>
#include <string>
#include <vector>

#include "platform/data/engine.h"

namespace data {

class Query;

class Connection {
  public:
    explicit Connection(EngineFactory factory = defaultEngineFactory());
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Code page 936.
    const std::string& connectionString() const { return connectionString_; }
    // Throws DbError while the connection is open (close it first).
    void setConnectionString(std::string text);

    void open();            // no-op when open; throws DbError
    void close() noexcept;  // closes the queries on this connection too
    bool connected() const;

    // The open engine, opening the connection first when needed. Throws DbError.
    Engine& engine();

  private:
    friend class Query;
    void attach(Query* q);
    void detach(Query* q);

    EngineFactory factory_;
    std::string connectionString_;
    std::unique_ptr<Engine> engine_;
    std::vector<Query*> queries_;
};

}  // namespace data
