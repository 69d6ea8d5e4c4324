/*
 * Reports a recovered publish twice from one shared wording: as a published warning, then as the
 * interrupt line.
 */
#include "ImportVelkDb/RecoveryWarning.h"

#include "App/MessagePublisher.h"
#include "ImportVelkDb/ConsoleText.h"
#include "Lang/Throw.h"
#include "Platform/InterruptNotice.h"

#include <string>

namespace ImportVelkDb {

void warnOfRecovery(FilePublish::StagedOutput::Recovery recovery, const Lang::String& shownOutput)
{
    using Recovery = FilePublish::StagedOutput::Recovery;
    if (recovery == Recovery::None)
        return;
    // A recovery that is neither None nor Finished is worded as undone.
    const bool finished = recovery == Recovery::Finished;
    // Begins with a space and has no full stop, because it follows the quoted name in both texts
    // and only the interrupt line adds a stop.
    const std::string pair =
        finished ? std::string(" now holds the pair that a run which ended while publishing it wrote")
                 : std::string(" holds again the pair it held before a run which ended while publishing began to "
                               "replace it");
    std::string output = "The output \"";
    output.append(shownOutput).append("\"");
    App::MessagePublisher::instance().publish(
        App::Message::Warning, LANG_HERE("ImportVelkDb::warnOfRecovery"),
        finished ? "An ended run's publish was completed" : "An ended run's publish was undone", output + pair);
    // consoleText converts the name for the console, whereas the warning above keeps the narrow
    // text.
    std::string line = "\nInterrupted: the output \"";
    line.append(consoleText(shownOutput)).append("\"").append(pair).append(".\n");
    Platform::InterruptNotice::set(line);
}

} // namespace ImportVelkDb
