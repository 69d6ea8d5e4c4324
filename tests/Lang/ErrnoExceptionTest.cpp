/*
 * Checks the message that ErrnoException makes from a caller's text and an error number. errorText
 * gives the wording for the number, and the constructor puts the caller's text and a colon in
 * front of it. The number comes from the caller or, when left out, from errno.
 */
#include "Lang/ErrnoException.h"

#include "Platform/ErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

struct ErrnoCase {
    int error;
    const char* start;  // the text's first sentence
    int moreSentences;  // explanatory sentences after it
};

// Keyed by symbolic names because some of the numbers differ between platforms.
const ErrnoCase cases[] = {
    {0, "No Error", 0},
    {ENOENT, "No such file or directory.", 2},
    {E2BIG, "Argument list too long.", 0},
    {ENOEXEC, "Exec format error.", 1},
    {EBADF, "Bad file number.", 2},
    {ECHILD, "No spawned processes.", 0},
    {EAGAIN, "No more processes.", 1},
    {ENOMEM, "Not enough core.", 2},
    {EACCES, "Permission denied.", 5},
    {EEXIST, "Files exist.", 2},
    {EXDEV, "Cross-device link.", 1},
    {EINVAL, "Invalid argument.", 2},
    {EMFILE, "Too many open files.", 1},
    {ENOSPC, "No space left on device.", 1},
    {EDOM, "Math argument.", 0},
    {ERANGE, "Result too large.", 2},
    {EDEADLK, "Resource deadlock would occur.", 1},
    {EILSEQ, "Illegal sequence of bytes (for example, in an MBCS string).", 0},
};

// Counts full stops from firstLength on, taking each as the end of a sentence. For "A. B. C." and
// a first length of 2 it finds the stops at 4 and 7 and returns 2.
int sentencesAfterFirst(const std::string& text, std::size_t firstLength)
{
    int count = 0;
    // The condition moves at to the stop just found, and the increment steps past it. Without that
    // step the same stop would be found forever.
    for (std::size_t at = firstLength; (at = text.find('.', at)) != std::string::npos; ++at)
        ++count;
    return count;
}

} // namespace

TEST(ErrnoException, TextsBySymbolicName)
{
    for (const ErrnoCase& c : cases) {
        const std::string text = Lang::ErrnoException::errorText(c.error);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(text.rfind(c.start, 0), 0u) << text;
        const std::size_t first = std::string(c.start).size();
        // An explanation is set off by one space. Without one the text has to end right after its
        // first sentence.
        if (c.moreSentences > 0)
            EXPECT_EQ(text.substr(first, 1), " ") << text;
        else
            EXPECT_EQ(text.size(), first) << text;
        EXPECT_EQ(sentencesAfterFirst(text, first), c.moreSentences) << text;
    }
}

TEST(ErrnoException, MessageIsWhatThenTheText)
{
    EXPECT_EQ(std::string(Lang::ErrnoException("fwrite failed", ENOSPC).what()),
              std::string("fwrite failed: ") + Lang::ErrnoException::errorText(ENOSPC));
    // A number the system's table does not name gets the host's text.
    EXPECT_EQ(std::string(Lang::ErrnoException("fwrite failed", EFBIG).what()),
              "fwrite failed: " + Platform::errorText(EFBIG).value());
    // No text exists for -1, so the fixed wording takes its place, still after the caller's text.
    EXPECT_STREQ(Lang::ErrnoException("x", -1).what(), "x: Unknown Errno");
    EXPECT_EQ(Lang::ErrnoException("x", 0).location(), "Unknown Location");
}

TEST(ErrnoException, NumberDefaultsToErrno)
{
    // Set directly before the constructor, which has to pick the value up itself, since no number
    // is passed.
    errno = ENOENT;
    EXPECT_EQ(std::string(Lang::ErrnoException("Failed to open temp file").what()),
              std::string("Failed to open temp file: ") + Lang::ErrnoException::errorText(ENOENT));
}
