#pragma once

// An importer for run-flow tests: it records every call with its arguments
// and answers as its script says.

#include "ImportVelkDb/IImporter.h"
#include "Lang/Exception.h"

#include <cstddef>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Testing {

// What a fake importer answers.
struct FakeScript {
    enum class Throw { Nothing, LangException, StdException, Other };

    int importAllResult = 0;         // what importAll gives
    std::vector<int> singleResults;  // what each single import gives, in call order; 0 past the end
    bool finishResult = true;        // what finish gives
    bool hasDatabase = true;         // what hasDiagDatabase gives
    std::string throwIn;             // "importAll", "single" or "finish": the call that throws
    Throw throws = Throw::Nothing;   // what it throws
};

// What the fakes of one test received.
struct FakeLog {
    int made = 0;                    // importers made
    int destroyed = 0;               // importers destroyed
    std::vector<std::string> calls;  // "importAll(dir, out)", "single(out, dir, kind, id)", "finish",
                                     // "finish without publishing"
    std::vector<System::Path> paths; // every path received, in order
    const std::ostringstream* console = nullptr; // the console of the run, when watched
    std::vector<std::string> consoleAtCalls; // the console's text at each call, when watched
};

class FakeImporter : public ImportVelkDb::IImporter {
public:
    FakeImporter(const FakeScript& script, FakeLog& log) : m_script(script), m_log(log) { ++m_log.made; }
    ~FakeImporter() override { ++m_log.destroyed; }

    int importAll(const System::Path& legacyDirectory, const ImportVelkDb::OutputFile& outputFile) override
    {
        record("importAll(" + legacyDirectory.toString() + ", " + outputFile.path().toString() + ")",
               {legacyDirectory, outputFile.path()});
        throwIf("importAll");
        return m_script.importAllResult;
    }

    int importVelbSingleEntity(const ImportVelkDb::OutputFile& outputFile, const System::Path& legacyDirectory,
                               std::uint32_t kind, std::uint32_t identifier) override
    {
        record("single(" + outputFile.path().toString() + ", " + legacyDirectory.toString() + ", " +
                   std::to_string(kind) + ", " + std::to_string(identifier) + ")",
               {outputFile.path(), legacyDirectory});
        throwIf("single");
        const std::size_t call = m_singleCalls++;
        return call < m_script.singleResults.size() ? m_script.singleResults[call] : 0;
    }

    bool finish(bool publish) override
    {
        record(publish ? "finish" : "finish without publishing", {});
        throwIf("finish");
        return m_script.finishResult;
    }

    bool hasDiagDatabase() const override { return m_script.hasDatabase; }

private:
    void record(const std::string& call, std::vector<System::Path> paths)
    {
        m_log.calls.push_back(call);
        if (m_log.console)
            m_log.consoleAtCalls.push_back(m_log.console->str());
        m_log.paths.insert(m_log.paths.end(), paths.begin(), paths.end());
    }

    void throwIf(const std::string& call) const
    {
        if (call != m_script.throwIn)
            return;
        switch (m_script.throws) {
        case FakeScript::Throw::LangException:
            throw Lang::Exception("Cannot open caf\xE9", "fake.cpp(1) : Fake::" + call);
        case FakeScript::Throw::StdException:
            throw std::runtime_error("out of luck");
        case FakeScript::Throw::Other:
            throw 42;
        case FakeScript::Throw::Nothing:
            break;
        }
    }

    FakeScript m_script;         // the answers
    FakeLog& m_log;              // where calls are recorded
    std::size_t m_singleCalls = 0; // single imports so far
};

} // namespace Testing
