// ExportDxfSettings: the administrators' tool for the program's server settings.
#include <iostream>
#include <string>
#include <vector>

#include "settingstool/core/tool.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return settingstool::run(args, std::cout, std::cerr);
}
