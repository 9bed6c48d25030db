#pragma once
// The DXF list file written by the export step: reading its distinct lines and
// splitting one line into its fields. Texts are code page 936 bytes.
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Reads the file `fileName` (a bare name, taken from the folder of the
// executable) into `list`: every distinct line, compared without regard to
// case, in the spelling and order in which it first occurs. A line ends at LF
// or CR LF; a CR not followed by LF is dropped; a 0x1A byte ends the text.
// When no regular file of that name exists, returns at once and `list` keeps
// what it held. Throws platform::IoError when the file cannot be opened or
// read, also with code 32 while any process has it open for writing (the
// export step not done with it) or when it grew while it was read, and with
// code 100 when it got shorter while it was read; `list` then holds the lines
// read before the failure.
void LoadFileToList(std::string_view fileName, std::vector<std::string>& list);

// Splits `text` at `delimiter` into `list` and returns the number of fields.
// A text that is empty once bytes of code 32 or below are trimmed from both
// ends has no fields: returns 0 and leaves `list` untouched. Otherwise `list`
// is refilled from the untrimmed text: fields are taken as they stand, a
// single delimiter at the very end adds no empty field, and at most 1001
// fields are kept (the text after the 1001st delimiter is dropped).
int SplitStr(std::string_view text, char delimiter, std::vector<std::string>& list);

}  // namespace app
