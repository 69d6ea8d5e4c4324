#pragma once

namespace Platform {

// How a file is opened by FileHandle::open and BufferedFile::open.
struct OpenOptions {
    enum class Create {
        never,     // the file must exist
        ifMissing, // created when it does not exist
        exclusive, // created; fails with EEXIST when the name is taken (one atomic step)
    };

    bool read = false;              // neither read nor write: metadata queries only
    bool write = false;
    bool append = false;            // every write goes to the end of the file
    Create create = Create::never;
    bool truncate = false;          // an existing file is emptied; needs write
    bool exclusiveLock = false;     // hold an advisory exclusive lock while open;
                                    // the open fails with EBUSY when another holds it
    bool ownerOnly = false;         // a created file gets mode 0600 (else 0666 less the umask)
};

} // namespace Platform
