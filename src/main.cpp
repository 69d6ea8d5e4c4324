// The converter's program: one run over the command line, its run text on
// standard output as it is written, its result as the exit code.

#include "ImportVelkDb/ImportVelb.h"
#include "ImportVelkDb/Run.h"
#include "Platform/InterruptCleanup.h"
#include "Platform/InterruptNotice.h"

#include <cstdio>
#include <iostream>
#include <memory>

int main(int argc, char** argv)
{
    // A file-size limit or a closed pipe fails the write instead of killing
    // the run halfway: the run cleans up and says why, or finishes.
    Platform::ignoreWriteSignals();
    // Each line reaches a pipe or file when it is written, not at the end.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    // A run that a signal ends says so.
    Platform::InterruptNotice::install();
    return ImportVelkDb::runProgram(
        argc, argv, [] { return std::make_unique<ImportVelkDb::ImportVelb>(nullptr); }, std::cout);
}
