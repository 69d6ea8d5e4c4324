/*
 * Turns a host failure into a plain Lang::Exception, so handlers for its original type no longer
 * match.
 */
#include "ImportVelkDb/OutputWriting.h"

namespace ImportVelkDb {

void failedWriting(const Lang::String& shownOutput, const Lang::Exception& failure)
{
    throw Lang::Exception("Failed to write the output \"" + shownOutput + "\": " + failure.what(), failure.location());
}

} // namespace ImportVelkDb
