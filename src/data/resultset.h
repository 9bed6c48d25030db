#pragma once
// A result held in memory compactly: all texts in one buffer, one offset per
// cell. Built by an engine, owned by a Query. Values are code page 936 text or
// NULL; numbers arrive as their decimal text. Each field carries the data type
// the engine reports for it (one per column, not per cell).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/fieldtype.h"

namespace data {

class ResultSet {
  public:
    ResultSet() = default;
    // Every field starts as FieldType::String until the engine says otherwise.
    explicit ResultSet(std::vector<std::string> fieldNames);

    int fieldCount() const { return static_cast<int>(fieldNames_.size()); }
    const std::string& fieldName(int field) const { return fieldNames_.at(field); }
    // Index of the field named `name` without regard to case, or -1.
    int fieldIndex(std::string_view name) const;
    // Throw std::out_of_range for a field index outside the result.
    FieldType fieldType(int field) const { return fieldTypes_.at(field); }
    void setFieldType(int field, FieldType type) { fieldTypes_.at(field) = type; }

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
    // A growable array of plain values held with malloc/realloc: a large
    // block grows and shrinks in place (the pages are remapped, not copied),
    // which matters for a result of a million rows.
    template <class T>
    class Buffer {
      public:
        Buffer() = default;
        Buffer(const Buffer& other) { append(other.data_, other.size_); }
        Buffer(Buffer&& other) noexcept { swap(other); }
        Buffer& operator=(Buffer other) noexcept {
            swap(other);
            return *this;
        }
        ~Buffer() { std::free(data_); }
        void swap(Buffer& other) noexcept {
            std::swap(data_, other.data_);
            std::swap(size_, other.size_);
            std::swap(capacity_, other.capacity_);
        }
        std::size_t size() const { return size_; }
        std::size_t capacity() const { return capacity_; }
        const T* data() const { return data_; }
        const T& operator[](std::size_t i) const { return data_[i]; }
        void push_back(T value) {
            if (size_ == capacity_) grow(size_ + 1);
            data_[size_++] = value;
        }
        void append(const T* values, std::size_t count) {
            if (count == 0) return;
            if (size_ + count > capacity_) grow(size_ + count);
            std::memcpy(data_ + size_, values, count * sizeof(T));
            size_ += count;
        }
        void reserve(std::size_t count) {
            if (count > capacity_) reallocate(count);
        }
        void shrinkToFit() {
            if (size_ < capacity_) reallocate(size_);
        }

      private:
        void grow(std::size_t needed) {
            reallocate(std::max(needed, capacity_ + capacity_ / 2 + 64));
        }
        void reallocate(std::size_t count) {
            if (count == 0) {
                std::free(data_);
                data_ = nullptr;
                capacity_ = 0;
                return;
            }
            void* p = std::realloc(data_, count * sizeof(T));
            if (!p) throw std::bad_alloc();
            data_ = static_cast<T*>(p);
            capacity_ = count;
        }
        T* data_ = nullptr;
        std::size_t size_ = 0;
        std::size_t capacity_ = 0;
    };

    std::vector<std::string> fieldNames_;
    std::vector<FieldType> fieldTypes_;
    Buffer<char> texts_;
    // One offset per cell into texts_ where its text starts, row after row;
    // a cell ends where the next begins (the last at texts_.size()). The top
    // bit marks NULL.
    Buffer<std::uint32_t> offsets_;
};

}  // namespace data
