// The converter's program: one run over the command line, its run text on
// standard output, its result as the exit code.

#include "ImportVelkDb/ImportVelb.h"
#include "ImportVelkDb/Run.h"

#include <iostream>
#include <memory>

int main(int argc, char** argv)
{
    return ImportVelkDb::runProgram(
        argc, argv, [] { return std::make_unique<ImportVelkDb::ImportVelb>(nullptr); }, std::cout);
}
