/*
 * Holds the drive rule to real folders in a scratch directory: DOS names become host paths, and
 * each drive remembers its own folder. Environment variables say which host folder a letter stands
 * for, and the working folder of the process serves as the current folder of the current drive.
 * Both belong to the whole process, so they have to be in place before the first name is mapped.
 */
#include "platform/dos_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/child_process.h"
#include "platform/files.h"
#include "support/child_scripts.h"
#include "support/scratch_dir.h"

namespace quorvel::platform {
namespace {

using testing::ScopedEnv;
using testing::ScratchDir;

// A station: C: is station/, D: is mail/, Q: has no mapping; the current
// folder is C:\PB.
class DriveRule : public ::testing::Test {
protected:
    DriveRule()
    {
        std::filesystem::create_directories(dir_.path() / "station/PB/Sub");
        std::filesystem::create_directories(dir_.path() / "station/Temp");
        std::filesystem::create_directories(dir_.path() / "mail/Out");
        std::filesystem::current_path(dir_.path() / "station/PB");
    }
    ~DriveRule() override { std::filesystem::current_path(dir_.path()); }
    std::string at(const char* below) const { return (dir_.path() / below).string(); }

    // Declared first because the mappings below build their values from its path, and destroyed
    // last, after the destructor has left station/PB.
    ScratchDir dir_;
    ScopedEnv c_{"QUORVEL_DRIVE_C", (dir_.path() / "station").string()};
    ScopedEnv d_{"QUORVEL_DRIVE_D", (dir_.path() / "mail/").string()};
    ScopedEnv q_{"QUORVEL_DRIVE_Q", std::nullopt};
};

TEST_F(DriveRule, NamesMapInsideTheirDrive)
{
    struct Case {
        const char* dosName;
        std::string host;  // empty: no host path
    };
    // A name that does not start at the root of its drive gives a relative host path on C:, the
    // current drive. For ..\..\..\etc\passwd in C:\PB the first .. reaches the root and the other
    // two are dropped.
    const Case cases[] = {
        {"pass.txt", "pass.txt"},
        {"sub\\x.bat", "sub/x.bat"},
        {"..\\temp", "../temp"},
        {"..\\..\\..\\etc\\passwd", "../etc/passwd"},  // ".." stops at C:'s root
        {"\\", at("station/")},
        {"\\temp\\*.tmp", at("station/temp/*.tmp")},
        {"/temp/x", at("station/temp/x")},  // '/' is read as '\', as DOS's file calls did
        {"\\..\\..\\x", at("station/x")},
        {"C:\\PB\\pb.exe", at("station/PB/pb.exe")},
        {"c:..\\..\\x", "../x"},  // C: is current: relative to C:\PB
        {"D:\\OUT\\a.out", at("mail/OUT/a.out")},
        {"d:..\\..", at("mail")},
        {"d:b.out", at("mail/b.out")},
        {"q:\\x", ""},
        {"Q:", ""},
    };
    for (const Case& c : cases) {
        // Mapping keeps the spelling it is given, temp although the folder on disk is Temp;
        // matching the case is left to hostPath, checked after the loop.
        std::optional<std::string> mapped = mapDosName(c.dosName);
        EXPECT_EQ(mapped.value_or(""), c.host) << c.dosName;
        EXPECT_EQ(driveIsValid(c.dosName), !c.host.empty()) << c.dosName;
    }
    EXPECT_EQ(hostPath("\\pb\\SUB"), at("station/PB/Sub"));  // found whatever its case
}

TEST_F(DriveRule, EachDriveKeepsItsFolderAndDosShowsItsPaths)
{
    EXPECT_EQ(currentDrive(), 'C');
    EXPECT_EQ(dosCurrentFolder(), "C:\\PB");
    // The folder is remembered for D: and becomes the working folder once D: is selected.
    EXPECT_TRUE(changeDosFolder("d:\\out"));  // another drive: the current one stays
    EXPECT_EQ(dosCurrentFolder(), "C:\\PB");
    EXPECT_EQ(dosFolderOfDrive('d'), "D:\\OUT");
    EXPECT_TRUE(selectDrive('D'));
    EXPECT_EQ(currentDirectory(), at("mail/Out"));
    EXPECT_EQ(dosCurrentFolder(), "D:\\OUT");
    EXPECT_TRUE(selectDrive('c'));
    EXPECT_EQ(dosCurrentFolder(), "C:\\PB");
    EXPECT_TRUE(changeDosFolder("\\"));
    EXPECT_TRUE(changeDosFolder(".."));  // already at the root: stays
    EXPECT_EQ(dosCurrentFolder(), "C:\\");
    EXPECT_FALSE(changeDosFolder("nowhere"));
    EXPECT_FALSE(selectDrive('q'));
    EXPECT_EQ(dosCurrentFolder(), "C:\\");
}

TEST(DriveC, WithoutAMappingIsTheAnchorFolder)
{
    ScratchDir dir;
    std::filesystem::create_directories(dir.path() / "station/PB");
    ScopedEnv c("QUORVEL_DRIVE_C", std::nullopt);
    ScopedEnv d("QUORVEL_DRIVE_D", "mail");  // relative: from the anchor, whatever the folder later
    // The anchor is set before the working folder moves on, so a D: mapping that followed the
    // working folder would give station/PB/mail and fail. No station/mail is created: a root is
    // given even when the folder does not exist.
    anchorDriveC((dir.path() / "station").string());
    std::filesystem::current_path(dir.path() / "station/PB");
    EXPECT_EQ(driveRoot('c'), (dir.path() / "station").string());
    EXPECT_EQ(driveRoot('d'), (dir.path() / "station/mail").string());
    EXPECT_EQ(hostPath("\\x.txt"), (dir.path() / "station/x.txt").string());
    // A child gets the anchor as an explicit QUORVEL_DRIVE_C, although the variable is unset here,
    // so its C: need not depend on the folder it starts in.
    std::vector<std::string> environment = childEnvironment({});
    EXPECT_NE(std::find(environment.begin(), environment.end(), "QUORVEL_DRIVE_C=" + (dir.path() / "station").string()),
              environment.end());
    std::filesystem::current_path(dir.path());
}

TEST(DosNames, NulDeviceAndFolderPart)
{
    EXPECT_TRUE(namesNulDevice("NUL"));
    EXPECT_TRUE(namesNulDevice("pb\\nul"));
    EXPECT_TRUE(namesNulDevice("c:nul.txt"));
    EXPECT_FALSE(namesNulDevice("null"));
    EXPECT_FALSE(namesNulDevice("nul\\x"));
    EXPECT_TRUE(namesConsoleDevice("con"));
    EXPECT_TRUE(namesConsoleDevice("\\PB\\CON.OUT"));
    EXPECT_FALSE(namesConsoleDevice("cons"));
    EXPECT_FALSE(namesConsoleDevice(""));
    EXPECT_EQ(dosFolderPart("c:\\pb\\x.out"), "c:\\pb\\");
    EXPECT_EQ(dosFolderPart("d:x"), "d:");
    EXPECT_EQ(dosFolderPart("x"), "");
    EXPECT_EQ(dosNameInFolder("pb", "x"), "pb\\x");
    EXPECT_EQ(dosNameInFolder("c:\\pb\\", "x"), "c:\\pb\\x");
    // No backslash may follow a bare drive: d:\*.* would search the root instead of D:'s current
    // folder.
    EXPECT_EQ(dosNameInFolder("d:", "*.*"), "d:*.*");
    EXPECT_EQ(dosNameInFolder("", "x"), "x");
}

}  // namespace
}  // namespace quorvel::platform
