#pragma once
// A result held in memory compactly: all texts in one buffer, one offset per
// cell. Built by an engine, owned by a Query. Values are code page 936 text or
// NULL; numbers arrive as their decimal text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {

class ResultSet {
public:
    ResultSet() = default;
    explicit ResultSet(std::vector<std::string> fieldNames);

    int fieldCount() const { return static_cast<int>(fieldNames_.size()); }
    const std::string& fieldName(int field) const { return fieldNames_.at(field); }
    // Index of the field named `name` without regard to case, or -1.
    int fieldIndex(std::string_view name) const;

    // Appends one row; `values` has fieldCount() entries, nullopt for NULL.
    void appendRow(const std::vector<std::optional<std::string_view>>& values);
    void reserve(std::size_t rows, std::size_t textBytes);

    std::size_t rowCount() const;
    std::string_view text(std::size_t row, int field) const;  // "" for NULL
    bool isNull(std::size_t row, int field) const;
    std::size_t memoryBytes() const;

private:
    std::vector<std::string> fieldNames_;
    std::string texts_;
    // fieldCount()+1 offsets a row into texts_; the top bit marks NULL.
    std::vector<std::uint32_t> offsets_;
};

}  // namespace data
