#pragma once
// The password when it is not on the command line, where the process list
// and the shell's history would show it: read from standard input, or asked
// for on the terminal without echo. Texts are UTF-8 as typed.
#include <istream>
#include <ostream>
#include <string>

namespace settingstool {

// The first line of `in`, without its line end ("\n" or "\r\n"); the whole
// of `in` when it has no line end. Throws BadArgument when `in` gives nothing
// at all (an empty line is an empty password).
std::string readPasswordLine(std::istream& in);

// Whether `fd` is a terminal.
bool isTerminal(int fd);

// Turns the echo of the terminal `fd` off, writes `prompt` to `out`, reads
// one line (the terminal still ends the prompt's line), and puts the echo
// back, also when reading fails. Throws BadArgument when `fd` is not a terminal or the input ends
// before a line.
std::string askWithoutEcho(int fd, const std::string& prompt, std::ostream& out);

}  // namespace settingstool
