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
    // Builds a row cell by cell, as engines read it: fieldCount() calls of
    // either per row, in field order. Throws DbError past 2 GiB of text.
    void appendText(std::string_view value);
    void appendNull();
    void reserve(std::size_t rows, std::size_t textBytes);
    // Gives back the spare capacity left by growing (call when loaded).
    void shrinkToFit();

    std::size_t rowCount() const;
    std::string_view text(std::size_t row, int field) const;  // "" for NULL
    bool isNull(std::size_t row, int field) const;
    std::size_t memoryBytes() const;

  private:
    std::vector<std::string> fieldNames_;
    std::string texts_;
    // One offset per cell into texts_ where its text starts, row after row;
    // a cell ends where the next begins (the last at texts_.size()). The top
    // bit marks NULL.
    std::vector<std::uint32_t> offsets_;
};

}  // namespace data
