#pragma once

#include "Lang/ErrnoException.h"
#include "Lang/Exception.h"
#include "Lang/Strings.h"
#include "System/Io/OpenRefused.h"
#include "System/Path.h"
#include "Win32/Exception.h"

namespace ImportVelkDb {

// What of a run writes the output: the staging of its files
// (FilePublish::StagedOutput, whose Lang::ErrnoExceptions name the file they
// concern) or the database's work on the staged files.
enum class OutputStep { staging, database };

// Lang::Exception 'Failed to write the output "<shownOutput>": ' and the
// failure's message, at its location.
[[noreturn]] void failedWriting(const Lang::String& shownOutput, const Lang::Exception& failure);

// Runs step, a part of the run in which the output is written. A host
// failure of it (Lang::ErrnoException, Win32::Exception) that does not name
// the output comes out as failedWriting ("pwrite failed: File too large"
// alone does not tell the user which file). Named already are a refused
// open of mainFile (System::Io::OpenRefused) and the staging's own
// Lang::ErrnoExceptions; a refused open of another file, the companion, is
// not. Every other exception passes as it is.
template <class Step>
decltype(auto) writingOutput(const Lang::String& shownOutput, const System::Path& mainFile, OutputStep where,
                             Step&& step)
{
    try {
        return step();
    } catch (const System::Io::OpenRefused& e) {
        if (e.path().str() == mainFile.str())
            throw;
        failedWriting(shownOutput, e);
    } catch (const Lang::ErrnoException& e) {
        if (where == OutputStep::staging)
            throw;
        failedWriting(shownOutput, e);
    } catch (const Win32::Exception& e) {
        failedWriting(shownOutput, e);
    }
}

} // namespace ImportVelkDb
