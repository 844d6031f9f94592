// The door as installed from the Debian package, on the installed samples.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/e2e.h"

namespace {

TEST(InstalledDoor, RunsALocalCallOnTheInstalledSamples) {
    const char* root = std::getenv("TARNWICK_INSTALLED_ROOT");
    if (!root) GTEST_SKIP() << "run by scripts/package-test.sh";
    std::string share = std::string(root) + "/usr/share/tarnwick";
    TempDir node;
    for (const char* f : {"DOOR.SYS", "TARNWICK.CFG", "MLOGON.ASC"})
        std::filesystem::copy_file(share + "/" + f, node.File(f));
    RunOptions options;
    options.Command = {std::string(root) + "/usr/bin/tarnwick"};
    options.CallerLine = false;
    DoorRun run(node.Path(), options);
    ASSERT_TRUE(run.WaitForSysop("Press a key")) << run.SysopScreen.Text() << run.Stderr;
    EXPECT_TRUE(run.SysopScreen.Contains("BAUD: LOCAL"));
    run.Sysop("k");
    ASSERT_TRUE(run.WaitForSysop("next caller? :"));
    run.Sysop("y");
    ASSERT_TRUE(run.WaitForSysop("CTRL-Q to quote"));
    run.Sysop("installed and working\x1b");
    ASSERT_TRUE(run.WaitForSysop("ontinue"));
    run.WaitFor([] { return false; }, 100);
    run.Sysop("s");
    ASSERT_TRUE(run.WaitForSysop("(Y/N):"));
    run.Sysop("n");
    EXPECT_EQ(run.WaitExit(), 0);
    EXPECT_NE(node.Read("HELLO3.BBS").find("@0F@installed and working\r\n"), std::string::npos);
}

}  // namespace
