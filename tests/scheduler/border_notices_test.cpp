// The low-disk notice of the window border: below 1 MB free for the station
// folder, nothing at or above it nor when the system cannot tell. (Quorvel
// shows it on a nearly full disk end to end: station_disk_faults_test.)
#include "scheduler/border_notices.h"

#include <gtest/gtest.h>

namespace quorvel::scheduler {
namespace {

TEST(BorderNotices, LowDiskBelowOneMegabyte)
{
    EXPECT_EQ(lowDiskNotice(0), "Disk 0 KB free");
    EXPECT_EQ(lowDiskNotice(524288 + 1023), "Disk 512 KB free");
    EXPECT_EQ(lowDiskNotice(kLowDiskBytes - 1), "Disk 1023 KB free");
    EXPECT_EQ(lowDiskNotice(kLowDiskBytes), "");
    EXPECT_EQ(lowDiskNotice(std::uint64_t{1} << 40), "");
    EXPECT_EQ(lowDiskNotice(std::nullopt), "");
}

}  // namespace
}  // namespace quorvel::scheduler
