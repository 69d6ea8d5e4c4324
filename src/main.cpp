// The converter's program: one run over the command line, its run text on
// standard output, its result as the exit code.

#include "ImportVelkDb/ImportVelb.h"
#include "ImportVelkDb/Run.h"
#include "Platform/InterruptCleanup.h"

#include <iostream>
#include <memory>

int main(int argc, char** argv)
{
    // A file-size limit or a closed pipe fails the write instead of killing
    // the run halfway: the run cleans up and says why, or finishes.
    Platform::ignoreWriteSignals();
    return ImportVelkDb::runProgram(
        argc, argv, [] { return std::make_unique<ImportVelkDb::ImportVelb>(nullptr); }, std::cout);
}
