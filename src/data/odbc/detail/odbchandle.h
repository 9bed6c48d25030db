#pragma once
// An ODBC handle that is freed on every path, and the diagnostic records of
// a failed call on it.
#include <sql.h>
#include <sqlext.h>

#include <utility>
#include <vector>

#include "data/odbc/odbcerrors.h"

namespace data::odbc::detail {

class Handle {
  public:
    Handle() = default;
    Handle(SQLSMALLINT type, SQLHANDLE handle) : type_(type), handle_(handle) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept { swap(other); }
    Handle& operator=(Handle&& other) noexcept {
        Handle(std::move(other)).swap(*this);
        return *this;
    }
    void swap(Handle& other) noexcept {
        std::swap(type_, other.type_);
        std::swap(handle_, other.handle_);
    }
    void reset() noexcept {
        if (handle_) SQLFreeHandle(type_, handle_);
        handle_ = nullptr;
    }
    SQLHANDLE get() const { return handle_; }
    SQLSMALLINT type() const { return type_; }
    explicit operator bool() const { return handle_ != nullptr; }

  private:
    SQLSMALLINT type_ = SQL_HANDLE_STMT;
    SQLHANDLE handle_ = nullptr;
};

// Every diagnostic record of the last call on the handle.
std::vector<Diagnostic> diagnostics(SQLSMALLINT type, SQLHANDLE handle);

inline bool succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

}  // namespace data::odbc::detail
