// The drive rule: how a DOS name ("C:\PB\PB.EXE", "\TEMP\*.TMP", "..\KEPS",
// "D:MAIL.OUT") becomes a host path. A drive letter maps through
// QUORVEL_DRIVE_<letter>; C: without a mapping is the folder where the
// station's first program started (its anchor), so nothing reaches the rest
// of the machine unless a mapping says so. A name that starts with "\" or
// "/" lies under the current drive's root, ".." stops at a drive's root, and
// each drive keeps its own current folder as DOS did. The current drive is
// the one whose root holds the host's current folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::platform {

// Makes hostFolder the root of C: when QUORVEL_DRIVE_C maps nothing, and
// turns relative drive mappings into absolute ones from it. Called once by
// each program's main() with the folder it started in; without a call the
// current folder at the first use of C: is taken.
void anchorDriveC(const std::string& hostFolder);
void anchorDriveCHere();  // anchorDriveC with the current folder

// The host folder a drive letter stands for (no trailing '/'); empty for a
// drive without a mapping.
std::string driveRoot(char letter);

// The drive holding the host's current folder (the deepest root wins), or 0
// when the current folder lies on no drive.
char currentDrive();

// The host path a DOS name stands for, before any case-blind search: a
// relative name stays relative (with ".." kept only as far as the current
// drive's root allows), a name with a drive or a leading separator becomes
// absolute. Nothing for a name on a drive without a mapping.
std::optional<std::string> mapDosName(std::string_view dosName);

// False when the name starts with a drive letter that has no mapping.
bool driveIsValid(std::string_view dosName);

// The current folder as DOS showed it ("C:\PB"); the host path when the
// current folder lies on no drive.
std::string dosCurrentFolder();
// A drive's current folder as DOS showed it ("D:\MAIL"); empty for a drive
// without a mapping.
std::string dosFolderOfDrive(char letter);

// Makes a drive the current one, in the folder it last had ("d:"). False
// for a drive without a mapping or whose folder cannot be entered.
bool selectDrive(char letter);
// Changes a folder the way DOS's cd did: on the current drive the host's
// current folder moves; a folder named on another drive becomes that
// drive's current folder and the current drive stays. False when the
// folder does not exist or its drive has no mapping.
bool changeDosFolder(std::string_view dosName);

// Whether a name's last part is the NUL device ("NUL", "pb\nul", "nul.txt")
// or the console ("CON"); as on DOS they are in every folder, whatever the
// extension.
bool namesNulDevice(std::string_view dosName);
bool namesConsoleDevice(std::string_view dosName);
// Everything up to and including the last "\", "/" or drive colon.
std::string_view dosFolderPart(std::string_view dosName);
// A name inside a DOS folder: "pb" and "x" make "pb\x", while "d:" and "x"
// make "d:x" (in D:'s current folder, not its root) and "pb\" keeps its one "\".
std::string dosNameInFolder(std::string_view folder, std::string_view name);

}  // namespace quorvel::platform
