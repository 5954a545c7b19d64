#pragma once

#include <QString>

class QPrinter;

// The file a print job writes when the user prints to a file. The report holds every
// password in clear, so the printer writes a new file beside the named one, readable by
// the owner alone from its creation whatever the umask, and that file replaces the
// named one only once the document in it is complete: a job cut short (a full disk)
// leaves the old file as it was, and a reader who had the old file open never sees the
// new one. A device or a pipe named as the file is refused: the job would write into it,
// and wait forever for a pipe that nobody reads.
class PrintFile {
public:
    PrintFile();
    ~PrintFile(); // a new file that replaced nothing goes
    PrintFile(const PrintFile&) = delete;
    PrintFile& operator=(const PrintFile&) = delete;

    // Turns printer to the new file when it prints to a file; false when that file
    // cannot be made, or the named one is not a file this user may write.
    bool Prepare(QPrinter& printer);
    // Once the job has ended: false when the new file does not hold the whole document
    // or could not replace the named one. Once it has, the job is done, even if the
    // folder could not be synced after it.
    bool Commit();

private:
    QString m_target;
    QString m_written; // the new file, until it has replaced the named one
};
