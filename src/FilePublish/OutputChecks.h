#pragma once

#include "FilePublish/DatabaseFileRules.h"
#include "FilePublish/OutputNames.h"
#include "FilePublish/StagedOutput.h"
#include "Platform/DirectoryHandle.h"

#include <functional>
#include <memory>
#include <ostream>

namespace FilePublish {

// What may stand at the output's names, checked once and in one order, and
// the staging that the checks guard: a run asks for a staged output and
// gets one or a refusal. The output's folder is opened once, by the
// checks, and held until the staging is done with; every later look at the
// output's names, the staging's and the publish's included, goes through
// that handle.
class OutputChecks {
public:
    // REQUIRES: rules outlive this.
    OutputChecks(OutputNames names, const DatabaseFileRules& rules);

    OutputChecks(const OutputChecks&) = delete;
    OutputChecks& operator=(const OutputChecks&) = delete;

    const OutputNames& names() const noexcept { return m_names; }

    // The checks of a run, in their order, each once, before anything is
    // staged or converted: the output's name (checkOutputName), then, in the
    // folder opened once for them all, what an ended run of the user left
    // for the output (StagedOutput::recoverEndedRun, told as it does; a
    // refusal of it throws as it does), the output's files
    // (checkOutputFiles, noting what the names hold) and the output's place
    // (checkOutputPlace). False at the first refusal, its one line written
    // to errors.
    bool check(std::ostream& errors, const std::function<void(StagedOutput::Recovery)>& told = {});

    // The output staged in the folder the checks hold (opened by the
    // output's path where no check ran): a name that holds another file
    // than the checks saw is judged again (checkOutputFiles) before anything
    // is made, and once the staging holds the output, the other runs'
    // pairs (otherRunsPair). told hears of a recovery the staging made.
    // Throws what StagedOutput's constructor throws, and StagingRefused with
    // the line of a refusal of those checks, the staging then discarded.
    std::unique_ptr<StagedOutput> stage(const std::function<void(StagedOutput::Recovery)>& told = {});

private:
    OutputNames m_names;                                   // the output pair
    const DatabaseFileRules& m_rules;                      // what database files are
    std::shared_ptr<Platform::DirectoryHandle> m_folder;   // the output's folder; closed until check opens it
    int m_openError = 0;                                   // of the folder's open by check
    NamesSeen m_seen;                                      // what the output's names held when checked
};

} // namespace FilePublish
