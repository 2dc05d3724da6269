// A followed file whose new bytes cannot be read: the check's failed read is
// told once, in the framework's stop box, and the block shown stays.
#include <gtest/gtest.h>

#include <string>

#include "CLiveFileCommand.h"
#include "CoreRigs.h"
#include "ReadFaultFiles.h"
#include "TestFiles.h"
#include "ViewerTestApp.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

class LiveReadErrorTest : public ViewerTest {};

TEST_F(LiveReadErrorTest, AFailedReadOfTheNewEndIsToldOnceAndTheBlockStays) {
  ASSERT_TRUE(ReadFaultsInjected()) << "the read-fault library must be preloaded into Wine";
  const std::string bytes = Printable(6000, 4);
  // The new last block, 3953 to 6000, lies past the bad spot.
  const std::string path = dir.File(FaultyName("grow.log", 3000));
  WriteBytes(path, bytes.substr(0, 2000));
  script.Then([&] {
    viewer.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({path})), 0);
    viewer.SendMessage(WM_COMMAND, ID_VIEW_FOLLOW, 0);
    ExpectBlock(bytes.substr(0, 2000), 2000);
    WriteBytes(path, bytes);
    for (int check = 0; check < 3; ++check) {
      viewer.SendMessage(WM_TIMER, CLiveFileCommand::timerId, 0);
    }
    ExpectBlock(bytes.substr(0, 2000), 2000);
    Close();
  });
  script.Run(viewer);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text,
            "A hardware I/O error was reported while accessing " + path + ".");
  EXPECT_EQ(boxes.Boxes()[0].icon, ::LoadIconW(nullptr, IDI_HAND));
}

}  // namespace
