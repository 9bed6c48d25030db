/*
 * Stores a result as one text buffer plus one 32-bit offset per cell, filled in row-major order,
 * and reads cells back by row and field. Engines append cells in field order through appendText
 * and appendNull, or whole rows through appendRow; reserve and shrinkToFit only size the two
 * buffers. A cell's text runs from its offset to the next cell's offset. The top bit is set on
 * NULL cells and masked away on reads, and a cell's index is row times fieldCount plus field.
 */
#include "data/resultset.h"

#include <stdexcept>

#include "data/dberror.h"
#include "text/text.h"

namespace data {

namespace {
constexpr std::uint32_t kNullBit = 0x80000000u;
constexpr std::uint32_t kOffsetMask = 0x7FFFFFFFu;
}  // namespace

ResultSet::ResultSet(std::vector<std::string> fieldNames)
    : fieldNames_(std::move(fieldNames)), fieldTypes_(fieldNames_.size(), FieldType::String) {}

int ResultSet::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < fieldNames_.size(); ++i) {
        if (text::equalsNoCase(fieldNames_[i], name)) return static_cast<int>(i);
    }
    return -1;
}

// The check keeps every start offset within 31 bits, clear of the NULL bit.
void ResultSet::appendText(std::string_view value) {
    if (texts_.size() + value.size() > kOffsetMask)
        throw DbError("Result set too large", "", "more than 2 GiB of text in one result");
    offsets_.push_back(static_cast<std::uint32_t>(texts_.size()));
    texts_.append(value.data(), value.size());
}

void ResultSet::appendNull() {
    // A NULL cell takes the current end of the text as its offset and appends nothing, so it reads
    // back as "" and the next cell starts at the same place.
    offsets_.push_back(static_cast<std::uint32_t>(texts_.size()) | kNullBit);
}

void ResultSet::appendRow(const std::vector<std::optional<std::string_view>>& values) {
    for (int f = 0; f < fieldCount(); ++f) {
        // at throws std::out_of_range when values has fewer entries than fields; extra entries are
        // ignored.
        const auto& v = values.at(f);
        if (v)
            appendText(*v);
        else
            appendNull();
    }
}

void ResultSet::reserve(std::size_t rows, std::size_t textBytes) {
    offsets_.reserve(rows * fieldNames_.size());
    texts_.reserve(textBytes);
}

void ResultSet::shrinkToFit() {
    offsets_.shrinkToFit();
    texts_.shrinkToFit();
}

std::size_t ResultSet::rowCount() const {
    // With no fields there are no rows, which also avoids dividing by zero.
    return fieldNames_.empty() ? 0 : offsets_.size() / fieldNames_.size();
}

// Two fields with rows ("ab", NULL) and ("c", "de") give texts "abcde" and offsets 0, 2 with the
// NULL bit, 2, 3. Cell (1,1) starts at 3 and, being last, ends at 5, giving "de".
std::string_view ResultSet::text(std::size_t row, int field) const {
    const std::size_t cell = row * fieldNames_.size() + static_cast<std::size_t>(field);
    if (cell >= offsets_.size()) throw std::out_of_range("ResultSet::text");
    const std::uint32_t start = offsets_[cell] & kOffsetMask;
    const std::size_t end =
        cell + 1 < offsets_.size() ? (offsets_[cell + 1] & kOffsetMask) : texts_.size();
    return std::string_view(texts_.data() + start, end - start);
}

bool ResultSet::isNull(std::size_t row, int field) const {
    const std::size_t cell = row * fieldNames_.size() + static_cast<std::size_t>(field);
    if (cell >= offsets_.size()) throw std::out_of_range("ResultSet::isNull");
    return (offsets_[cell] & kNullBit) != 0;
}

std::size_t ResultSet::memoryBytes() const {
    std::size_t bytes =
        sizeof(*this) + texts_.capacity() + offsets_.capacity() * sizeof(std::uint32_t);
    for (const auto& name : fieldNames_) bytes += sizeof(name) + name.capacity();
    bytes += fieldTypes_.capacity() * sizeof(FieldType);
    return bytes;
}

}  // namespace data
