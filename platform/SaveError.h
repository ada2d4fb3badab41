#pragma once
// What the user is told about a file a save could not write, from the system's error number:
// the reason in Japanese for the errors a user meets (no right to write, a read-only or full
// disk, a missing folder, a folder in the file's place, a drive gone), the system's own text
// for the rest; and the box's caption, which asks about the drive only when the drive is what
// failed.
#include <string>

// The drive or share holding the file is not there or does not answer (a medium taken out,
// a network drive gone), rather than the file or its folder refusing the write.
bool IsDriveError(int error);
// CP932.
std::string SaveErrorReason(int error);
std::string SaveErrorCaption(int error);
